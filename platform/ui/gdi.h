#pragma once
// Drawing helpers where Windows code expects GDI: colours keep the COLORREF
// layout (0x00BBGGRR) and turn into QColor in one place.
#include <QColor>

#include "platform/geometry.h"
#include "platform/ui/handles.h"

namespace plat {

inline QColor ToQColor(COLORREF colour, int alpha = 255) {
  return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour), alpha);
}

}  // namespace plat

enum : int { WHITE_BRUSH = 0 };
// A brush shared by the whole process; null for an id without one.
HBRUSH GetStockBrush(int id);
