/*
 * Checks that number texts take the grouping and decimal marks of the default locale, and that a
 * two-line list draws its parts in the expected colours. The drawing test shows a real list, grabs
 * its viewport into an image and looks for exact palette colours in halves of an entry's
 * rectangle. Both tests change application-wide state, the default locale and the font, and put it
 * back when done.
 */
#include <QApplication>
#include <QLocale>
#include <QPainter>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "controls/IconListBox.h"

namespace kestruneui {
namespace {

// The default locale is global to the process, so each case sets it for its own scope. The
// destructor returns to the C locale, not to whichever locale was set before.
struct LocaleScope {
  explicit LocaleScope(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
  ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

TEST(FormatLocaleNumber, UsesTheLocaleAndKeepsTheFractionDigits) {
  struct Case { const char* locale; std::u16string value; std::u16string formatted; };
  const Case cases[] = {
      {"en_US", u"1000", u"1,000"},       {"en_US", u"1234.5", u"1,234.5"},   {"en_US", u"-1234567.25", u"-1,234,567.25"},
      {"en_US", u"12px", u"12px"},        {"en_US", u"", u""},                {"de_DE", u"1234.5", u"1.234,5"},
      {"de_DE", u"1000", u"1.000"},       {"de_DE", u"0.125", u"0,125"},      {"de_DE", u"1,5", u"1,5"},
  };
  for (const Case& c : cases) {
    LocaleScope locale(c.locale);
    std::u16string out;
    EXPECT_EQ(FormatLocaleNumber(out, c.value), c.formatted) << c.locale;
  }
}

TEST(IconListBox, TitlesAndDescriptionsInTheirColours) {
  CIconListBoxCtrl list;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  QApplication::setFont(font);
  list.resize(240, 120);
  list.SetItemHeight(40);
  QPixmap red(32, 32);
  red.fill(Qt::red);
  list.AddEntry(QStringLiteral("HTML\nPages with pictures"), QIcon(red));
  list.AddEntry(QStringLiteral("Plain text only"));
  list.setCurrentRow(0);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  EXPECT_EQ(list.visualItemRect(list.item(1)).height(), 40);

  // Ink colours in the title half and the description half of an entry.
  auto colours = [&](int row, bool lower) {
    const QImage image = list.viewport()->grab().toImage();
    const QRect r = list.visualItemRect(list.item(row));
    std::vector<QColor> found;
    // With a 40-pixel entry at top 0, the bottom is 39 and the centre 19, so the title half scans
    // rows 0 to 18 and the description half rows 20 to 38. Starting 36 pixels in keeps the red
    // icon out of the result.
    for (int y = lower ? r.center().y() + 1 : r.top(); y < (lower ? r.bottom() : r.center().y()); ++y)
      for (int x = r.left() + 36; x < r.right(); ++x) found.push_back(image.pixelColor(x, y));
    return found;
  };
  auto has = [](const std::vector<QColor>& found, QColor colour) {
    return std::any_of(found.begin(), found.end(), [&](const QColor& c) { return c == colour; });
  };
  const QPalette palette = list.palette();
  EXPECT_TRUE(has(colours(1, false), palette.color(QPalette::Text)));    // bold title
  EXPECT_FALSE(has(colours(1, true), QColor(128, 128, 128)));          // no description
  EXPECT_TRUE(has(colours(0, true), palette.color(QPalette::HighlightedText)));
  const QImage icons = list.viewport()->grab().toImage();
  const QRect first = list.visualItemRect(list.item(0));
  EXPECT_EQ(icons.pixelColor(first.left() + 5, first.top() + 5), QColor(Qt::red));

  list.setEnabled(false);  // every title grey, the selected one too
  EXPECT_TRUE(has(colours(0, false), QColor(128, 128, 128)));
  EXPECT_FALSE(has(colours(0, false), palette.color(QPalette::HighlightedText)));
  QApplication::setFont(QFont());
}

}  // namespace
}  // namespace kestruneui
