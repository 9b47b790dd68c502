#pragma once
// System fonts and measures, read once when the object is made by the
// factory; the caller holds the one reference. Made and used on the GUI thread.
#include <QFont>

#include <array>

#include "ISysInfo.h"

namespace QuorRTG {

// The pixel size of an 18-point font at the screen's dots per inch, rounded
// half away from zero.
int LargeFontPixels(int dotsPerInch);

class CSysInfo : public ISysInfo, public CQuorObjectRoot {
public:
  CSysInfo();
  HRESULT GetFont(int id, HFONT* out) override;
  HRESULT GetValue(int id, int* out) override;

private:
  std::array<QFont, 4> m_fonts;  // by id from SYSINFO_FONT_MESSAGE
  std::array<int, 6> m_values{};  // by id from SYSINFO_TEXTHEIGHT
};

}  // namespace QuorRTG
