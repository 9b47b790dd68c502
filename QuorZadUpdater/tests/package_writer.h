#pragma once
// Test packages: a small ustar writer (able to write what no honest packer
// would: links, devices, escaping names, false sizes), gzip, and signatures
// with the repository's test key.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorzad_test {

struct TarEntry {
  std::string name;
  std::string data;
  char type = '0';
  std::uint32_t mode = 0644;
  std::string link;
  bool pax = false;  // name given in a pax extended header
  std::optional<std::uint64_t> declaredSize;  // a size field that lies
};

TarEntry File(std::string name, std::string data, std::uint32_t mode = 0644);
TarEntry Folder(std::string name);
// A file whose name is given in a pax extended header.
TarEntry PaxFile(std::string name, std::string data);
// A link, device or other member of type `type`.
TarEntry Special(std::string name, char type, std::string link = {});
// The UPDATE.ini member of a package of `version`.
TarEntry Info(const std::string& version, const std::string& architecture = "x86_64", const std::string& icon = "");

std::string Ustar(const std::vector<TarEntry>& entries);
std::string Gzip(const std::string& data);
void WriteFile(const std::filesystem::path& file, const std::string& data, unsigned mode = 0644);
std::string ReadFile(const std::filesystem::path& file);

std::filesystem::path TestDataFolder();
// Writes `package` and `package`.sig, signed with the test key.
void WriteSignedPackage(const std::filesystem::path& package, const std::string& bytes);
void SignWithTestKey(const std::filesystem::path& package);

// Every entry below `folder` with its kind, mode, size and bytes, one line each.
std::string TreeDigest(const std::filesystem::path& folder);

}  // namespace quorzad_test
