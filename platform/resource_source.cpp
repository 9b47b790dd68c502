// Reading the text sources that menus and accelerator tables are kept in.
#include <charconv>

#include "platform/resource_table.h"

namespace plat {

bool TokenizeSourceLine(std::string_view line, std::vector<SourceToken>* tokens) {
  tokens->clear();
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n') {
      ++i;
    } else if (line.compare(i, 2, "//") == 0) {
      break;
    } else if (c == '"') {
      SourceToken token{{}, true};
      for (++i;; ++i) {
        if (i >= line.size()) return false;
        char d = line[i];
        if (d == '"') break;
        if (d == '\\' && i + 1 < line.size()) {
          d = line[++i];
          if (d == 't') d = '\t';
          else if (d == 'n') d = '\n';
          else if (d == 'r') d = '\r';
        }
        token.text += d;
      }
      ++i;
      tokens->push_back(std::move(token));
    } else {
      const std::size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',' && line[i] != '"' &&
             line[i] != '\r')
        ++i;
      tokens->push_back({std::string(line.substr(start, i - start)), false});
    }
  }
  return true;
}

bool ParseSourceId(std::string_view text, std::uint16_t* id) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size() || value > 0xFFFF) return false;
  *id = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace plat
