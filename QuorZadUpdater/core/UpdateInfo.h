#pragma once
// UPDATE.ini: what a package says of itself, and what an installed program
// folder says of the version in it. Lines "Key=Value"; keys ignore case;
// section lines and lines starting with ";" or "#" are passed over.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorzad {

struct UpdateInfo {
  std::string product;
  std::string version;
  std::string manufacturer;
  std::string architecture;
  std::string icon;  // path of a PNG member of the package
};

UpdateInfo ParseUpdateInfo(std::string_view text);

// "1.10.2" as {1, 10, 2}; nothing unless it is dotted decimal numbers.
std::optional<std::vector<std::uint32_t>> ParseVersion(std::string_view text);
// Negative, zero or positive as a is below, equal to or above b; missing
// trailing parts count as 0 ("1.2" equals "1.2.0").
int CompareVersions(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

}  // namespace quorzad
