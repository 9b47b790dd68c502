#pragma once
// Whether any process (this one included) holds a file open. Linux lets a
// file be unlinked while it is open, where the library's owner would lose
// the file under a running program; the store asks first.
#include <filesystem>

namespace kestrunedl {

bool FileInUse(const std::filesystem::path& path);

}  // namespace kestrunedl
