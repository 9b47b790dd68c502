#pragma once
// Keyword/value connection text as libpq reads it ("host='/run/x' port='5432' "):
// writing a value quoted and escaped, and reading a keyword's value back
// (library KestruneConnInfo; the database name: KestruneConnInfoDbName).
#include <optional>
#include <string>
#include <string_view>

namespace kestrune {

// The value in apostrophes, with each backslash and apostrophe escaped by a
// backslash, as libpq wants it.
std::u16string QuoteConnInfoValue(std::u16string_view value);

// Appends "key='value' " (the value quoted as above, one blank after it).
void AppendConnInfoPiece(std::u16string& text, std::u16string_view key, std::u16string_view value);

// The value written after the first occurrence of key followed by "='", up to
// the next apostrophe that is not escaped, with the escapes removed; nothing
// when the text holds no such piece. The key is matched as plain text, so
// "host" is also found inside "xhost='...'": callers write their own pieces.
std::optional<std::u16string> ReadConnInfoValue(std::u16string_view text, std::u16string_view key);

// The server of a connection text, as the window caption and the start page
// name it: the value of the quoted "host='...'" piece (ReadConnInfoValue),
// else an unquoted "host=value" at the start up to the next blank (at most
// 259 characters, apostrophes at both ends trimmed); empty without either.
std::u16string ReadConnInfoHost(std::u16string_view text);

// The database name of a connection text in any form libpq reads (pieces
// quoted or not, or a URI). A dbname that is itself a connection text or URI
// (libpq expands those when connecting) gives its own dbname, one level deep,
// so no password written inside it comes back. Nothing when the text cannot
// be read or names no database.
std::optional<std::u16string> ReadConnInfoDbName(std::u16string_view text);

}  // namespace kestrune
