#pragma once
// One signed request to the web store's product-advertising service: its
// parameters in canonical order, the common parameters, and the signature
// (HMAC-SHA256 over method, host, path and canonical query, in Base64).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "IStringUtil.h"
#include "QuorPtr.h"
#include "WebStoreSettings.h"
#include "platform/oledate.h"

namespace kestruneui {

// Fills in the current UTC time; tests fix it.
using UtcClock = std::function<void(SYSTEMTIME*)>;

class CEcsRequest {
public:
  // Ordered by the names' UTF-16 code units, so "AWSAccessKeyId" sorts before "Actor".
  using ParameterMap = std::map<std::u16string, std::u16string>;

  explicit CEcsRequest(const WebStoreSettings& settings, UtcClock clock = {});
  ~CEcsRequest();
  CEcsRequest(const CEcsRequest&) = delete;
  CEcsRequest& operator=(const CEcsRequest&) = delete;

  int AddParameter(const std::u16string& name, const std::u16string& value);
  // Percent-encodes the value: utf8 non-zero encodes its UTF-8 bytes, zero
  // the low byte of each character that is not a letter or digit.
  int AddEncodedParameter(const std::u16string& name, const std::u16string& value, int utf8);
  int RemoveParameter(const std::u16string& name);
  int FormatTimestamp(std::u16string* text) const;
  // Adds the common parameters and writes the signed URL; a locale outside
  // 0-5 leaves *url as it was.
  int BuildSignedUrl(std::u16string* url);
  int BuildCartCreateUrl(const std::vector<std::u16string>& offerListingIds, std::u16string* url);
  int Sign(const ParameterMap& parameters, std::u16string* url) const;

  int locale = 0;
  const ParameterMap& Parameters() const { return parameters_; }

private:
  bool LocaleValid() const { return static_cast<unsigned>(locale) < kEcsLocaleCount; }
  void AddCommonParameters(ParameterMap* parameters) const;
  void StartUrl(std::u16string* url) const;

  const WebStoreSettings& settings_;
  UtcClock clock_;
  quor::RootPtr<IStringUtil> stringUtil_;
  ParameterMap parameters_;
};

}  // namespace kestruneui
