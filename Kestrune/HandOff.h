#pragma once
// The record a second start hands to the running instance: its command line
// as a fixed block of 1,024 UTF-16 code units, NUL-terminated, zero-filled.
#include <cstdint>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QStringList>

namespace kestrune {

constexpr std::uint32_t CopyDataOpenLibrary = 0xE101;
constexpr std::size_t kHandOffTextUnits = 1024;

struct HandOffRecord {
  std::uint32_t dwData = CopyDataOpenLibrary;
  std::uint32_t cbData = kHandOffTextUnits * sizeof(char16_t);
  char16_t text[kHandOffTextUnits] = {};
};
static_assert(sizeof(HandOffRecord) == 8 + 2048);

// The record for `commandLine`. A command line that does not fit (more than
// 1,023 units) is refused whole: a cut path could name another library, so
// the record then carries no text and only raises the running window.
// Answers false in that case.
bool MakeHandOffRecord(std::u16string_view commandLine, HandOffRecord* record);

// Checks the marker, the size and the NUL of a received record and gives its
// text; false for anything else.
bool ReadHandOffRecord(const QByteArray& bytes, std::u16string* text);

// The arguments after the program name as one command line, the form the
// frame and the hand-off take: separated by spaces, an argument holding
// white space (or an empty one) in double quotes.
std::u16string JoinCommandLine(const QStringList& arguments);

}  // namespace kestrune
