#pragma once
// Reading integer keys of an INI file, as the debug settings need.
#include <filesystem>
#include <string_view>

namespace plat {
// The integer value of `key` in `[section]` (names compared without regard to
// ASCII case); `fallback` when the file, section or key is missing or the value
// does not start with a number.
int ReadIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key, int fallback);
}  // namespace plat
