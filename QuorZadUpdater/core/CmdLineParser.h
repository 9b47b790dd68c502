#pragma once
// The updater's command line: switches introduced by "-" or "/", a value
// after a colon (in double quotes when it holds spaces). The first value of
// a key wins; keys ignore case.
#include <map>
#include <string>

namespace quorzad {

class CCmdLineParser {
public:
  explicit CCmdLineParser(bool caseSensitive = false) : m_caseSensitive(caseSensitive) {}

  void Parse(const char16_t* text);
  bool HasKey(const char16_t* key) const;
  // Given with a non-empty value.
  bool HasVal(const char16_t* key) const;
  // The value, or null for a key not given.
  const char16_t* GetVal(const char16_t* key) const;
  // Copies the value; false for a key not given.
  bool GetVal(const char16_t* key, std::u16string& value) const;

private:
  std::u16string Key(std::u16string key) const;
  void Store(std::u16string key, std::u16string value);

  std::u16string m_text;
  std::map<std::u16string, std::u16string> m_values;
  bool m_caseSensitive;
};

}  // namespace quorzad
