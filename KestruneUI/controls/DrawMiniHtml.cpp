/*
 * Draws or measures text with a small set of HTML-like tags, one word at a time. DrawMiniHtml
 * pulls tokens from GetMarkupToken: style tags only change a bit set, breaks and paragraphs move
 * the position, and words are measured, wrapped and drawn in a font made on first use for the
 * current bits. A single space flag passes between the two functions: the tokenizer sets it on a
 * blank, and the drawing loop clears it after a word. MiniHtmlLiteral prepares text that must not
 * be read as tags.
 */
#include "DrawMiniHtml.h"

#include <QPainter>

#include <array>
#include <memory>

#include "platform/ui/dc.h"

namespace kestruneui {
namespace {

// With `attributes`, an opening tag may run on past its name to the closing bracket. With `block`,
// blanks around the tag are dropped, so the next line does not start with a space.
struct TagEntry {
  const char16_t* name;
  int length;
  int token;
  bool attributes;
  bool block;
};
// Tried from the last entry to the first.
constexpr TagEntry kTags[] = {
    {u"b", 1, MARKUP_BOLD, false, false},       {u"br", 2, MARKUP_BREAK, false, true},
    {u"em", 2, MARKUP_ITALIC, false, false},    {u"font", 4, MARKUP_COLOUR, true, false},
    {u"i", 1, MARKUP_ITALIC, false, false},     {u"p", 1, MARKUP_PARAGRAPH, false, true},
    {u"strong", 6, MARKUP_BOLD, false, false},  {u"sub", 3, MARKUP_SUBSCRIPT, false, false},
    {u"sup", 3, MARKUP_SUPERSCRIPT, false, false}, {u"u", 1, MARKUP_UNDERLINE, false, false},
};

// The five bits combine to 0 through 31 and index the 32 fonts in DrawMiniHtml; another bit needs
// a larger array.
enum : int { STYLE_BOLD = 1, STYLE_ITALIC = 2, STYLE_UNDERLINE = 4, STYLE_SUPER = 8, STYLE_SUB = 16 };

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Only the text is lowered, so `name` must be given in lower case.
bool MatchesNoCase(const char16_t* text, int available, const char16_t* name, int length) {
  if (available < length) return false;
  for (int i = 0; i < length; ++i)
    if (Lower(text[i]) != name[i]) return false;
  return true;
}

// The colours saved by open font tags. One table per thread: every call of
// the thread shares it, and its entries outlive the calls.
struct ColourStack {
  std::array<COLORREF, 8> entries{};
  int count = 0;
};
thread_local ColourStack t_colours;

// The colour of an opening font tag of `length` characters at `tag`, read
// only inside the tag: false when "color=" or any of its six digits is missing.
bool TagColour(const char16_t* tag, int length, COLORREF* colour) {
  constexpr int kAttributeAt = 6;  // after "<font "
  if (length < kAttributeAt + 6 || !MatchesNoCase(tag + kAttributeAt, 6, u"color=", 6)) return false;
  // With color="#FF8000" the quote is at 12, the hash at 13 and the digits start at 14, giving
  // RGB(255, 128, 0). Quote and hash are both optional.
  int i = 12;
  if (i < length && (tag[i] == u'\'' || tag[i] == u'"')) ++i;
  if (i < length && tag[i] == u'#') ++i;
  if (i + 6 > length) return false;
  const auto byte = [&](int at) { return static_cast<BYTE>(HexDigitValue(tag[at]) * 16 + HexDigitValue(tag[at + 1])); };
  *colour = RGB(byte(i), byte(i + 2), byte(i + 4));
  return true;
}

SIZE Extent(HDC dc, const char16_t* text, int length) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text, length, &size);
  return size;
}

}  // namespace

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return 0;
}

