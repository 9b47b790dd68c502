#pragma once
// Inline-markup text drawing with the calling convention of DrawTextW: b,
// strong, i, em, u, sup, sub, font color, br and p, words wrapped at spaces
// on DT_WORDBREAK, and DT_CALCRECT to measure. The caller sets the base font
// and text colour on the painter first.
#include <QFont>

#include <string>
#include <string_view>

#include "platform/geometry.h"
#include "platform/ui/handles.h"

namespace kestruneui {

// Token values; an end tag adds MARKUP_END.
enum : int {
  MARKUP_WORD = 0,
  MARKUP_BOLD = 1,
  MARKUP_BREAK = 2,
  MARKUP_COLOUR = 3,
  MARKUP_ITALIC = 4,
  MARKUP_PARAGRAPH = 5,
  MARKUP_SUBSCRIPT = 6,
  MARKUP_SUPERSCRIPT = 7,
  MARKUP_UNDERLINE = 8,
  MARKUP_END = 0x100,
};

// Draws or measures the text (count < 0: up to its terminating zero) and
// answers the vertical offset of its last line from the top.
int DrawMiniHtml(HDC dc, const char16_t* text, int count, RECT* rect, UINT format);

// Text to show as it stands (typed by the user, say): the markup knows no
// entities, so a zero-width space after every "<" keeps it from opening a tag.
std::u16string MiniHtmlLiteral(std::u16string_view text);

// The next token at *text: skips spaces (moving *text to the token's start
// and setting *space when it skipped any or was set), stores the token's
// length in *length and the characters after the token in *remaining.
// Answers -1 when nothing but spaces remains.
int GetMarkupToken(const char16_t** text, int* remaining, int* length, int* space);

// 0-15 for a hexadecimal digit, 0 for anything else.
int HexDigitValue(char16_t c);

// A copy of `base` with the style bits (1 bold, 2 italic, 4 underline, 8
// superscript, 16 subscript: seven tenths of the height); the caller owns it.
HFONT CreateFontVariant(HDC dc, HFONT base, int styleBits);

}  // namespace kestruneui
