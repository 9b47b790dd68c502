/*
 * Turns a small HTML-like markup into a flat list of items and paints it with word wrap. Draw runs
 * Layout when the cache key or m_dirty calls for it; Layout scans the text once, hands tags to
 * ParseTag and fills the font, style and item tables. DrawItems then walks the items and finds
 * their characters by adding up source lengths, so it must get the same text that was laid out.
 * Wrapping happens while drawing, not in Layout. CMiniHtmlCtrl puts this into a widget, whose
 * heightForWidth draws into a scratch image to learn the height.
 */
#include "MiniHtml.h"

#include <algorithm>

#include <QEvent>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"

namespace kestruneui {
namespace {

// `text` is compared case-sensitively, semicolon included. No entry is the start of another, so at
// most one matches at a position.
struct Entity {
  const char16_t* text;
  char16_t character;
};
constexpr Entity kEntities[] = {{u"&nbsp;", u' '}, {u"&quot;", u'"'}, {u"&apos;", u'\''},
                                {u"&amp;", u'&'},  {u"&lt;", u'<'},   {u"&gt;", u'>'}};

constexpr int kMaxTagName = 15;
constexpr int kMaxAttributes = 126;
constexpr int kMaxFace = 31;

// Represents the markup in the cache key: "ab" gives 97 * 33 + 98 = 3299. Overflow wraps, since
// the type is unsigned.
std::uint32_t HashText(const QString& text) {
  std::uint32_t h = 0;
  for (const QChar c : text) h = h * 33 + c.unicode();
  return h;
}

COLORREF FromQColor(const QColor& c) {
  return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

// The -1 for a character that is no hex digit is what makes ParseColour reject a value.
int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  return -1;
}

// The value of ` NAME` in the upper-cased attribute text; empty when the
// attribute has no "=" or is missing (`found` tells the two apart).
QString AttributeValue(const QString& attributes, const QString& name, bool* found) {
  // The leading blank keeps COLOR from matching inside BGCOLOR. The first attribute has one too,
  // because ParseTag passes the text from the blank that ended the tag name.
  const qsizetype at = attributes.indexOf(u' ' + name);
  *found = at >= 0;
  if (at < 0) return {};
  qsizetype i = at + 1 + name.size();
  auto skipSpace = [&] { while (i < attributes.size() && attributes[i].isSpace()) ++i; };
  skipSpace();
  if (i >= attributes.size() || attributes[i] != u'=') return {};
  ++i;
  skipSpace();
  if (i < attributes.size() && (attributes[i] == u'"' || attributes[i] == u'\'')) {
    const QChar quote = attributes[i++];
    qsizetype end = attributes.indexOf(quote, i);
    // Without its closing quote the value runs to the end of the attribute text.
    if (end < 0) end = attributes.size();
    return attributes.mid(i, end - i);
  }
  const qsizetype start = i;
  while (i < attributes.size() && (attributes[i].isLetterOrNumber() || attributes[i] == u'-' || attributes[i] == u'#')) ++i;
  return attributes.mid(start, i - start);
}

// The value comes from ParseTag in upper case, so the names are compared in that form. `#FF8000`
// gives RGB(255, 128, 0). An unknown name, a short value or a bad digit gives 0, which is black.
COLORREF ParseColour(const QString& value) {
  if (value == u"WINDOW") return FromQColor(QPalette().color(QPalette::Base));
  if (value == u"WINDOWTEXT") return FromQColor(QPalette().color(QPalette::Text));
  if (value == u"BUTTONFACE") return FromQColor(QPalette().color(QPalette::Button));
  if (value == u"BUTTONTEXT") return FromQColor(QPalette().color(QPalette::ButtonText));
  if (value.size() < 7 || value[0] != u'#') return 0;
  int digits[6];
  for (int k = 0; k < 6; ++k)
    if ((digits[k] = HexValue(value[k + 1])) < 0) return 0;
  return RGB(static_cast<BYTE>(digits[0] * 16 + digits[1]), static_cast<BYTE>(digits[2] * 16 + digits[3]),
             static_cast<BYTE>(digits[4] * 16 + digits[5]));
}

// Maps sizes 1 to 7 to pixel heights, so "5" gives 36. A value that is no number or is out of
// range gives 24, the same as size 3.
int SizeHeight(const QString& value) {
  constexpr int heights[] = {15, 20, 24, 27, 36, 48, 72};
  bool ok = false;
  const int size = value.toInt(&ok);
  return ok && size >= 1 && size <= 7 ? heights[size - 1] : 24;
}

int TextWidth(HDC dc, const QString& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int>(text.size()), &size);
  return size.cx;
}

int DrawLine(HDC dc, const QString& text, RECT box, UINT format) {
  return DrawTextW(dc, reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int>(text.size()), &box, format);
}

}  // namespace

