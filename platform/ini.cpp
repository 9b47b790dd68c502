/*
 * Looks up one integer by reading the file line by line, with no cache, and stops at the first
 * matching key in a matching section; a section may appear more than once.
 */
#include "platform/ini.h"

#include <charconv>
#include <fstream>
#include <string>

#include "platform/text.h"

namespace plat {
namespace {
// Blanks around names and values; the CR of a line ended by CR LF goes too.
constexpr std::string_view kBlanks = " \t\r";
}  // namespace

int ReadIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key, int fallback) {
  std::ifstream in(file);
  if (!in) return fallback;
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    std::string_view l = Trim(line, kBlanks);
    if (l.starts_with("\xEF\xBB\xBF")) l.remove_prefix(3);
    if (l.starts_with('[')) {
      const auto close = l.find(']');
      // A '[' line without ']' ends the current section.
      inSection = close != std::string_view::npos && EqualsNoCaseAscii(Trim(l.substr(1, close - 1), kBlanks), section);
      continue;
    }
    if (!inSection) continue;
    const auto eq = l.find('=');
    if (eq == std::string_view::npos || !EqualsNoCaseAscii(Trim(l.substr(0, eq), kBlanks), key)) continue;
    std::string_view value = Trim(l.substr(eq + 1), kBlanks);
    int result = 0;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), result);
    // Digits followed by other text still count, so "12abc" gives 12, while "abc", an empty value
    // or a number too large for int gives the fallback.
    return ec == std::errc() && ptr != value.data() ? result : fallback;
  }
  return fallback;
}
}  // namespace plat
