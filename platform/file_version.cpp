/*
 * Answers the compiled-in project version for regular files lying directly in the folder
 * plat::OwnBinaryFolder names, without opening them; for other paths Create fails and every field
 * stays zero.
 */
#include "platform/file_version.h"

#include <filesystem>
#include <system_error>

#include "platform/module.h"
#include "platform/text.h"

BOOL CFileVersionInfo::Create(const char16_t* path) {
  Reset();
  if (path == nullptr) return FALSE;
  std::error_code error;
  const std::filesystem::path file = std::filesystem::weakly_canonical(plat::Utf16ToUtf8(path), error);
  const std::filesystem::path folder = std::filesystem::weakly_canonical(plat::OwnBinaryFolder(), error);
  // Links are already resolved in both paths, so a link in the folder to a file elsewhere is
  // refused, as is a file in a subfolder.
  if (error || !std::filesystem::is_regular_file(file, error) || file.parent_path() != folder) return FALSE;
  // Version 2.3.1 would pack as high 0x00020003 and low 0x00010000, which ProductVersionText turns
  // back into "2.3.1".
  const DWORD high = (static_cast<DWORD>(KESTRUNE_VERSION_MAJOR) << 16) | KESTRUNE_VERSION_MINOR;
  const DWORD low = static_cast<DWORD>(KESTRUNE_VERSION_PATCH) << 16;
  m_fixed = VS_FIXEDFILEINFO{0xFEEF04BD, 0x00010000, high, low, high, low};
  return TRUE;
}

void CFileVersionInfo::Reset() { m_fixed = VS_FIXEDFILEINFO{}; }

std::u16string CFileVersionInfo::ProductVersionText() const {
  return plat::Utf8ToUtf16(std::to_string(m_fixed.dwProductVersionMS >> 16) + "." +
                           std::to_string(m_fixed.dwProductVersionMS & 0xFFFF) + "." +
                           std::to_string(m_fixed.dwProductVersionLS >> 16));
}
