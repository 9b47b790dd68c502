/*
 * Parses a dotted version into numeric parts and keeps either a complete, valid version or all
 * zeros.
 */
#include "FileVersionInfo.h"

#include <charconv>

#include "KestruneVersion.h"
#include "platform/text.h"

namespace kestrunefrm {

bool CFileVersionInfo::Read(std::string_view version) {
  Clear();
  const char* at = version.data();
  const char* end = version.data() + version.size();
  for (std::size_t i = 0; i < m_parts.size() && at < end; ++i) {
    const auto [next, ec] = std::from_chars(at, end, m_parts[i]);
    if (ec != std::errc() || (next != end && *next != '.') || m_parts[i] > 0xFFFF) {
      Clear();
      return false;
    }
    at = next == end ? end : next + 1;
  }
  // Text left over once the parts are full makes the version invalid. A shorter one such as 1.2 is
  // valid, and its other parts stay 0.
  m_valid = at == end && !version.empty();
  if (!m_valid) Clear();
  return m_valid;
}

bool CFileVersionInfo::ReadOwn() { return Read(KESTRUNE_PRODUCT_VERSION); }

void CFileVersionInfo::Clear() {
  m_parts = {};
  m_valid = false;
}

// Only the first three parts are shown.
std::u16string CFileVersionInfo::ProductVersionText() const {
  return plat::Utf8ToUtf16(std::to_string(m_parts[0]) + "." + std::to_string(m_parts[1]) + "." +
                           std::to_string(m_parts[2]));
}

}  // namespace kestrunefrm