int CMiniHtmlImpl::Draw(HDC dc, RECT* rect, const char16_t* text, COLORREF textColour, COLORREF backColour,
                        const QFont* baseFont) {
  if (dc == nullptr || rect == nullptr) return 0;
  SaveDC(dc);
  const QString markup = text ? QString::fromUtf16(text) : QString();
  // The key takes the rectangle as passed in, before the icon and margins narrow it. Margins and
  // m_infoBox are not part of it, which is why changing them needs m_dirty.
  const CacheKey key{*rect, textColour, backColour, baseFont ? *baseFont : dc->font(), HashText(markup)};
  if (!m_hasLayout || m_dirty || !(key == m_key)) Layout(dc, markup, key);
  m_dirty = false;

  SetBkMode(dc, TRANSPARENT);
  // The 16-bit cast keeps the sign: m_margins 0x0005FFFE gives a horizontal margin of -2 and a
  // vertical one of 5.
  const int hMargin = static_cast<std::int16_t>(m_margins & 0xFFFF);
  const int vMargin = static_cast<std::int16_t>(m_margins >> 16);
  if (m_infoBox) {
    const QRect whole = plat::ToQRect(*rect);
    dc->setPen(QColor(192, 192, 192));
    dc->setBrush(Qt::NoBrush);
    // QPainter's outline reaches one pixel beyond the rectangle's width and height, hence the -1.
    // The gradient then starts one pixel inside, so the frame stays visible.
    dc->drawRect(whole.adjusted(0, 0, -1, -1));
    const QRect inside = whole.adjusted(1, 1, -1, -1);
    QLinearGradient gradient(inside.topLeft(), inside.bottomLeft());
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor(255, 255, 200));
    dc->fillRect(inside, gradient);
    DrawInfoIcon(dc, rect, hMargin, vMargin);
  } else {
    FillSolidRect(dc, *rect, backColour);
  }
  rect->left += hMargin;
  rect->right -= hMargin;
  rect->top += vMargin;
  rect->bottom -= vMargin;
  if (text != nullptr) {
    m_textBottom = DrawItems(dc, markup, *rect);
  } else {
    m_textBottom = rect->top;
  }
  // Undoes the fonts, pens, brushes and colours that the layout, the icon and the items set on the
  // caller's painter.
  RestoreDC(dc, -1);
  return 1;
}

// Draws a round "i" badge as tall as its letter and moves rect->left past it. With a margin of 5
// and a 12-pixel letter that is 18 pixels, to which Draw then adds the margin again.
void CMiniHtmlImpl::DrawInfoIcon(HDC dc, RECT* rect, int hMargin, int vMargin) {
  QFont font(QStringLiteral("Arial"));
  font.setBold(true);
  // Eight points in device pixels: at 96 dots per inch, 96 * 80 / 720 gives 10. QFont does not
  // accept a pixel size of 0, hence the lower bound.
  font.setPixelSize(std::max(1, GetDeviceCaps(dc, LOGPIXELSY) * 80 / 720));
  dc->setFont(font);
  SIZE letter{};
  GetTextExtentPoint32W(dc, u"i", 1, &letter);
  const int s = letter.cy;
  const QRect square(rect->left + hMargin, rect->top + vMargin, s, s);
  dc->setPen(QColor(235, 200, 100));
  dc->setBrush(QColor(255, 255, 150));
  dc->setRenderHint(QPainter::Antialiasing, true);
  dc->drawEllipse(square.adjusted(0, 0, -1, -1));
  dc->setRenderHint(QPainter::Antialiasing, false);
  SetTextColor(dc, RGB(96, 96, 96));
  RECT box = plat::ToRect(square);
  DrawTextW(dc, u"i", 1, &box, DT_SINGLELINE | DT_CENTER);
  box.left -= 1;  // twice, one pixel apart, for a heavier letter
  DrawTextW(dc, u"i", 1, &box, DT_SINGLELINE | DT_CENTER);
  rect->left += hMargin + s + 1;
}

