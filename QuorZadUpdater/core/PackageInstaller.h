#pragma once
// Installs a signed update package over a program folder. Nothing is trusted
// before the checks: the package is copied into a private folder, the copy's
// signature is verified, its UPDATE.ini must name a newer version for this
// architecture, and every member must stay inside the folder as a plain file
// or folder, within the size cap. Only then is the folder staged, written
// and swapped; any failure before the swap leaves the folder as it was.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ed25519.h"
#include "UpdateInfo.h"

namespace quorzad {

// The most a package may unpack to.
constexpr std::uint64_t kMaxUnpackedBytes = std::uint64_t{1} << 30;

// What the installer tells while it works; called on the installing thread.
class InstallObserver {
public:
  virtual void OnProduct(const UpdateInfo& info, const std::vector<char>& iconPng) = 0;
  virtual void OnStep(std::string_view description, std::string_view data) = 0;
  virtual void OnProgressReset(std::int32_t total) = 0;
  virtual void OnProgressAdd(std::int32_t bytes) = 0;

protected:
  ~InstallObserver() = default;
};

struct InstallRequest {
  std::filesystem::path package;
  std::filesystem::path signature;
  std::filesystem::path programFolder;
  // The trusted publisher key; without one every package is refused.
  std::optional<PublicKey> key;
  std::string architecture;
};

// True when the package was installed; otherwise false with the reason.
bool InstallPackage(const InstallRequest& request, InstallObserver& observer, std::string& error);

// A private folder (mode 0700) in the temporary folder, removed with its
// contents when the object goes.
class PrivateFolder {
public:
  PrivateFolder();
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  bool Valid() const { return !m_path.empty(); }
  const std::filesystem::path& Path() const { return m_path; }

private:
  std::filesystem::path m_path;
};

}  // namespace quorzad
