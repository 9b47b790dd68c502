#pragma once
// Where a library of the SQLite store lies, read from its connection text.
#include <string>

namespace kestrunedl {

// The SQLite form of a library connection text: mode letter, "|", path.
struct LibraryLocation {
  std::u16string mode;       // empty unless the text splits into exactly two parts
  std::u16string path;
  std::string enginePath;    // the path in UTF-8, as the engine takes it
};
LibraryLocation ParseLibraryLocation(const char16_t* connection);

}  // namespace kestrunedl
