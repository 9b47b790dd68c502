#include "platform/ini.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <string>

namespace plat {
namespace {
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

int ReadIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key, int fallback) {
  std::ifstream in(file);
  if (!in) return fallback;
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    std::string_view l = Trim(line);
    if (l.starts_with("\xEF\xBB\xBF")) l.remove_prefix(3);
    if (l.starts_with('[')) {
      const auto close = l.find(']');
      inSection = close != std::string_view::npos && SameNoCase(Trim(l.substr(1, close - 1)), section);
      continue;
    }
    if (!inSection) continue;
    const auto eq = l.find('=');
    if (eq == std::string_view::npos || !SameNoCase(Trim(l.substr(0, eq)), key)) continue;
    std::string_view value = Trim(l.substr(eq + 1));
    int result = 0;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), result);
    return ec == std::errc() && ptr != value.data() ? result : fallback;
  }
  return fallback;
}
}  // namespace plat
