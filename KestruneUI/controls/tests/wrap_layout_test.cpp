// A pane's button row that wraps: at every width each button keeps the width
// its text needs, lies inside the pane and covers neither another button nor
// the view above it.
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <vector>

#include "controls/WrapLayout.h"

namespace kestruneui {
namespace {

// The view gets the stretch and so takes the height that the button row leaves over. The buttons
// are children of the widget, which deletes them; the vector only keeps their order for the
// checks.
struct Pane {
  explicit Pane(Qt::Alignment alignment) {
    auto* layout = new QVBoxLayout(&widget);
    view = new QTreeWidget(&widget);
    layout->addWidget(view, 1);
    row = new CWrapLayout(alignment);
    for (const char* text : {"Check out...", "Return", "Add...", "Change...", "Delete"}) {
      buttons.push_back(new QPushButton(QString::fromLatin1(text), &widget));
      row->addWidget(buttons.back());
    }
    layout->addLayout(row);
  }
  void ShowAt(int width) {
    widget.resize(width, 300);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // Lets pending layout events run, so the geometry read afterwards belongs to the new width.
    QCoreApplication::processEvents();
  }
  QWidget widget;
  QTreeWidget* view = nullptr;
  CWrapLayout* row = nullptr;
  std::vector<QPushButton*> buttons;
};

TEST(WrapLayout, ButtonsKeepTheirTextWidthAtEveryPaneWidth) {
  struct Case {
    int width;
    Qt::Alignment alignment;
    bool oneRow;
  } cases[] = {{900, Qt::AlignLeft, true}, {900, Qt::AlignRight, true}, {260, Qt::AlignLeft, false},
               {260, Qt::AlignRight, false}, {150, Qt::AlignLeft, false}};
  for (const Case& c : cases) {
    Pane pane(c.alignment);
    pane.ShowAt(c.width);
    const QString where = QStringLiteral("width %1 align %2").arg(c.width).arg(int(c.alignment));
    // Collects the rectangles of the buttons already visited. Testing each new one against the
    // whole region finds an overlap with any earlier button, not just with its neighbour.
    QRegion taken;
    int lowest = 0;
    for (QPushButton* button : pane.buttons) {
      const QRect at = button->geometry();
      const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
      EXPECT_GE(at.width(), button->sizeHint().width()) << where.toStdString() << " " << button->text().toStdString();
      EXPECT_GT(at.width(), textWidth) << where.toStdString();
      EXPECT_TRUE(pane.widget.rect().contains(at)) << where.toStdString() << " " << button->text().toStdString();
      EXPECT_FALSE(taken.intersects(at)) << where.toStdString() << " " << button->text().toStdString();
      // In Qt a rectangle's bottom is its last pixel row, so being greater means that the button
      // starts below the view.
      EXPECT_GT(at.top(), pane.view->geometry().bottom()) << where.toStdString();
      taken += at;
      lowest = std::max(lowest, at.bottom());
    }
    // The first and last button share a top edge only if nothing wrapped between them.
    const bool oneRow = pane.buttons.front()->y() == pane.buttons.back()->y();
    EXPECT_EQ(oneRow, c.oneRow) << where.toStdString();
    // The pane is 300 high, so 299 is the last row a button may touch.
    EXPECT_LE(lowest, pane.widget.height() - 1) << where.toStdString();
    // At 900 wide, a right-aligned row must begin beyond 450, which a row starting at the left
    // edge would fail.
    if (c.alignment & Qt::AlignRight && c.oneRow) {
      EXPECT_GT(pane.buttons.front()->x(), c.width / 2) << "the row stands on the right edge";
    }
  }
}

}  // namespace
}  // namespace kestruneui
