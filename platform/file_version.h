#pragma once
// The version of a program file. Program files carry no version resource
// here: the files of the program's own folder answer the project version
// compiled in (CMake's project version); any other file has none.
#include <string>

#include "platform/hresult.h"

// The fixed part of a file's version record.
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
};

class CFileVersionInfo {
public:
  virtual ~CFileVersionInfo() = default;
  // Reads the version of the file; on failure every number reads 0. The valid flag.
  BOOL Create(const char16_t* path);
  void Reset();
  const VS_FIXEDFILEINFO& GetFixedFileInfo() const { return m_fixed; }
  // "%d.%d.%d" of the product version: the high and low 16 bits of its most
  // significant 32 bits and the high 16 bits of its least significant ones.
  std::u16string ProductVersionText() const;

private:
  VS_FIXEDFILEINFO m_fixed{};
};
