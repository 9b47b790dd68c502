/*
 * Exercises the markup tokenizer and the markup drawing in three ways: token by token from a
 * table, by measuring with DT_CALCRECT, and by drawing and then searching the image for an exact
 * colour. Canvas supplies the painter, a font of fixed pixel size and the helpers for the last
 * two. Drawing and measuring have to come before the colour search on the same canvas, because
 * that search ends the painter.
 */
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/DrawMiniHtml.h"
#include "platform/ui/dc.h"

namespace kestruneui {
namespace {

// The image is declared before the painter, so the painter is destroyed first and does not outlive
// the surface it draws on.
struct Canvas {
  explicit Canvas(int width = 400, int height = 60) : image(width, height, QImage::Format_RGB32) {
    image.fill(Qt::white);
    painter.begin(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    painter.setFont(font);
  }
  int LineHeight() {
    SIZE size{};
    GetTextExtentPoint32W(&painter, u"Ay", 2, &size);
    return size.cy;
  }
  // The height starts at 0 and DT_CALCRECT makes the call write the needed size into the
  // rectangle, so callers read right as the width and bottom as the height.
  RECT Measure(const char16_t* text, UINT format, int width = 400) {
    RECT rect{0, 0, width, 0};
    DrawMiniHtml(&painter, text, -1, &rect, format | DT_CALCRECT);
    return rect;
  }
  // Does any pixel hold exactly that colour?
  bool Has(QRgb colour) {
    if (painter.isActive()) painter.end();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == colour) return true;
    return false;
  }
  QImage image;
  QPainter painter;
};

TEST(MarkupTokens, TagTable) {
  struct Case {
    const char16_t* text;
    int token;
    int length;
  };
  const Case cases[] = {
      {u"<b>x", MARKUP_BOLD, 3},          {u"<B>x", MARKUP_BOLD, 3},
      {u"<bold>x", MARKUP_BOLD, 6},       {u"</b>x", MARKUP_BOLD | MARKUP_END, 4},
      {u"<strong>", MARKUP_BOLD, 8},      {u"<sub>", MARKUP_SUBSCRIPT, 5},
      {u"<br>  x", MARKUP_BREAK, 6},      {u"<b x>", MARKUP_WORD, 2},
      {u"<xyz>a", MARKUP_WORD, 5},        {u"</xyz>a", MARKUP_END, 6},
      {u"<font color='#123456'>a", MARKUP_COLOUR, 22}, {u"word<b>", MARKUP_WORD, 4},
      {u"<font color='#12", MARKUP_COLOUR, 16},
  };
  // Lengths count the characters consumed. The br case gives 6, four for the tag and two for the
  // blanks behind it; a b tag with an x inside is a word of 2; a colour tag cut off within its
  // digits takes all 16 characters that are left.
  for (const Case& c : cases) {
    const char16_t* p = c.text;
    int remaining = static_cast<int>(std::char_traits<char16_t>::length(c.text)), length = 0, space = 0;
    const int whole = remaining;
    EXPECT_EQ(GetMarkupToken(&p, &remaining, &length, &space), c.token) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(length, c.length) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(remaining, whole - c.length);
  }
  const char16_t* spaces = u"   ";
  int remaining = 3, length = 0, space = 0;
  EXPECT_EQ(GetMarkupToken(&spaces, &remaining, &length, &space), -1);
  EXPECT_EQ(space, 1);
  EXPECT_EQ(HexDigitValue(u'f'), 15);
  EXPECT_EQ(HexDigitValue(u'g'), 0);
}

TEST(DrawMiniHtml, MeasuresLinesParagraphsAndWideWords) {
  Canvas canvas;
  const int line = canvas.LineHeight();
  EXPECT_EQ(canvas.Measure(u"<p>a", 0).bottom, line);  // no space above a leading paragraph
  // A paragraph after text adds half a line of space: with a line of 24 the total is 24 + 36 = 60.
  EXPECT_EQ(canvas.Measure(u"a<p>b", 0).bottom, line + line * 3 / 2);
  EXPECT_EQ(canvas.Measure(u"a<br>b", 0).bottom, 2 * line);
  EXPECT_EQ(canvas.Measure(u"a<br>b", DT_SINGLELINE).bottom, line);

  // Without DT_WORDBREAK nothing wraps and the full width is reported.
  const RECT unwrapped = canvas.Measure(u"one two three four five six", 0, 50);
  EXPECT_EQ(unwrapped.bottom, line);
  EXPECT_GT(unwrapped.right, 50);
  const RECT wrapped = canvas.Measure(u"one two three four five six", DT_WORDBREAK, 80);
  EXPECT_GT(wrapped.bottom, 2 * line);
  // A single word wider than the rectangle widens it.
  EXPECT_GT(canvas.Measure(u"incomprehensibilities", DT_WORDBREAK, 20).right, 100);

  // An unknown opening tag is a word; an unknown end tag draws nothing.
  EXPECT_GT(canvas.Measure(u"<xyz>", 0).right, 0);
  EXPECT_EQ(canvas.Measure(u"</xyz>", 0).right, 0);
  // Bold text is wider than regular.
  EXPECT_GT(canvas.Measure(u"<b>WWWW</b>", 0).right, canvas.Measure(u"WWWW", 0).right);
}

TEST(DrawMiniHtml, FontColoursWithAndWithoutQuotes) {
  // U+2588 is a solid block, so the pixels inside it carry the pure text colour that an exact
  // comparison needs.
  for (const char16_t* text : {u"<font color='#0054a6'>\u2588\u2588</font>", u"<font color=0054a6>\u2588\u2588</font>"}) {
    Canvas canvas;
    RECT rect{0, 0, 400, 60};
    DrawMiniHtml(&canvas.painter, text, -1, &rect, DT_SINGLELINE);
    EXPECT_TRUE(canvas.Has(qRgb(0x00, 0x54, 0xA6))) << QString::fromUtf16(text).toStdString();
  }
  Canvas spaced;
  RECT rect{0, 0, 400, 60};
  SetTextColor(&spaced.painter, RGB(200, 0, 0));
  DrawMiniHtml(&spaced.painter, u"<font  color='#00ff00'>\u2588</font>", -1, &rect, DT_SINGLELINE);
  EXPECT_FALSE(spaced.Has(qRgb(0, 255, 0)));  // two spaces: no colour
  EXPECT_TRUE(spaced.Has(qRgb(200, 0, 0)));
}

TEST(DrawMiniHtml, NinthNestedColourIsNotSaved) {
  std::u16string text;
  // The blue values are i * 20, from 20 (hex 14) to 180 (hex b4), so a colour found in the image
  // names the tag that set it.
  for (int i = 1; i <= 9; ++i) {
    char16_t tag[32];
    const std::string hex = QStringLiteral("<font color='#0000%1'>").arg(i * 20, 2, 16, QChar(u'0')).toStdString();
    std::copy(hex.begin(), hex.end(), tag);
    text.append(tag, hex.size());
  }
  text += u"\u2588</font>\u2588";
  Canvas canvas;
  RECT rect{0, 0, 400, 60};
  DrawMiniHtml(&canvas.painter, text.c_str(), -1, &rect, DT_SINGLELINE);
  EXPECT_TRUE(canvas.Has(qRgb(0, 0, 9 * 20)));  // the ninth colour is set
  // The eighth tag was the last to put a colour away, the 140 of the seventh. The ninth put
  // nothing away, so its end tag goes from 180 straight to 140 and skips 160.
  EXPECT_TRUE(canvas.Has(qRgb(0, 0, 7 * 20)));  // its end tag restores the seventh
  EXPECT_FALSE(canvas.Has(qRgb(0, 0, 8 * 20)));
}

TEST(DrawMiniHtml, ReadsTheColourOnlyWithinTheCount) {
  // No terminating zero: anything read past the count is caught by ASan.
  const std::u16string source = u"x <font color='#12";
  // A string would carry a terminator, so the text is copied into an array of exactly its 18
  // characters.
  auto exact = std::make_unique<char16_t[]>(source.size());
  std::copy(source.begin(), source.end(), exact.get());
  Canvas canvas;
  SetTextColor(&canvas.painter, RGB(0, 0, 0));
  RECT rect{0, 0, 400, 60};
  DrawMiniHtml(&canvas.painter, exact.get(), static_cast<int>(source.size()), &rect, DT_SINGLELINE);
  EXPECT_FALSE(canvas.Has(qRgb(0x12, 0, 0)));
}

TEST(DrawMiniHtml, NullTextAndCurrentPosition) {
  Canvas canvas;
  RECT rect{0, 0, 10, 10};
  EXPECT_EQ(DrawMiniHtml(&canvas.painter, nullptr, -1, &rect, 0), 0);
  MoveToEx(&canvas.painter, 100, 10, nullptr);
  // Without a rectangle the expected height is that of one line, although the text holds a break.
  EXPECT_EQ(DrawMiniHtml(&canvas.painter, u"a<br>b", -1, nullptr, 0), canvas.LineHeight());
}

}  // namespace
}  // namespace kestruneui
