/*
 * Writes and reads libpq connection strings. The writer appends quoted key=value pieces, while the
 * readers go through ParseConnInfo, which leaves the syntax to libpq and copies the settings into
 * owned strings. When libpq rejects the text, the host reader falls back to a plain scan and the
 * other readers give nothing. The UTF-16 functions convert to UTF-8 for parsing and convert the
 * result back.
 */
#include "KestruneConnInfo.h"

#include <libpq-fe.h>

#include <algorithm>
#include <memory>

#include "platform/text.h"

namespace kestrune {
namespace {

constexpr std::size_t kLongestHost = 259;

bool NeedsEscape(char16_t c) { return c == u'\\' || c == u'\''; }

struct ConnInfoFree {
  void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

// Without a tab, find gives npos and substr keeps the whole text.
std::u16string_view BeforeTab(std::u16string_view text) { return text.substr(0, text.find(u'\t')); }

std::optional<std::string> ValueOf(std::string_view text, std::string_view key) {
  const auto settings = ParseConnInfo(text);
  if (!settings) return std::nullopt;
  const auto found = std::ranges::find(*settings, key, &ConnInfoSetting::keyword);
  if (found == settings->end()) return std::nullopt;
  return found->value;
}

// A dbname holding '=' or "://" is treated as a connection string and its own dbname is read
// instead: dbname='dbname=shop' gives shop. The depth stops this after one level.
std::optional<std::string> DbNameOf(std::string_view text, int depth) {
  std::optional<std::string> name = ValueOf(text, "dbname");
  if (name && (name->find('=') != std::string::npos || name->find("://") != std::string::npos))
    return depth == 0 ? DbNameOf(*name, 1) : std::nullopt;
  return name;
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

std::optional<std::vector<ConnInfoSetting>> ParseConnInfo(std::string_view text) {
  // libpq reads up to a NUL: a text holding one is not what it seems.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string terminated(text);
  char* error = nullptr;
  const std::unique_ptr<PQconninfoOption, ConnInfoFree> options(PQconninfoParse(terminated.c_str(), &error));
  // libpq leaves the error text for the caller to free; a null pointer is accepted.
  PQfreemem(error);
  if (!options) return std::nullopt;
  std::vector<ConnInfoSetting> settings;
  // The array ends at an entry with a null keyword. Options without a value are left out, so an
  // unset keyword later reads as nothing.
  for (const PQconninfoOption* option = options.get(); option->keyword; ++option)
    if (option->val) settings.push_back({option->keyword, option->val});
  return settings;
}

std::optional<std::u16string> ReadConnInfoValue(std::u16string_view text, std::u16string_view key) {
  const std::optional<std::string> value = ValueOf(plat::Utf16ToUtf8(BeforeTab(text)), plat::Utf16ToUtf8(key));
  if (!value) return std::nullopt;
  return plat::Utf8ToUtf16(*value);
}

std::u16string ReadConnInfoHost(std::u16string_view text) {
  // A text that parses but names no host gives an empty string and does not reach the scan below.
  if (ParseConnInfo(plat::Utf16ToUtf8(BeforeTab(text))))
    return ReadConnInfoValue(text, u"host").value_or(u"").substr(0, kLongestHost);
  if (!text.starts_with(u"host=")) return {};
  std::u16string_view value = text.substr(5);
  // With no blank in the value, find_first_of gives npos and the length limit applies. For
  // "host='db1' port", which libpq rejects, the cut leaves 'db1' and the quotes are then stripped.
  value = value.substr(0, std::min(value.find_first_of(u" \t\r\n"), kLongestHost));
  while (!value.empty() && value.front() == u'\'') value.remove_prefix(1);
  while (!value.empty() && value.back() == u'\'') value.remove_suffix(1);
  return std::u16string(value);
}

std::optional<std::u16string> ReadConnInfoDbName(std::u16string_view text) {
  const std::optional<std::string> name = DbNameOf(plat::Utf16ToUtf8(text), 0);
  if (!name) return std::nullopt;
  return plat::Utf8ToUtf16(*name);
}

}  // namespace kestrune
