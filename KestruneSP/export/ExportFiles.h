#pragma once
// File output of the exporter: paths are UTF-16 texts with "/" separators.
#include <string>
#include <string_view>

namespace kestrunesp {

// Creates or replaces the file with the bytes; false when that failed.
bool WriteFileBytes(std::u16string_view path, std::string_view bytes);
// Creates the folder (an existing one is fine); false when it is not there.
bool EnsureFolder(std::u16string_view path);
std::u16string FolderOf(std::u16string_view filePath);

}  // namespace kestrunesp
