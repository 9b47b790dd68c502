#pragma once
// What the update check reads of the appcast: the highest version its items'
// enclosures name, and the comparison of dotted versions.
#include <optional>
#include <string>
#include <string_view>

namespace quorzad {

// The highest "version" attribute of the <enclosure> elements; nothing when
// the document is not XML or names no valid version.
std::optional<std::string> NewestFeedVersion(std::string_view xml);
// True when `candidate` ("1.10.2") is above `installed`; missing parts count
// as 0; false when either is not dotted decimal numbers.
bool IsNewerVersion(std::string_view candidate, std::string_view installed);

}  // namespace quorzad
