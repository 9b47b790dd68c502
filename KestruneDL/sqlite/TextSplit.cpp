/*
 * Splits UTF-16 text at a separator and, on top of that, takes a library connection text apart
 * into mode and path.
 */
#include "TextSplit.h"

#include "platform/text.h"

namespace kestrunedl {

std::vector<std::u16string> SplitText(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string> parts;
  std::size_t start = 0;
  // At start == size the search finds nothing, no part is added and start moves past the end,
  // which stops the loop. "a||b" gives "a" and "b".
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::u16string_view::npos) end = text.size();
    if (end > start) parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

LibraryLocation ParseLibraryLocation(const char16_t* connection) {
  LibraryLocation location;
  if (!connection) return location;
  std::vector<std::u16string> parts = SplitText(connection, u'|');
  // A null text, a missing mode or path, or a second "|" inside the path leaves all three members
  // empty.
  if (parts.size() != 2) return location;
  location.mode = std::move(parts[0]);
  location.path = std::move(parts[1]);
  location.enginePath = plat::Utf16ToUtf8(location.path);
  return location;
}

}  // namespace kestrunedl
