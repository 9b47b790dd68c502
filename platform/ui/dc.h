#pragma once
// The drawing shim: GDI-shaped text calls over a QPainter (HDC). The text
// colour is the painter's pen colour, the background mode and colour are the
// painter's, and the few values GDI keeps per device context that a QPainter
// has no place for (the current position) are kept here per painter.
#include <QPainter>

#include "platform/geometry.h"
#include "platform/ui/handles.h"

// DrawTextW format flags, with their Windows values.
enum : UINT {
  DT_TOP = 0x0,
  DT_LEFT = 0x0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20,
  DT_EXPANDTABS = 0x40,
  DT_TABSTOP = 0x80,
  DT_NOCLIP = 0x100,
  DT_EXTERNALLEADING = 0x200,
  DT_CALCRECT = 0x400,
  DT_NOPREFIX = 0x800,
  DT_EDITCONTROL = 0x2000,
  DT_PATH_ELLIPSIS = 0x4000,
  DT_END_ELLIPSIS = 0x8000,
  DT_MODIFYSTRING = 0x10000,
  DT_WORD_ELLIPSIS = 0x40000,
  DT_HIDEPREFIX = 0x100000,
};

enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { HORZRES = 8, VERTRES = 10, LOGPIXELSX = 88, LOGPIXELSY = 90 };
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
};

// Draws (or with DT_CALCRECT measures) `count` characters of `text` (-1: up to
// the terminating zero) in the rectangle with the painter's font and pen.
// Answers the height of the text, 0 on failure. The caller's text is never
// written to, DT_MODIFYSTRING included.
int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format);
BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);

// The pen colour stands for the text colour.
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);

// Saves the painter's state and the shim's; answers the new save level.
int SaveDC(HDC dc);
// Restores level `level` (negative: that many levels back); FALSE for a level
// that was never saved.
BOOL RestoreDC(HDC dc, int level);

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL GetCurrentPositionEx(HDC dc, POINT* position);
// HORZRES and VERTRES: the paint device's size in pixels; LOGPIXELSX/Y its dpi.
int GetDeviceCaps(HDC dc, int index);

// Fills the rectangle with a colour (FillRect with a solid brush).
void FillSolidRect(HDC dc, const RECT& rect, COLORREF colour);

namespace plat {
inline QRect ToQRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }
inline RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }
}  // namespace plat
