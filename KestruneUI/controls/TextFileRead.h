#pragma once
// Reads a text file line by line into UTF-16 strings: UTF-16 in either byte
// order or UTF-8 when the file starts with the matching byte-order mark, else
// 8-bit text in code page 0 (Windows-1252). CR, LF and CR LF end a line.
#include <string>

#include "platform/hresult.h"

namespace kestruneui {

// A failed read; `code` is the system's error number.
struct CTextFileException {
  DWORD code;
};

class CTextFileBase {
public:
  virtual void Close();
  virtual ~CTextFileBase();
  CTextFileBase() = default;
  CTextFileBase(const CTextFileBase&) = delete;
  CTextFileBase& operator=(const CTextFileBase&) = delete;

protected:
  int m_file = -1;
};

class CTextFileRead : public CTextFileBase {
public:
  enum Encoding { ANSI = 0, UTF16BE = 1, UTF16LE = 2, UTF8 = 3 };

  // Opens the file and detects its encoding; a file that cannot be opened
  // gives a reader at its end. Throws CTextFileException when a read fails
  // (a folder, for one).
  explicit CTextFileRead(const char16_t* path);

  // The next line without its line end; false at the end.
  bool ReadLine(std::u16string& line);

  Encoding encoding() const { return m_encoding; }

private:
  unsigned char ReadByte();
  char16_t ReadChar();
  unsigned NextUnit();  // a byte in 8-bit mode, else a UTF-16 unit
  void Restart();

  Encoding m_encoding = ANSI;
  bool m_end = false;
  unsigned char m_buffer[1024] = {};
  int m_count = 0;
  int m_position = -1;
  unsigned m_pushed = 0;
  bool m_hasPushed = false;
  bool m_firstLine = true;
};

}  // namespace kestruneui
