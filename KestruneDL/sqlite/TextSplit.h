#pragma once
// Text helpers of the SQLite store.
#include <string>
#include <string_view>
#include <vector>

namespace kestrunedl {

// Parts of `text` between the separators, empty parts dropped.
std::vector<std::u16string> SplitText(std::u16string_view text, char16_t separator);

// The SQLite form of a library connection text: mode letter, "|", path.
struct LibraryLocation {
  std::u16string mode;       // empty unless the text splits into exactly two parts
  std::u16string path;
  std::string enginePath;    // the path in UTF-8, as the engine takes it
};
LibraryLocation ParseLibraryLocation(const char16_t* connection);

}  // namespace kestrunedl
