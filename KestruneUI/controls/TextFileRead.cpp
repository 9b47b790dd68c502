/*
 * Turns a file into lines through three layers: a buffered byte read, a decoder that joins bytes
 * into one UTF-16 unit, and a line loop. The constructor settles the encoding from the first
 * bytes, rewinding when no mark matches, and all later decoding depends on it. The line end that
 * stops one line is held back and skipped by the next call.
 */
#include "TextFileRead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/text.h"

namespace kestruneui {

void CTextFileBase::Close() {
  if (m_file >= 0) ::close(m_file);
  m_file = -1;
}

CTextFileBase::~CTextFileBase() { CTextFileBase::Close(); }

CTextFileRead::CTextFileRead(const char16_t* path) {
  if (path != nullptr) m_file = ::open(plat::Utf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (m_file < 0) {
    m_end = true;
    return;
  }
  const unsigned char first = ReadByte(), second = ReadByte();
  if (first == 0xFE && second == 0xFF) m_encoding = UTF16BE;
  else if (first == 0xFF && second == 0xFE) m_encoding = UTF16LE;
  else if (first == 0xEF && second == 0xBB && ReadByte() == 0xBF) m_encoding = UTF8;
  else Restart();
}

void CTextFileRead::Restart() {
  m_encoding = ANSI;
  m_hasPushed = false;
  ::lseek(m_file, 0, SEEK_SET);
  m_position = -1;
  m_firstLine = true;
  m_end = false;
}

unsigned char CTextFileRead::ReadByte() {
  if (m_position == -1 || m_position == 1023) {
    const ssize_t n = ::read(m_file, m_buffer, sizeof m_buffer);
    if (n < 0) {
      // Closing could change errno, so it is saved first.
      const DWORD code = static_cast<DWORD>(errno);
      Close();
      m_count = 0;
      throw CTextFileException{code};
    }
    m_count = static_cast<int>(n);
    m_position = 0;
  } else {
    ++m_position;
  }
  // The end is noticed by a read past the last byte; m_end then tells the 0 returned from a NUL in
  // the file.
  if (m_count == 0 || m_position >= m_count) {
    m_end = true;
    return 0;
  }
  return m_buffer[m_position];
}

char16_t CTextFileRead::ReadChar() {
  if (m_encoding == UTF16BE || m_encoding == UTF16LE) {
    const unsigned a = ReadByte(), b = ReadByte();
    return static_cast<char16_t>(m_encoding == UTF16BE ? (a << 8) | b : (b << 8) | a);
  }
  const unsigned lead = ReadByte();
  if (lead < 0x80) return static_cast<char16_t>(lead);
  // Continuation bytes are taken as they come, unchecked.
  if ((lead & 0xE0) == 0xC0) return static_cast<char16_t>(((lead & 0x1F) << 6) | (ReadByte() & 0x3F));
  if ((lead & 0xF0) == 0xE0) {
    const unsigned second = ReadByte(), third = ReadByte();
    // The cast drops the lead's high bits: E2 82 AC gives 0xE20AC, cut to 0x20AC.
    return static_cast<char16_t>((lead << 12) | ((second & 0x3F) << 6) | (third & 0x3F));
  }
  return u'\uFFFD';  // a lone continuation byte or a longer sequence's lead
}

unsigned CTextFileRead::NextUnit() {
  if (m_hasPushed) {
    m_hasPushed = false;
    return m_pushed;
  }
  return m_encoding == ANSI ? ReadByte() : ReadChar();
}

bool CTextFileRead::ReadLine(std::u16string& line) {
  if (m_end) return false;
  unsigned c = NextUnit();
  if (m_firstLine) {
    m_firstLine = false;
  } else {  // skip the end of the line before
    // CR LF passes both tests and so counts as one line end. A file ending in LF yields one last
    // empty line.
    if (c == u'\r') c = NextUnit();
    if (c == u'\n' && !m_end) c = NextUnit();
  }
  std::u16string wide;
  std::string bytes;
  while (!(m_end && c == 0) && c != u'\r' && c != u'\n') {
    if (m_encoding == ANSI) bytes += static_cast<char>(c);
    else wide += static_cast<char16_t>(c);
    c = NextUnit();
  }
  m_pushed = c;
  m_hasPushed = true;
  line = m_encoding == ANSI ? plat::Cp1252ToUtf16(bytes) : wide;
  return true;
}

}  // namespace kestruneui
