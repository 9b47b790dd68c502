#include "SysInfo.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

namespace QuorRTG {
namespace {

// Fonts and values sit in arrays in the order of their ids.
constexpr int kFirstFont = SYSINFO_FONT_MESSAGE, kLastFont = SYSINFO_FONT_LARGEBOLD;
constexpr int kFirstValue = SYSINFO_TEXTHEIGHT, kLastValue = SYSINFO_ISALPHADISPLAY;

QFont WithWeight(QFont font, QFont::Weight weight) {
  font.setWeight(weight);
  return font;
}

}  // namespace

int LargeFontPixels(int dotsPerInch) { return (18 * dotsPerInch + 36) / 72; }

CSysInfo::CSysInfo() {
  const QFont message = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  const QScreen* screen = QGuiApplication::primaryScreen();
  QFont large = message;
  large.setPixelSize(LargeFontPixels(screen ? qRound(screen->logicalDotsPerInchY()) : 96));
  m_fonts = {message, WithWeight(message, QFont::Bold), WithWeight(large, QFont::Normal),
             WithWeight(large, QFont::Bold)};

  // The platform offers everything the Windows versions asked about brought;
  // composition is known only where the window system always composites.
  const int modernSystem = 1;
  const bool composited = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
  // A depth of 24 is true colour held in 32 bits per pixel.
  const bool trueColour = screen && screen->depth() >= 24;
  m_values = {QFontMetrics(message).height(), modernSystem, modernSystem, modernSystem, composited ? 1 : 0,
              modernSystem && trueColour ? 1 : 0};
}

HRESULT CSysInfo::GetFont(int id, HFONT* out) {
  if (id < kFirstFont || id > kLastFont || !out) return E_FAIL;
  *out = &m_fonts[static_cast<std::size_t>(id - kFirstFont)];
  return S_OK;
}

HRESULT CSysInfo::GetValue(int id, int* out) {
  if (id < kFirstValue || id > kLastValue || !out) return E_FAIL;
  *out = m_values[static_cast<std::size_t>(id - kFirstValue)];
  return S_OK;
}

}  // namespace QuorRTG