// Skips leading blanks, moves `text` to the token and sets `remaining` to what follows it; the
// caller must add `length` to `text` before the next call. For "a b" the first call gives length 1
// and remaining 2, the second sets the space flag and gives length 1 and remaining 0. Returns -1
// at the end of the text. A token has at least one character, so a caller's loop always advances.
int GetMarkupToken(const char16_t** text, int* remaining, int* length, int* space) {
  const bool spaceAtStart = space != nullptr && *space != 0;
  const char16_t* p = *text;
  int left = *remaining;
  if (space != nullptr && left > 0 && *p == u' ') *space = 1;
  if (left <= 0) return -1;
  while (left > 0 && *p == u' ') {
    ++p;
    --left;
  }
  *text = p;
  if (left <= 0) {
    *remaining = 0;
    return -1;
  }
  int n = 0;
  int token = MARKUP_WORD;
  if (*p != u'<') {
    while (n < left && p[n] != u' ' && p[n] != u'<') ++n;
  } else {
    n = 1;
    const bool end = n < left && p[n] == u'/';
    if (end) ++n;
    const int nameStart = n;
    while (n < left && p[n] != u' ' && p[n] != u'<' && p[n] != u'>') ++n;
    const TagEntry* entry = nullptr;
    // Only the length of the table name is compared, so "br" has to be tried before its prefix
    // "b".
    for (int k = static_cast<int>(std::size(kTags)) - 1; k >= 0 && entry == nullptr; --k)
      if (MatchesNoCase(p + nameStart, left - nameStart, kTags[k].name, kTags[k].length)) entry = &kTags[k];
    const bool closed = n < left && p[n] == u'>';
    // A known name not directly followed by the closing bracket falls back to a word, except for
    // an opening tag that takes attributes.
    if (entry != nullptr && (end || !entry->attributes) && !closed) entry = nullptr;
    if (entry != nullptr && !end && entry->attributes)
      while (n < left && p[n] != u'>') ++n;
    if (n < left && p[n] == u'>') ++n;
    if ((entry != nullptr && entry->block) || spaceAtStart)
      while (n < left && p[n] == u' ') ++n;
    if (entry != nullptr && entry->block && space != nullptr) *space = 0;
    token = (entry != nullptr ? entry->token : MARKUP_WORD) + (end ? MARKUP_END : 0);
  }
  *length = n;
  *remaining = left - n;
  return token;
}

// The caller owns the returned font. Variants start from the base font, so styles do not pile up,
// but a bold base turns normal when the bold bit is clear.
HFONT CreateFontVariant(HDC, HFONT base, int styleBits) {
  if (base == nullptr) return nullptr;
  auto* font = new QFont(*base);
  font->setWeight((styleBits & STYLE_BOLD) ? QFont::Bold : QFont::Normal);
  font->setItalic(styleBits & STYLE_ITALIC);
  font->setUnderline(styleBits & STYLE_UNDERLINE);
  if (styleBits & (STYLE_SUPER | STYLE_SUB)) {
    // A font sized in points reports a pixel size of -1, hence the two branches. 20 pixels become
    // 14.
    if (font->pixelSize() > 0) font->setPixelSize(std::max(1, font->pixelSize() * 7 / 10));
    else font->setPointSizeF(font->pointSizeF() * 7 / 10);
  }
  return font;
}

