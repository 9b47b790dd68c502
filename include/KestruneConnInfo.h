#pragma once
// Keyword/value connection text as libpq reads it ("host='/run/x' port='5432' "):
// writing a value quoted and escaped, and reading the text back into its
// keywords and values with libpq's own parser (library KestruneConnInfo).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

// The value in apostrophes, with each backslash and apostrophe escaped by a
// backslash, as libpq wants it.
std::u16string QuoteConnInfoValue(std::u16string_view value);

// Appends "key='value' " (the value quoted as above, one blank after it).
void AppendConnInfoPiece(std::u16string& text, std::u16string_view key, std::u16string_view value);

struct ConnInfoSetting {
  std::string keyword;
  std::string value;  // as the text gives it, quotes and escapes removed
};
// The settings a connection text makes, read by libpq's parser in any form
// libpq takes (pieces quoted or not, or a URI): only the keywords the text
// sets, in libpq's own order of keywords. Nothing when libpq cannot read the
// text (an unknown keyword, an unclosed quote). UTF-8.
std::optional<std::vector<ConnInfoSetting>> ParseConnInfo(std::string_view text);

// The value the connection text sets for `key`, as ParseConnInfo reads it,
// from the text before its first TAB (a login appended after a TAB is no
// part of the connection text); nothing when the text cannot be read or does
// not set the key.
std::optional<std::u16string> ReadConnInfoValue(std::u16string_view text, std::u16string_view key);

// The server of a connection text, as the window caption and the start page
// name it: the host the text sets (ReadConnInfoValue); for a text libpq
// cannot read, an unquoted "host=value" at the start up to the next blank,
// apostrophes at both ends trimmed; at most 259 characters; empty without a
// host.
std::u16string ReadConnInfoHost(std::u16string_view text);

// The database name of a connection text. A dbname that is itself a
// connection text or URI gives its own dbname, one level deep, so no
// password written inside it comes back. Nothing when the text cannot be
// read or names no database.
std::optional<std::u16string> ReadConnInfoDbName(std::u16string_view text);

}  // namespace kestrune
