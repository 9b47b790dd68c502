#pragma once
// The product version of this build, read from the version compiled in, as
// four numbers; every number reads 0 when the text is not a dotted version.
#include <array>
#include <string>
#include <string_view>

namespace kestrunefrm {

class CFileVersionInfo {
public:
  virtual ~CFileVersionInfo() = default;
  // Reads a dotted version ("1.0.1015.0"); missing parts are 0. The valid flag.
  bool Read(std::string_view version);
  // This build's own version.
  bool ReadOwn();
  void Clear();
  bool IsValid() const { return m_valid; }
  // "%d.%d.%d" of the first three numbers.
  std::u16string ProductVersionText() const;

private:
  std::array<unsigned, 4> m_parts{};
  bool m_valid = false;
};

}  // namespace kestrunefrm
