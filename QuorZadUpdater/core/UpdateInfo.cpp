/*
 * Turns the text of an UPDATE.ini into named fields and puts dotted versions in order. The version
 * is first copied as plain text, unchecked; to rank two of them, each goes through ParseVersion
 * and the two lists of parts go to CompareVersions. The functions work from their arguments alone
 * and share no state.
 */
#include "UpdateInfo.h"

#include <charconv>

#include "platform/text.h"

namespace quorzad {
namespace {

// Blanks around keys, values and lines.
std::string_view Trim(std::string_view text) { return plat::Trim(text, " \t\r"); }

}  // namespace

UpdateInfo ParseUpdateInfo(std::string_view text) {
  UpdateInfo info;
  std::pair<std::string_view, std::string*> keys[] = {{"Product", &info.product},
                                                      {"Version", &info.version},
                                                      {"Manufacturer", &info.manufacturer},
                                                      {"Architecture", &info.architecture},
                                                      {"Icon", &info.icon}};
  for (const std::string& rawLine : plat::Split(text, "\n", plat::EmptyParts::Drop)) {
    const std::string_view line = Trim(rawLine);
    // Section names are dropped, so a key counts the same under whichever section it stands.
    if (line.empty() || line.front() == '[' || line.front() == ';' || line.front() == '#') continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, equals));
    for (auto& [name, field] : keys) {
      // The first non-empty value wins: after "Version=" and "Version=1.2", a later "Version=1.3"
      // is ignored.
      if (plat::EqualsNoCaseAscii(key, name) && field->empty()) *field = std::string(Trim(line.substr(equals + 1)));
    }
  }
  return info;
}

std::optional<std::vector<std::uint32_t>> ParseVersion(std::string_view text) {
  std::vector<std::uint32_t> parts;
  for (;;) {
    std::uint32_t part = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), part);
    // An empty part ("", "1.", "1..2"), a sign, a blank or a number above 4294967295 ends here.
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    parts.push_back(part);
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (text.empty()) return parts;
    if (text.front() != '.') return std::nullopt;
    text.remove_prefix(1);
  }
}

int CompareVersions(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  const std::size_t count = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < count; ++i) {
    // Parts compare as numbers, so {1, 10} is above {1, 9}.
    const std::uint32_t x = i < a.size() ? a[i] : 0;
    const std::uint32_t y = i < b.size() ? b[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace quorzad
