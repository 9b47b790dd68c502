/*
 * Splits a connection text at "|" into mode and path, and adds the path's UTF-8 form for the
 * engine.
 */
#include "LibraryLocation.h"

#include "platform/text.h"

namespace kestrunedl {

LibraryLocation ParseLibraryLocation(const char16_t* connection) {
  LibraryLocation location;
  if (!connection) return location;
  std::vector<std::u16string> parts = plat::Split(connection, u"|", plat::EmptyParts::Drop);
  // A path that itself contains "|" gives three parts, so the location stays empty.
  if (parts.size() != 2) return location;
  location.mode = std::move(parts[0]);
  location.path = std::move(parts[1]);
  location.enginePath = plat::Utf16ToUtf8(location.path);
  return location;
}

}  // namespace kestrunedl