// Rebuilds the tables from nothing. The source lengths of the items add up to the text's length,
// which DrawItems relies on: "a&lt;b" becomes a style switch of length 0, a run of 1, an entity of
// 4 and a run of 1.
void CMiniHtmlImpl::Layout(HDC dc, const QString& text, const CacheKey& key) {
  ++m_layoutCount;
  m_hasLayout = true;
  m_key = key;
  m_baseFont = key.font;
  m_fonts.clear();
  m_styles.clear();
  m_items.clear();
  m_styleStack.clear();

  m_currentSpec = FontSpec{m_baseFont.weight(), m_baseFont.italic(), m_baseFont.underline(), 0, {}};
  // Font 0 and style 0 are the base look. With a style switch as the first item, DrawItems has a
  // font and colours set before it meets text.
  FindOrAddFont(dc, m_currentSpec);
  m_currentStyle = Style{0, key.text, key.back, 0};
  m_styles.push_back(m_currentStyle);
  m_items.push_back({2, 0, 0});

  int runLength = 0, lineHeight = 0;
  // Closes the pending run, if it has characters. It has to come before another kind of item is
  // added, or the items would fall out of text order. The run records the line height reached so
  // far, not that of taller text later on the line.
  auto emitRun = [&] {
    if (runLength > 0) m_items.push_back({0, runLength, lineHeight});
    runLength = 0;
  };
  int i = 0;
  const int size = static_cast<int>(text.size());
  while (i < size) {
    const QChar c = text[i];
    if (c == u'\n') {
      emitRun();
      m_items.push_back({3, 1, lineHeight});
      lineHeight = 0;
      ++i;
    } else if (c == u'<') {
      emitRun();
      i += ParseTag(dc, text, i, lineHeight);
    } else {
      const Entity* entity = nullptr;
      if (c == u'&') {
        for (const Entity& e : kEntities)
          if (QStringView(text).mid(i).startsWith(QStringView(e.text))) entity = &e;
      }
      if (entity != nullptr) {
        emitRun();
        const int length = static_cast<int>(std::char_traits<char16_t>::length(entity->text));
        // An entity needs its own item because its source length differs from what is drawn:
        // "&amp;" covers five characters and shows one.
        m_items.push_back({1, length, entity->character});
        i += length;
        continue;
      }
      // Any other character, an "&" that begins no entity included, joins the run.
      ++runLength;
      lineHeight = std::max(lineHeight, m_fonts[static_cast<std::size_t>(m_currentStyle.font)].height);
      ++i;
    }
  }
  emitRun();
}

// Applies the tag at `start` and answers how many characters it covers. For `<FONT SIZE=5>` the
// name ends at offset 5, ">" is at 12 and the result is 13. A tag without ">" takes in the rest of
// the text. A style item of the tag's length is added whatever the name, so unknown tags do not
// show.
int CMiniHtmlImpl::ParseTag(HDC dc, const QString& text, int start, int& lineHeight) {
  const int size = static_cast<int>(text.size());
  int nameEnd = start + 1;
  while (nameEnd < size && text[nameEnd] != u' ' && text[nameEnd] != u'>') ++nameEnd;
  const QString name = text.mid(start + 1, nameEnd - start - 1).toUpper();
  int close = static_cast<int>(text.indexOf(u'>', nameEnd));
  const int tagLength = close < 0 ? size - start : close + 1 - start;
  if (close < 0) close = size;
  const QString attributes = text.mid(nameEnd, std::min(close - nameEnd, kMaxAttributes)).toUpper();

  // Taken before the tag changes anything. The current style is in the table by now, because
  // Layout or the previous tag put it there. Indexes stay valid when m_styles grows and moves its
  // elements.
  const int styleBefore = static_cast<int>(std::find(m_styles.begin(), m_styles.end(), m_currentStyle) - m_styles.begin());
  bool found = false;
  if (name.size() > kMaxTagName) {
    // no tag of the markup is that long: no effect
  } else if (name == u"B" || name == u"/B") {
    m_currentSpec.weight = name == u"B" ? 700 : 400;
  } else if (name == u"I" || name == u"/I") {
    m_currentSpec.italic = name == u"I";
  } else if (name == u"UL" || name == u"/UL") {
    m_currentSpec.underline = name == u"UL";
  } else if (name == u"FONT") {
    const QString colour = AttributeValue(attributes, QStringLiteral("COLOR"), &found);
    if (found) m_currentStyle.text = ParseColour(colour);
    const QString height = AttributeValue(attributes, QStringLiteral("SIZE"), &found);
    if (found) m_currentSpec.height = SizeHeight(height);
    const QString face = AttributeValue(attributes, QStringLiteral("FACE"), &found);
    if (found) m_currentSpec.face = face.left(kMaxFace);
    m_styleStack.push_back(styleBefore);
  } else if (name == u"DIV") {
    const QString align = AttributeValue(attributes, QStringLiteral("ALIGN"), &found);
    if (align == u"CENTER") m_currentStyle.align = DT_CENTER;
    else if (align == u"LEFT") m_currentStyle.align = 0;
    else if (align == u"RIGHT") m_currentStyle.align = DT_RIGHT;
    m_styleStack.push_back(styleBefore);
  } else if (name == u"/FONT" || name == u"/DIV") {
    if (!m_styleStack.empty()) {  // an end tag without its start changes nothing
      // FONT and DIV share the stack, and the font comes back with the style. In `<FONT
      // SIZE=5><B>x</FONT>y` the y is therefore no longer bold.
      m_currentStyle = m_styles[static_cast<std::size_t>(m_styleStack.back())];
      m_styleStack.pop_back();
      m_currentSpec = m_fonts[static_cast<std::size_t>(m_currentStyle.font)].spec;
    }
  } else if (name == u"BR") {
    // Length 0, because the style item added below accounts for the tag's characters.
    m_items.push_back({3, 0, lineHeight});
    lineHeight = 0;
  }

  // The font index is part of the style, so it has to be settled before the style table is
  // searched.
  m_currentStyle.font = FindOrAddFont(dc, m_currentSpec);
  auto style = std::find(m_styles.begin(), m_styles.end(), m_currentStyle);
  if (style == m_styles.end()) style = m_styles.insert(m_styles.end(), m_currentStyle);
  m_items.push_back({2, tagLength, static_cast<int>(style - m_styles.begin())});
  return tagLength;
}

