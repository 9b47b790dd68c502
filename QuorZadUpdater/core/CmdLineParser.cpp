/*
 * Splits one text into switches and values and answers lookups from a map. Parse walks the text
 * from left to right and Store files each pair; storing and looking up both pass the name through
 * Key, so they agree on case.
 */
#include "CmdLineParser.h"

#include <algorithm>

namespace quorzad {

std::u16string CCmdLineParser::Key(std::u16string key) const {
  if (!m_caseSensitive) {
    // Folds only A to Z; other characters must match exactly.
    std::ranges::transform(key, key.begin(), [](char16_t c) {
      return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    });
  }
  return key;
}

void CCmdLineParser::Store(std::u16string key, std::u16string value) {
  if (key.empty()) return;
  // try_emplace leaves an existing entry alone, even an empty one: after "-Feed -Feed:x" the value
  // stays empty.
  m_values.try_emplace(Key(std::move(key)), std::move(value));
}

void CCmdLineParser::Parse(const char16_t* text) {
  m_text = text ? text : u"";
  m_values.clear();
  const std::u16string& p = m_text;
  std::size_t pos = 0;
  while (pos < p.size()) {
    // Text before the next introducer is skipped. A value is consumed whole below, so the slashes
    // and hyphens in "-Package:/a-b" start no new switch.
    const std::size_t introducer = p.find_first_of(u"-/", pos);
    if (introducer == std::u16string::npos) return;
    const std::size_t keyStart = introducer + 1;
    if (keyStart >= p.size()) return;
    const std::size_t delimiter = p.find_first_of(u" :", keyStart);
    if (delimiter == std::u16string::npos) {
      Store(p.substr(keyStart), {});
      return;
    }
    std::u16string key = p.substr(keyStart, delimiter - keyStart);
    if (p[delimiter] == u' ' || delimiter + 1 == p.size()) {
      Store(std::move(key), {});
      pos = delimiter + 1;
      continue;
    }
    const std::size_t valueStart = delimiter + 1;
    const bool quoted = p[valueStart] == u'"';
    const std::size_t from = quoted ? valueStart + 1 : valueStart;
    const std::size_t valueEnd = p.find(quoted ? u'"' : u' ', from);
    // A last value, or one whose closing quote is missing, takes the rest of the text.
    if (valueEnd == std::u16string::npos) {
      Store(std::move(key), p.substr(from));
      return;
    }
    Store(std::move(key), p.substr(from, valueEnd - from));
    pos = valueEnd + 1;
  }
}

bool CCmdLineParser::HasKey(const char16_t* key) const { return key && m_values.contains(Key(key)); }

bool CCmdLineParser::HasVal(const char16_t* key) const {
  const char16_t* value = GetVal(key);
  return value && *value;
}

const char16_t* CCmdLineParser::GetVal(const char16_t* key) const {
  if (!key) return nullptr;
  const auto found = m_values.find(Key(key));
  // The pointer refers to the map's own string and holds only until the next Parse.
  return found == m_values.end() ? nullptr : found->second.c_str();
}

bool CCmdLineParser::GetVal(const char16_t* key, std::u16string& value) const {
  const char16_t* found = GetVal(key);
  if (!found) return false;
  value = found;
  return true;
}

}  // namespace quorzad
