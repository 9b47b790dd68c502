/*
 * Writes package bytes to files in a temp folder and loads them back for the tests. PackageFolder
 * returns the path of the file it has just written, and ReadPackage sets such a path on a new
 * CThemePackage and loads it. The byte helpers turn literals into member contents and members back
 * into text that can be compared.
 */
#pragma once
// Packages written with the packing tool's writer into a temp folder, and
// read back with the package reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "../ThemePackage.h"
#include "../tools/PackageWriter.h"
#include "platform/testing/temp_folder.h"
#include "platform/text.h"

namespace sptest {

using Bytes = kestrunesp::PackageWriter::Bytes;

inline Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A member that is absent gives a marker text, so it cannot be mistaken for one that is present
// but empty.
inline std::string AsString(const kestrunesp::MemberBytes& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<absent>");
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A temp folder for package files.
class PackageFolder {
public:
  std::filesystem::path Path(std::string_view name) const { return m_dir / name; }
  std::filesystem::path Write(std::string_view name, const Bytes& bytes) const {
    WriteFile(Path(name), bytes);
    return Path(name);
  }

private:
  kestrune::testing::TempFolder m_dir;
};

// The package is returned even when loading fails; the failure is visible only through result.
inline std::unique_ptr<kestrunesp::CThemePackage> ReadPackage(const std::filesystem::path& path, HRESULT* result = nullptr) {
  auto package = std::make_unique<kestrunesp::CThemePackage>();
  package->SetPath(plat::Utf8ToUtf16(path.string()));
  const HRESULT hr = package->Load(false);
  if (result) *result = hr;
  return package;
}

}  // namespace sptest