// Answers an index that holds until the next Layout clears m_fonts. A new font stays selected in
// `dc`, where its height is measured so that it matches the device drawn on.
int CMiniHtmlImpl::FindOrAddFont(HDC dc, const FontSpec& spec) {
  for (std::size_t i = 0; i < m_fonts.size(); ++i)
    if (m_fonts[i].spec == spec) return static_cast<int>(i);
  QFont font = m_baseFont;
  font.setWeight(static_cast<QFont::Weight>(spec.weight));
  font.setItalic(spec.italic);
  font.setUnderline(spec.underline);
  if (spec.height > 0) font.setPixelSize(spec.height);
  if (!spec.face.isEmpty()) font.setFamily(spec.face);
  dc->setFont(font);
  m_fonts.push_back({spec, font, dc->fontMetrics().height()});
  return static_cast<int>(m_fonts.size() - 1);
}

// Wraps at area.right but does not stop at area.bottom, which lets heightForWidth measure. A
// trailing line break moves y without adding to the answer.
int CMiniHtmlImpl::DrawItems(HDC dc, const QString& text, const RECT& area) {
  int x = area.left, y = area.top;
  int bottom = area.top;
  int fontHeight = 0;
  UINT align = 0;
  int position = 0;
  for (Item& item : m_items) {
    const int sourceStart = position;
    position += item.sourceLength;
    switch (item.type) {
      case 2: {
        const Style& style = m_styles[static_cast<std::size_t>(item.value)];
        dc->setFont(m_fonts[static_cast<std::size_t>(style.font)].font);
        SetBkColor(dc, style.back);
        SetTextColor(dc, style.text);
        align = static_cast<UINT>(style.align);
        fontHeight = m_fonts[static_cast<std::size_t>(style.font)].height;
        break;
      }
      case 1: {
        const QString character(QChar(static_cast<char16_t>(item.value)));
        DrawLine(dc, character, RECT{x, y, area.right, area.bottom}, align | DT_NOPREFIX | DT_SINGLELINE);
        x += TextWidth(dc, character);
        // An entity's value holds its character, so the height comes from the last style switch.
        bottom = std::max(bottom, y + fontHeight);
        break;
      }
      case 3:
        x = area.left;
        if (item.value == 0) {  // a BR measures the current font once
          SIZE letter{};
          GetTextExtentPoint32W(dc, u"X", 1, &letter);
          // Kept in the item, so later paints of the same layout skip the measuring.
          item.value = letter.cy;
        }
        y += item.value;
        break;
      default: {
        QString rest = text.mid(sourceStart, item.sourceLength);
        while (true) {
          // All of it when it fits in the text area, else the longest part
          // ending in a space that fits, else all of it (a word too long for
          // the line ends in an ellipsis).
          qsizetype take = rest.size();
          if (x + TextWidth(dc, rest) > area.right) {
            for (qsizetype space = rest.indexOf(u' '); space >= 0; space = rest.indexOf(u' ', space + 1)) {
              // A longer prefix is wider still, so the search ends at the first that does not fit.
              // If "one two " fits but "one two three" does not, take is 8 and "three" starts the
              // next line.
              if (x + TextWidth(dc, rest.left(space + 1)) > area.right) break;
              take = space + 1;
            }
          }
          const QString line = rest.left(take);
          DrawLine(dc, line, RECT{x, y, area.right, area.bottom},
                   align | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_NOPREFIX | DT_SINGLELINE);
          bottom = std::max(bottom, y + item.value);
          if (take == rest.size()) {
            x += TextWidth(dc, line);
            break;
          }
          // At least the space was taken, so the rest gets shorter on each pass and the loop ends.
          rest = rest.mid(take);
          x = area.left;
          y += item.value;
        }
      }
    }
  }
  return bottom;
}

