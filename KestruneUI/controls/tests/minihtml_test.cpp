#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "controls/MiniHtml.h"
#include "platform/ui/dc.h"

namespace kestruneui {
namespace {

QFont PinnedFont(int pixels = 14) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixels);
  return font;
}

// Draws the markup into a white image and keeps the layout to look at.
struct Rendered {
  explicit Rendered(const char16_t* markup, int width = 300, int height = 80) : image(width, height, QImage::Format_RGB32) {
    image.fill(Qt::white);
    QPainter painter(&image);
    area = RECT{0, 0, width, height};
    const QFont font = PinnedFont();
    impl.Draw(&painter, &area, markup, RGB(0, 0, 0), RGB(255, 255, 255), &font);
  }
  std::vector<int> Types() const {
    std::vector<int> types;
    for (const auto& item : impl.Items()) types.push_back(item.type);
    return types;
  }
  // Columns holding a pixel of exactly that colour (any dark one for 0).
  std::pair<int, int> Columns(QRgb colour) const {
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y)
        if (colour == 0 ? qGray(image.pixel(x, y)) < 100 : image.pixel(x, y) == colour) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    return {first, last};
  }
  QImage image;
  RECT area;
  CMiniHtmlImpl impl;
};

TEST(MiniHtmlLabel, ItemTables) {
  struct Case {
    const char16_t* markup;
    std::vector<int> types;
  };
  const Case cases[] = {
      {u"a<b>b</b>c", {2, 0, 2, 0, 2, 0}},
      {u"a\nb<br>c", {2, 0, 3, 0, 3, 2, 0}},
      {u"&lt;b&gt;", {2, 1, 0, 1}},                 // the brackets are drawn, no bold
      {u"&LT;b", {2, 0}},                           // an entity in capitals is none
      {u"a & b", {2, 0}},                           // a lone "&" is text
      {u"x<font color='#12", {2, 0, 2}},            // an unterminated tag runs to the end
      {u"</font></div>x<averyveryverylongtagname>", {2, 2, 2, 0, 2}},
  };
  for (const Case& c : cases) {
    Rendered r(c.markup);
    EXPECT_EQ(r.Types(), c.types) << QString::fromUtf16(c.markup).toStdString();
  }
  Rendered unterminated(u"x<font color='#12");
  EXPECT_EQ(unterminated.impl.Items().back().sourceLength, 16);
}

TEST(MiniHtmlLabel, BoldAndColoursFollowTheTags) {
  Rendered bold(u"a<b>b</b>c");
  const auto& items = bold.impl.Items();
  EXPECT_NE(items[2].value, 0);  // a style of its own for the bold letter
  EXPECT_EQ(items[4].value, 0);  // back to the base style

  Rendered colours(u"<FONT COLOR=\"#FF0000\">HH<font color='#0054a6'>HH</font>HH</font>HH");
  const auto red = colours.Columns(qRgb(255, 0, 0));
  const auto blue = colours.Columns(qRgb(0, 0x54, 0xa6));
  const auto black = colours.Columns(qRgb(0, 0, 0));
  ASSERT_GE(red.first, 0);
  ASSERT_GE(blue.first, 0);
  EXPECT_LT(red.first, blue.first);
  EXPECT_GT(red.second, blue.second);    // red again after the inner end tag
  EXPECT_GT(black.second, red.second);   // the base colour after the outer one
}

TEST(MiniHtmlLabel, TwoBreaksLeaveALetterHighLine) {
  Rendered r(u"a<br><br>b");
  QImage probe(10, 10, QImage::Format_RGB32);
  QPainter painter(&probe);
  painter.setFont(PinnedFont());
  SIZE letter{};
  GetTextExtentPoint32W(&painter, u"X", 1, &letter);
  const auto& items = r.impl.Items();
  EXPECT_GT(items[2].value, 0);             // the first break ends the line of "a"
  EXPECT_EQ(items[4].value, letter.cy);     // the empty line is measured when drawn
}

