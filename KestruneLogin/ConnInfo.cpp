#include "KestruneConnInfo.h"

#include <boost/regex/icu.hpp>

#include <algorithm>
#include <exception>

namespace kestrune {
namespace {

bool NeedsEscape(char16_t c) { return c == u'\\' || c == u'\''; }

std::u16string RegexLiteral(std::u16string_view text) {
  std::u16string literal;
  for (const char16_t c : text) {
    const bool word = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    if (!word) literal += u'\\';
    literal += c;
  }
  return literal;
}

}  // namespace

std::u16string QuoteConnInfoValue(std::u16string_view value) {
  std::u16string quoted = u"'";
  for (const char16_t c : value) {
    if (NeedsEscape(c)) quoted += u'\\';
    quoted += c;
  }
  return quoted + u'\'';
}

void AppendConnInfoPiece(std::u16string& text, std::u16string_view key, std::u16string_view value) {
  text.append(key);
  text += u'=';
  text += QuoteConnInfoValue(value);
  text += u' ';
}

std::optional<std::u16string> ReadConnInfoValue(std::u16string_view text, std::u16string_view key) {
  // The whole text must match and every quantifier is lazy, so the capture is
  // the value of the first piece; an escaped character never ends it.
  const std::u16string pattern = u".*?" + RegexLiteral(key) + u"='((?:[^'\\\\]|\\\\.)*?)'.*?";
  try {
    const boost::u32regex regex =
        boost::make_u32regex(pattern.data(), pattern.data() + pattern.size(), boost::regex_constants::perl);
    boost::match_results<const char16_t*> match;
    if (!boost::u32regex_match(text.data(), text.data() + text.size(), match, regex)) return std::nullopt;
    const std::u16string raw = match.str(1);
    std::u16string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == u'\\' && i + 1 < raw.size()) ++i;
      value += raw[i];
    }
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::u16string ReadConnInfoHost(std::u16string_view text) {
  if (auto quoted = ReadConnInfoValue(text, u"host")) return *quoted;
  if (!text.starts_with(u"host=")) return {};
  std::u16string_view value = text.substr(5);
  value = value.substr(0, std::min(value.find_first_of(u" \t\r\n"), std::size_t{259}));
  while (!value.empty() && value.front() == u'\'') value.remove_prefix(1);
  while (!value.empty() && value.back() == u'\'') value.remove_suffix(1);
  return std::u16string(value);
}

}  // namespace kestrune