CMiniHtmlCtrl::CMiniHtmlCtrl(QWidget* parent) : MessageWindow(parent) {}

// A new text needs no m_dirty, because its hash is part of the cache key. updateGeometry makes a
// surrounding layout ask for the height again.
void CMiniHtmlCtrl::SetWindowText(const QString& text) {
  m_text = text;
  updateGeometry();
  repaint();
}

// Draws the text into a throwaway image and reads its bottom edge. The top margin is already in
// that value; the bottom one is added here.
int CMiniHtmlCtrl::heightForWidth(int width) const {
  if (m_text.isEmpty()) return 0;
  // Measured with a layout of its own, so the painted layout stays cached.
  CMiniHtmlImpl measure;
  measure.m_margins = m_margins;
  measure.m_infoBox = m_infoBox;
  // One row is enough, since DrawItems tracks positions, not pixels. The width is at least 1
  // because QPainter cannot paint on an empty image.
  QImage scratch(std::max(width, 1), 1, QImage::Format_ARGB32_Premultiplied);
  // Gives the image the label's resolution, so that fonts set in points measure alike: 96 dots per
  // inch become 3780 per metre.
  const int dotsPerMeter = qRound(logicalDpiY() / 0.0254);
  scratch.setDotsPerMeterX(dotsPerMeter);
  scratch.setDotsPerMeterY(dotsPerMeter);
  QPainter painter(&scratch);
  RECT area{0, 0, width, QWIDGETSIZE_MAX};
  measure.Draw(&painter, &area, reinterpret_cast<const char16_t*>(m_text.utf16()), 0, 0, &font());
  const int vMargin = static_cast<std::int16_t>(m_margins >> 16);
  return measure.TextBottom() + vMargin;
}

QSize CMiniHtmlCtrl::sizeHint() const { return {-1, heightForWidth(width())}; }

void CMiniHtmlCtrl::changeEvent(QEvent* event) {
  // The font is in the cache key, so the next paint lays out again without further help.
  if (event->type() == QEvent::FontChange) updateGeometry();
  MessageWindow::changeEvent(event);
}

bool CMiniHtmlCtrl::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_SETTEXT) {
    const auto* text = reinterpret_cast<const char16_t*>(lParam);
    SetWindowText(text ? QString::fromUtf16(text) : QString());
    result = TRUE;
    return true;
  }
  if (message == WM_PRINTCLIENT && wParam != 0) {
    PaintTo(reinterpret_cast<HDC>(wParam));
    result = 0;
    return true;
  }
  return false;
}

void CMiniHtmlCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintTo(&painter);
}

void CMiniHtmlCtrl::PaintTo(HDC dc) {
  // A local rectangle, since Draw shrinks the one it is given.
  RECT client = plat::ToRect(rect());
  const COLORREF text = m_textColour != MINIHTML_SYSCOLOR ? m_textColour : FromQColor(palette().color(QPalette::ButtonText));
  const COLORREF back = m_backColour != MINIHTML_SYSCOLOR ? m_backColour : FromQColor(palette().color(QPalette::Button));
  Draw(dc, &client, reinterpret_cast<const char16_t*>(m_text.utf16()), text, back, &font());
}

}  // namespace kestruneui
