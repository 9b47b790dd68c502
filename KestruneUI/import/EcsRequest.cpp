#include "EcsRequest.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/hmac.h>
#include <cryptopp/sha.h>

#include "platform/bstr.h"
#include "platform/format.h"
#include "platform/taskmem.h"

namespace kestruneui {
namespace {

void ReplaceAll(std::u16string* text, std::u16string_view from, std::u16string_view to) {
  for (std::size_t at = text->find(from); at != std::u16string::npos; at = text->find(from, at + to.size()))
    text->replace(at, from.size(), to);
}

// The unreserved characters of RFC 3986 go out as themselves, commas escaped.
void Canonicalise(std::u16string* fragment) {
  ReplaceAll(fragment, u"%7E", u"~");
  ReplaceAll(fragment, u"%2D", u"-");
  ReplaceAll(fragment, u"%2E", u".");
  ReplaceAll(fragment, u"%5F", u"_");
  ReplaceAll(fragment, u",", u"%2C");
}

std::string HmacSha256Base64(const std::string& key, const std::string& message) {
  CryptoPP::HMAC<CryptoPP::SHA256> hmac(reinterpret_cast<const CryptoPP::byte*>(key.data()), key.size());
  std::string encoded;
  CryptoPP::StringSource(message, true,
                         new CryptoPP::HashFilter(hmac, new CryptoPP::Base64Encoder(
                                                            new CryptoPP::StringSink(encoded), false)));
  return encoded;
}

}  // namespace

CEcsRequest::CEcsRequest(const WebStoreSettings& settings, UtcClock clock)
    : settings_(settings),
      clock_(clock ? std::move(clock) : UtcClock(&GetSystemTime)),
      stringUtil_(quor::CreateObject<IStringUtil>(u"QuorRTU", u"IStringUtil")) {}

CEcsRequest::~CEcsRequest() { parameters_.clear(); }

int CEcsRequest::AddParameter(const std::u16string& name, const std::u16string& value) {
  parameters_[name] = value;
  return 1;
}

int CEcsRequest::AddEncodedParameter(const std::u16string& name, const std::u16string& value, int utf8) {
  if (!stringUtil_) return 1;
  std::u16string encoded;
  if (utf8) {
    char* bytes = nullptr;
    char* escaped = nullptr;
    plat::BstrHolder widened;
    if (SUCCEEDED(stringUtil_->BstrToMultiByte(CP_UTF8, value.c_str(), &bytes)) &&
        SUCCEEDED(stringUtil_->UrlEncodeA(bytes, &escaped)) &&
        SUCCEEDED(stringUtil_->MultiByteToBstr(CP_ACP, escaped, widened.out())))
      encoded = widened.view();
    CoTaskMemFree(bytes);
    CoTaskMemFree(escaped);
  } else {
    plat::BstrHolder escaped;
    if (SUCCEEDED(stringUtil_->UrlEncode(value.c_str(), escaped.out(), 1))) encoded = escaped.view();
  }
  parameters_[name] = encoded;
  return 1;
}

int CEcsRequest::RemoveParameter(const std::u16string& name) {
  parameters_.erase(name);
  return 1;
}

int CEcsRequest::FormatTimestamp(std::u16string* text) const {
  SYSTEMTIME now{};
  clock_(&now);
  plat::Format(*text, u"%04d-%02d-%02dT%02d%%3A%02d%%3A%02dZ", now.wYear, now.wMonth, now.wDay, now.wHour,
               now.wMinute, now.wSecond);
  return 1;
}

void CEcsRequest::AddCommonParameters(ParameterMap* parameters) const {
  std::u16string timestamp;
  FormatTimestamp(&timestamp);
  (*parameters)[u"Timestamp"] = timestamp;
  (*parameters)[u"Service"] = u"AWSECommerceService";
  (*parameters)[u"Version"] = u"2009-03-31";
  (*parameters)[u"AWSAccessKeyId"] = settings_.accessKeyId;
  (*parameters)[u"AssociateTag"] = settings_.locales[locale].associateTag;
}

void CEcsRequest::StartUrl(std::u16string* url) const {
  url->clear();
  *url += u"http://";
  *url += settings_.locales[locale].host;
  *url += u"/onca/xml?";
}

int CEcsRequest::BuildSignedUrl(std::u16string* url) {
  if (!LocaleValid()) return 1;
  AddCommonParameters(&parameters_);
  StartUrl(url);
  Sign(parameters_, url);
  return 1;
}

int CEcsRequest::BuildCartCreateUrl(const std::vector<std::u16string>& offerListingIds, std::u16string* url) {
  if (!LocaleValid()) return 1;
  ParameterMap cart;
  AddCommonParameters(&cart);
  cart[u"Operation"] = u"CartCreate";
  cart[u"MergeCart"] = u"False";
  int number = 1;
  for (const auto& id : offerListingIds) {
    std::u16string name;
    plat::Format(name, u"Item.%d.OfferListingId", number);
    cart[name] = id;
    plat::Format(name, u"Item.%d.Quantity", number);
    cart[name] = u"1";
    ++number;
  }
  StartUrl(url);
  Sign(cart, url);
  return 1;
}

int CEcsRequest::Sign(const ParameterMap& parameters, std::u16string* url) const {
  if (!LocaleValid() || !stringUtil_) return 1;
  std::u16string toSign = u"GET\n" + settings_.locales[locale].host + u"\n/onca/xml\n";
  bool first = true;
  for (const auto& [name, value] : parameters) {
    std::u16string fragment = first ? u"" : u"&";
    fragment += name + u"=" + value;
    Canonicalise(&fragment);
    *url += fragment;
    toSign += fragment;
    first = false;
  }
  char* utf8 = nullptr;
  if (FAILED(stringUtil_->BstrToMultiByte(CP_UTF8, toSign.c_str(), &utf8)) || !utf8) return 1;
  const std::string message(utf8);
  CoTaskMemFree(utf8);

  std::u16string signature;
  for (char c : HmacSha256Base64(settings_.secretKey, message)) signature += static_cast<char16_t>(c);
  ReplaceAll(&signature, u"/", u"%2F");
  ReplaceAll(&signature, u"+", u"%2B");
  ReplaceAll(&signature, u"=", u"%3D");
  *url += u"&Signature=" + signature;
  return 1;
}

}  // namespace kestruneui
