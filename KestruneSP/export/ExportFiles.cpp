/*
 * Writes whole files and prepares folders for the export, reporting failure by a bool rather than
 * an exception from the stream or the folder calls.
 */
#include "ExportFiles.h"

#include <filesystem>
#include <fstream>

#include "platform/text.h"

namespace kestrunesp {

namespace {
std::filesystem::path NativePath(std::u16string_view path) {
  return std::filesystem::path(plat::Utf16ToUtf8(path));
}
}  // namespace

bool WriteFileBytes(std::u16string_view path, std::string_view bytes) {
  std::ofstream file(NativePath(path), std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  // Closing flushes the stream, so the state is read after it: a failed flush counts as well.
  return !file.fail();
}

bool EnsureFolder(std::u16string_view path) {
  std::error_code error;
  std::filesystem::create_directories(NativePath(path), error);
  // The folder's presence decides, not the result of creating it, which is also false for a folder
  // that already existed.
  return std::filesystem::is_directory(NativePath(path), error);
}

std::u16string FolderOf(std::u16string_view filePath) {
  const std::size_t slash = filePath.rfind(u'/');
  return std::u16string(slash == std::u16string_view::npos ? std::u16string_view(u".") : filePath.substr(0, slash));
}

}  // namespace kestrunesp
