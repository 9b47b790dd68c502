/*
 * Carries out GDI-style text, colour, state and capability calls on a QPainter, which serves as
 * the device context. The pen's colour acts as the text colour, and the painter's background brush
 * and mode hold the background settings. The current position and the save levels have no place in
 * a painter and are kept in a per-thread table reached through StateOf. SaveDC and RestoreDC move
 * the painter's stack and that table's stack together, so a save or restore made directly on the
 * painter must be balanced between them.
 */
#include "platform/ui/dc.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPaintDevice>

#include <climits>
#include <unordered_map>
#include <vector>

#include "platform/ui/gdi.h"

namespace {

// What GDI keeps per device context and a QPainter does not.
struct ShimState {
  const QPaintDevice* device = nullptr;
  POINT position;
  std::vector<POINT> saved;
};

// Painters live on the GUI thread; the table forgets a painter whose device
// changed (a new painter at the address of an old one).
ShimState& StateOf(HDC dc) {
  thread_local std::unordered_map<const QPainter*, ShimState> states;
  ShimState& state = states[dc];
  // A new entry has a null device, so the first use of an active painter passes through this reset
  // too.
  if (state.device != dc->device()) state = ShimState{dc->device(), {}, {}};
  return state;
}

COLORREF ToColorRef(const QColor& c) {
  return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

// "&x" marks a mnemonic and "&&" stands for "&".
QString RemovePrefixes(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Skipping the mark and then appending whatever follows covers both forms: "&File" gives
    // "File" and "a&&b" gives "a&b". A lone "&" at the end is dropped.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    else if (text[i] == u'&') continue;
    out += text[i];
  }
  return out;
}

QString ElideLines(const QString& text, const QFontMetrics& metrics, int width, Qt::TextElideMode mode) {
  QStringList lines = text.split(u'\n');
  for (QString& line : lines) line = metrics.elidedText(line, mode, width);
  return lines.join(u'\n');
}

}  // namespace

