#pragma once
// The installation's web-store settings: the access key pair, the endpoint
// host and associate tag of each of the six store locales, and the film
// site's host. They live in a file of the installation that only its owner
// may read; they are never compiled in, shown or written to debug output.
#include <array>
#include <filesystem>
#include <string>

namespace kestruneui {

constexpr int kEcsLocaleCount = 6;

struct EcsLocale {
  std::u16string host;          // endpoint host, optionally with ":port"
  std::u16string associateTag;  // sent as AssociateTag
};

struct WebStoreSettings {
  std::u16string accessKeyId;  // sent as AWSAccessKeyId
  std::string secretKey;       // HMAC key bytes; never sent
  std::array<EcsLocale, kEcsLocaleCount> locales;
  std::u16string filmSiteHost;

  // Signed requests can be built: the key pair is present.
  bool CanSign() const { return !accessKeyId.empty() && !secretKey.empty(); }
};

enum class SettingsStatus {
  Loaded,
  Missing,    // no such file, or it cannot be read
  Exposed,    // group or others may read or write it, or another user owns it
};

// "WebStore.ini" beside the program.
std::filesystem::path DefaultWebStoreSettingsPath();

// Reads the settings file. Only a file owned by the current user and closed to
// group and others is read; otherwise *out is left empty.
SettingsStatus LoadWebStoreSettings(const std::filesystem::path& file, WebStoreSettings* out);

}  // namespace kestruneui