// Returns the offset of the last line's top, not the full height: two lines of height 16 return
// 16, while a measured rectangle becomes 32 high. A negative `count` means the text ends at its
// null character.
int DrawMiniHtml(HDC dc, const char16_t* text, int count, RECT* rect, UINT format) {
  if (text == nullptr || dc == nullptr) return 0;
  if (count < 0) count = static_cast<int>(std::char_traits<char16_t>::length(text));
  // Words are drawn one by one at computed positions, so centring or right alignment would shift
  // each inside its own box.
  format = (format & ~(DT_CENTER | DT_RIGHT | DT_TABSTOP)) | DT_NOPREFIX;
  const bool measureOnly = format & DT_CALCRECT;
  const bool singleLine = format & DT_SINGLELINE;

  SaveDC(dc);
  std::array<std::unique_ptr<QFont>, 32> fonts;
  fonts[0] = std::make_unique<QFont>(dc->font());
  const int lineHeight = Extent(dc, u"Ay", 2).cy;

  POINT start{};
  int lineWidth = 0;
  if (rect != nullptr) {
    start = POINT{rect->left, rect->top};
    lineWidth = rect->right - rect->left;
  } else {
    GetCurrentPositionEx(dc, &start);
    lineWidth = GetDeviceCaps(dc, HORZRES) - start.x;
  }
  lineWidth = std::max(lineWidth, 0);

  // `selected` starts at -1 so that the first word sets the font and measures the space, even with
  // no style bits.
  int x = 0, y = 0, widest = 0, styleBits = 0, selected = -1, spaceWidth = 0;
  bool previousUnderlined = false;
  t_colours.count = 0;

  const char16_t* p = text;
  int remaining = count, length = 0, space = 0;
  for (int token; (token = GetMarkupToken(&p, &remaining, &length, &space)) >= 0; p += length) {
    const bool end = token & MARKUP_END;
    const auto setBit = [&](int bit) { styleBits = end ? (styleBits & ~bit) : (styleBits | bit); };
    switch (token & 0xFF) {
      case MARKUP_BOLD: setBit(STYLE_BOLD); continue;
      case MARKUP_ITALIC: setBit(STYLE_ITALIC); continue;
      case MARKUP_UNDERLINE: setBit(STYLE_UNDERLINE); continue;
      case MARKUP_SUPERSCRIPT: setBit(STYLE_SUPER); continue;
      case MARKUP_SUBSCRIPT: setBit(STYLE_SUB); continue;
      case MARKUP_BREAK:
        if (!end && !singleLine) {
          y += lineHeight;
          x = 0;
        }
        continue;
      case MARKUP_PARAGRAPH:
        if (!end && !singleLine) {
          if (p != text) y += lineHeight * 3 / 2;
          x = 0;
        }
        continue;
      case MARKUP_COLOUR:
        if (end) {
          ColourStack& s = t_colours;
          SetTextColor(dc, s.count > 0 ? s.entries[static_cast<std::size_t>(--s.count)] : s.entries[0]);
        } else if (COLORREF colour = 0; TagColour(p, length, &colour)) {
          if (t_colours.count < 8) t_colours.entries[static_cast<std::size_t>(t_colours.count++)] = GetTextColor(dc);
          SetTextColor(dc, colour);
        }
        continue;
      default:
        if (end) continue;  // an end tag outside the table
        break;
    }
    // A word.
    if (styleBits != selected) {
      if (!fonts[static_cast<std::size_t>(styleBits)])
        fonts[static_cast<std::size_t>(styleBits)].reset(CreateFontVariant(dc, fonts[0].get(), styleBits));
      dc->setFont(*fonts[static_cast<std::size_t>(styleBits)]);
      selected = styleBits;
      spaceWidth = Extent(dc, u" ", 1).cx;
    }
    const int wordWidth = Extent(dc, p, length).cx;
    // A word wider than the line widens the line for the rest of the text instead of being split.
    lineWidth = std::max(lineWidth, wordWidth);
    if (space) x += spaceWidth;
    // Wrapping needs a blank before the word, so pieces joined across a style tag stay together.
    // With width 100, x 60, a space of 4 and a word of 40, the end would be 104: the word moves to
    // the next line, or without DT_WORDBREAK the width grows to 104.
    if (x + wordWidth > lineWidth && space) {
      if (format & DT_WORDBREAK) {
        y += lineHeight;
        x = 0;
      } else {
        lineWidth = x + wordWidth;
      }
    }
    const bool underlined = styleBits & STYLE_UNDERLINE;
    if (!measureOnly) {
      // A negative start makes lines advance towards smaller y. From -10 with y 16 and height 16,
      // the box spans -42 to -26.
      const int top = start.y >= 0 ? start.y + y : start.y - y;
      const int bottom = start.y >= 0 ? top + lineHeight : top - lineHeight;
      // DT_BOTTOM takes effect only together with DT_SINGLELINE.
      const UINT wordFormat = format | ((styleBits & STYLE_SUB) ? DT_BOTTOM | DT_SINGLELINE : 0);
      RECT box{start.x + x, std::min(top, bottom), start.x + lineWidth, std::max(top, bottom)};
      DrawTextW(dc, p, length, &box, wordFormat);
      // Separate words leave the underline broken between them, so the blank is drawn too, except
      // when the word has wrapped to x 0.
      if (space && underlined && previousUnderlined && x >= spaceWidth) {
        RECT gap{start.x + x - spaceWidth, box.top, start.x + x, box.bottom};
        DrawTextW(dc, u" ", 1, &gap, wordFormat | DT_NOCLIP);
      }
    }
    previousUnderlined = underlined;
    x += wordWidth;
    widest = std::max(widest, x);
    space = 0;
  }
  // Undoes the font and colour changes, including those of tags left open.
  RestoreDC(dc, -1);
  if (measureOnly && rect != nullptr) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top >= 0 ? rect->top + y + lineHeight : rect->top - y - lineHeight;
  }
  return y;
}

// The zero-width space after each '<' keeps any tag name from matching, so GetMarkupToken returns
// a word. The result can be longer than the input, so its own length must be used.
std::u16string MiniHtmlLiteral(std::u16string_view text) {
  std::u16string literal;
  literal.reserve(text.size());
  for (char16_t c : text) {
    literal += c;
    if (c == u'<') literal += u'\u200B';
  }
  return literal;
}

}  // namespace kestruneui