int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format) {
  if (dc == nullptr || text == nullptr || rect == nullptr) return 0;
  // A negative count means the text ends at its NUL; otherwise count is the number of UTF-16
  // units.
  QString s = count < 0 ? QString::fromUtf16(text) : QString::fromUtf16(text, count);
  if (!(format & DT_NOPREFIX)) s = RemovePrefixes(s);
  const QFontMetrics metrics = dc->fontMetrics();
  const bool single = format & DT_SINGLELINE;
  // Centring wins when both it and right alignment are asked for.
  int flags = (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  if (single) {
    flags |= Qt::TextSingleLine;
    // Vertical alignment is honoured for a single line only; multi-line text starts at the top.
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  } else {
    flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  }
  if (format & DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
  if (format & DT_NOCLIP) flags |= Qt::TextDontClip;

  const int width = std::max(0, static_cast<int>(rect->right - rect->left));
  // Measuring changes only the right and bottom edges and draws nothing. It returns before the
  // ellipsis step, so the size is that of the full text.
  if (format & DT_CALCRECT) {
    if (s.isEmpty()) {
      rect->right = rect->left;
      rect->bottom = rect->top;
      return 0;
    }
    if (single) {  // the advance, as GetTextExtentPoint32W measures it
      rect->right = rect->left + metrics.horizontalAdvance(s);
      rect->bottom = rect->top + metrics.height();
      return metrics.height();
    }
    const bool wrap = (flags & Qt::TextWordWrap) != 0;
    // Without wrapping the width is practically unlimited, and INT_MAX / 4 leaves room to add the
    // rectangle's origin without overflow. Alignment is taken out because only the size of the
    // result is used.
    const QRect bound = metrics.boundingRect(QRect(rect->left, rect->top, wrap ? std::max(width, 1) : INT_MAX / 4, INT_MAX / 4),
                                             flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom), s);
    rect->right = rect->left + bound.width();
    rect->bottom = rect->top + bound.height();
    return bound.height();
  }
  // Each line is shortened on its own, so one long line does not cost the others their text.
  if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
    s = ElideLines(s, metrics, width, (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight);
  const QRect area(rect->left, rect->top, width, std::max(0, static_cast<int>(rect->bottom - rect->top)));
  QRect drawn;
  // This pair keeps the pen change from leaking to the caller. It uses the painter directly, so
  // the levels counted by SaveDC stay as they are.
  dc->save();
  dc->setPen(dc->pen().color());  // the text colour, whatever the pen's width or style
  dc->drawText(area, flags, s, &drawn);
  dc->restore();
  return drawn.height();
}

BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size) {
  // A null text is accepted with a count of 0, which measures as width 0 and the height of the
  // font.
  if (dc == nullptr || size == nullptr || (text == nullptr && count != 0)) return FALSE;
  const QFontMetrics metrics = dc->fontMetrics();
  const QString s = count <= 0 ? QString() : QString::fromUtf16(text, count);
  size->cx = metrics.horizontalAdvance(s);
  size->cy = metrics.height();
  return TRUE;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* out) {
  if (dc == nullptr || out == nullptr) return FALSE;
  const QFontMetrics metrics = dc->fontMetrics();
  out->tmHeight = metrics.height();
  out->tmAscent = metrics.ascent();
  out->tmDescent = metrics.descent();
  // The part of the line height beyond the font's pixel size, held at 0 for fonts whose height is
  // smaller.
  out->tmInternalLeading = std::max(0, metrics.height() - QFontInfo(dc->font()).pixelSize());
  out->tmExternalLeading = metrics.leading();
  out->tmAveCharWidth = metrics.averageCharWidth();
  out->tmMaxCharWidth = metrics.maxWidth();
  return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  if (dc == nullptr) return CLR_INVALID;
  const COLORREF old = ToColorRef(dc->pen().color());
  // The pen is copied and only its colour changed, so lines drawn later keep their width and
  // style.
  QPen pen = dc->pen();
  pen.setColor(plat::ToQColor(colour));
  dc->setPen(pen);
  return old;
}

COLORREF GetTextColor(HDC dc) { return dc ? ToColorRef(dc->pen().color()) : CLR_INVALID; }

int SetBkMode(HDC dc, int mode) {
  if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int old = GetBkMode(dc);
  dc->setBackgroundMode(mode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
  return old;
}

int GetBkMode(HDC dc) {
  if (dc == nullptr) return 0;
  return dc->backgroundMode() == Qt::OpaqueMode ? OPAQUE : TRANSPARENT;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
  if (dc == nullptr) return CLR_INVALID;
  const COLORREF old = GetBkColor(dc);
  dc->setBackground(QBrush(plat::ToQColor(colour)));
  return old;
}

COLORREF GetBkColor(HDC dc) { return dc ? ToColorRef(dc->background().color()) : CLR_INVALID; }

int SaveDC(HDC dc) {
  if (dc == nullptr) return 0;
  ShimState& state = StateOf(dc);
  dc->save();
  state.saved.push_back(state.position);
  // The level is the depth after the push, so the first save answers 1 and 0 is left to mean
  // failure.
  return static_cast<int>(state.saved.size());
}

BOOL RestoreDC(HDC dc, int level) {
  if (dc == nullptr) return FALSE;
  ShimState& state = StateOf(dc);
  const int depth = static_cast<int>(state.saved.size());
  // Negative levels count back from the newest save: at depth 3, -1 gives 3 and undoes one save,
  // while -3 gives 1 and undoes them all. An absolute level of 2 undoes two.
  const int target = level < 0 ? depth + level + 1 : level;
  // Level 0 is refused here as well. As target is at least 1, the loop below stops before it could
  // read an empty stack.
  if (target < 1 || target > depth) return FALSE;
  while (static_cast<int>(state.saved.size()) >= target) {
    // Each pass overwrites the position, so the one stored with the target level is what remains.
    state.position = state.saved.back();
    state.saved.pop_back();
    dc->restore();
  }
  return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  if (dc == nullptr) return FALSE;
  ShimState& state = StateOf(dc);
  if (previous) *previous = state.position;
  // Nothing is drawn and the painter is not told; the point is only remembered for
  // GetCurrentPositionEx and SaveDC.
  state.position = POINT{x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, POINT* position) {
  if (dc == nullptr || position == nullptr) return FALSE;
  *position = StateOf(dc).position;
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  const QPaintDevice* device = dc ? dc->device() : nullptr;
  if (device == nullptr) return 0;
  switch (index) {
    case HORZRES: return device->width();
    case VERTRES: return device->height();
    case LOGPIXELSX: return device->logicalDpiX();
    case LOGPIXELSY: return device->logicalDpiY();
    // An index not handled here answers 0, the same as a missing device.
    default: return 0;
  }
}

void FillSolidRect(HDC dc, const RECT& rect, COLORREF colour) {
  if (dc) dc->fillRect(plat::ToQRect(rect), plat::ToQColor(colour));
}
