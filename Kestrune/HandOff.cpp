/*
 * Packs a command line into a fixed-size record and unpacks it on the other side, checking it
 * before any text is used. JoinCommandLine builds the line that goes in.
 */
#include "HandOff.h"

#include <algorithm>
#include <cstring>

namespace kestrune {

bool MakeHandOffRecord(std::u16string_view commandLine, HandOffRecord* record) {
  *record = HandOffRecord{};
  if (commandLine.size() >= kHandOffTextUnits) return false;
  // No NUL is written here: the record was zeroed above and the size check leaves at least one
  // unit free.
  std::copy(commandLine.begin(), commandLine.end(), record->text);
  return true;
}

bool ReadHandOffRecord(const QByteArray& bytes, std::u16string* text) {
  HandOffRecord record;
  if (bytes.size() != static_cast<qsizetype>(sizeof(record))) return false;
  std::memcpy(&record, bytes.constData(), sizeof(record));
  if (record.dwData != CopyDataOpenLibrary || record.cbData != sizeof(record.text)) return false;
  const auto* end = std::find(std::begin(record.text), std::end(record.text), u'\0');
  if (end == std::end(record.text)) return false;
  text->assign(static_cast<const char16_t*>(record.text), end);
  return true;
}

std::u16string JoinCommandLine(const QStringList& arguments) {
  QString line;
  for (const QString& argument : arguments) {
    if (!line.isEmpty()) line += u' ';
    // The arguments "a b" and c become "a b" c, and an empty argument becomes a pair of quotes, so
    // it keeps its place.
    const bool quote = argument.isEmpty() || std::any_of(argument.begin(), argument.end(),
                                                         [](QChar c) { return c.isSpace(); });
    line += quote ? u'"' + argument + u'"' : argument;
  }
  return line.toStdU16String();
}

}  // namespace kestrune
