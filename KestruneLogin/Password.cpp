#include "KestrunePassword.h"

#include <cstdio>

#include "IStringUtil.h"
#include "platform/taskmem.h"
#include "platform/text.h"

namespace kestrune {

std::u16string HashPassword(std::u16string_view password) {
  IStringUtil* util = nullptr;
  if (FAILED(QuorCreate(u"QuorRTU", u"IStringUtil", &util)) || !util) return {};
  const std::u16string salted = std::u16string(password) + kPasswordSalt;
  // The digest is taken over the UTF-16LE bytes of the text.
  std::string bytes;
  for (const char16_t unit : salted) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  BYTE* digest = nullptr;
  int length = 0;
  std::u16string hex;
  if (SUCCEEDED(util->MD5(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int>(bytes.size()), &digest,
                          &length))) {
    char pair[3];
    for (int i = 0; i < length; ++i) {
      std::snprintf(pair, sizeof pair, "%02x", digest[i]);
      hex += static_cast<char16_t>(pair[0]);
      hex += static_cast<char16_t>(pair[1]);
    }
  }
  CoTaskMemFree(digest);
  util->Release();
  return hex;
}

void ParseUserList(std::u16string_view list, std::vector<std::u16string>& names, std::vector<std::u16string>& hashes) {
  names.clear();
  hashes.clear();
  for (const std::u16string& text : plat::Split(list, u"\n", plat::EmptyParts::Drop)) {
    const std::u16string_view line = text;
    const std::size_t tab = line.find(u'\t');
    if (tab == std::u16string_view::npos || tab == 0 || tab + 1 == line.size()) continue;
    names.emplace_back(line.substr(0, tab));
    hashes.emplace_back(line.substr(tab + 1));
  }
}

std::u16string FormatUserList(const std::vector<std::u16string>& names, const std::vector<std::u16string>& hashes) {
  std::u16string list;
  if (names.size() != hashes.size()) return list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += u'\n';
    list += names[i] + u'\t' + hashes[i];
  }
  return list;
}

}  // namespace kestrune