TEST(MiniHtmlLabel, CentredBlockAndWrapping) {
  Rendered centred(u"<div align=center>III</div>", 300, 30);
  const auto ink = centred.Columns(0);
  ASSERT_GE(ink.first, 0);
  EXPECT_NEAR((ink.first + ink.second) / 2.0, 150, 6);

  Rendered wrapped(u"alpha beta gamma delta epsilon", 90, 80);
  int inkRows = 0;
  for (int y = 0; y < 80; ++y) {
    bool any = false;
    for (int x = 0; x < 90; ++x) any |= qGray(wrapped.image.pixel(x, y)) < 128;
    inkRows += any && (y == 0 || [&] {
      for (int x = 0; x < 90; ++x)
        if (qGray(wrapped.image.pixel(x, y - 1)) < 128) return false;
      return true;
    }());
  }
  EXPECT_GE(inkRows, 3);  // several lines of text
}

TEST(MiniHtmlLabel, InformationBoxMovesTheText) {
  QImage image(200, 60, QImage::Format_RGB32);
  QPainter painter(&image);
  CMiniHtmlImpl impl;
  impl.m_infoBox = true;
  impl.m_margins = 4 | (4u << 16);
  RECT rect{0, 0, 200, 60};
  const QFont font = PinnedFont();
  impl.Draw(&painter, &rect, u"note", 0, RGB(255, 255, 255), &font);
  QFont iconFont(QStringLiteral("Arial"));
  iconFont.setBold(true);
  iconFont.setPixelSize(GetDeviceCaps(&painter, LOGPIXELSY) * 80 / 720);
  painter.setFont(iconFont);
  SIZE letter{};
  GetTextExtentPoint32W(&painter, u"i", 1, &letter);
  EXPECT_EQ(rect.left, 4 + 4 + letter.cy + 1);
  EXPECT_EQ(rect.top, 4);
  painter.end();
  EXPECT_EQ(image.pixel(0, 30), qRgb(192, 192, 192));  // the frame
  EXPECT_EQ(image.pixel(100, 1), qRgb(255, 255, 255));  // the gradient's top
}

TEST(MiniHtmlLabel, WindowLaysOutOnlyWhenTheTextChanges) {
  CMiniHtmlCtrl label;
  label.setFont(PinnedFont());
  label.resize(200, 40);
  label.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
  label.SetWindowText(QStringLiteral("<b>one</b>"));
  const int layouts = label.LayoutCount();
  label.repaint();
  label.repaint();
  EXPECT_EQ(label.LayoutCount(), layouts);
  SendMessageW(&label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"two"));
  EXPECT_EQ(label.WindowText(), QStringLiteral("two"));
  EXPECT_EQ(label.LayoutCount(), layouts + 1);
  label.m_dirty = true;
  label.repaint();
  EXPECT_EQ(label.LayoutCount(), layouts + 2);
}

// In a layout the label takes the height its wrapped text needs, and follows
// a new text: a caption set later shows whole, not cut off or 0 pixels high.
TEST(MiniHtmlLabel, WindowInALayoutIsAsTallAsItsText) {
  QWidget box;
  auto* layout = new QVBoxLayout(&box);
  auto* label = new CMiniHtmlCtrl(&box);
  label->setFont(PinnedFont());
  label->m_margins = 4 | (4u << 16);
  layout->addWidget(label);
  layout->addStretch();
  box.resize(240, 400);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  EXPECT_EQ(label->height(), 0) << "no text, no height";
  const QFontMetrics metrics(PinnedFont());
  label->SetWindowText(QStringLiteral("<b>User accounts</b>"));
  QTest::qWait(0);
  EXPECT_GE(label->height(), metrics.height() + 8);
  EXPECT_LT(label->height(), 2 * metrics.height() + 8) << "a run that fits stays on one line";

  label->SetWindowText(
      QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma"));
  QTest::qWait(0);
  const QImage shot = label->grab().toImage();
  int lastInk = -1;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (qGray(shot.pixel(x, y)) < 100) lastInk = y;
  EXPECT_GE(label->height(), 3 * metrics.height()) << "several wrapped lines";
  ASSERT_GT(lastInk, 2 * metrics.height()) << "the last line is drawn inside the label";
  EXPECT_LE(label->height() - lastInk, metrics.height()) << "no empty space below the text";
}

}  // namespace
}  // namespace kestruneui
