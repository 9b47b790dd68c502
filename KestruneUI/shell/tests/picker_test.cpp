// The pickers: where the popup opens, what the category and flag pickers
// list over the real tree controller on a SQLite library, and choosing in
// the open popup with the keyboard and the mouse.
#include <QApplication>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "shell/Pickers.h"
#include "shell/TreeIconSet.h"
#include "platform/text.h"
#include "support.h"
#include "tree_support.h"

namespace treetest {
namespace {

using kestruneui::CCtlCategoryPicker;
using kestruneui::CCtlFlagPicker;
using kestruneui::CPopupListBox;
using kestruneui::kNodeIdRole;
using kestruneui::PickerEntry;
using kestruneui::PickerGeometry;

TEST(PickerPlacement, HeldInsideTheWorkArea) {
  const int t = 10;
  const QRect work(100, 50, 1000, 700);  // right edge 1100, bottom 750
  struct Case {
    QPoint at;
    QPoint expected;
  };
  const Case cases[] = {
      {{300, 200}, {300, 200}},                // room on every side
      {{20, 10}, {100, 50}},                   // left of and above the work area
      {{1100 - 210, 200}, {1100 - 210, 200}},  // just room on the right
      {{1100 - 209, 200}, {1100 - 209 - 210, 200}},  // too near the right edge: 21t further left
      {{300, 750 - 160}, {300, 750 - 160}},          // just room below
      {{300, 740}, {300, 750 - 160}},                // near the bottom: t stays free below
      {{1090, 745}, {1090 - 210, 750 - 160}},        // the corner
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PickerGeometry(c.at, work, t), QRect(c.expected, QSize(200, 150))) << c.at.x() << "," << c.at.y();
  }
}

TEST(PickerPlacement, OffEveryScreenTakesTheOwnersScreen) {
  QWidget owner;
  const QPoint nowhere(-50000, -50000);
  ASSERT_EQ(QGuiApplication::screenAt(nowhere), nullptr);
  EXPECT_EQ(kestruneui::PickerWorkArea(nowhere, &owner), owner.screen()->availableGeometry());
  QScreen* screen = QGuiApplication::primaryScreen();
  EXPECT_EQ(kestruneui::PickerWorkArea(screen->geometry().center(), nullptr), screen->availableGeometry());
}

class Pickers : public TreeOnSQLiteLibrary {
protected:
  // Opens the popup under the tree and lets `act` work on it once it has
  // slid open; answers what the picker answers.
  int Track(CPopupListBox& picker, int currentId, const std::function<void(QWidget*, QListWidget*)>& act) {
    bool acted = false;
    QTimer::singleShot(0, [&] {
      QWidget* popup = QApplication::activePopupWidget();
      ASSERT_NE(popup, nullptr);
      auto* list = popup->findChild<QListWidget*>();
      ASSERT_NE(list, nullptr);
      const int full = 15 * QFontMetrics(QApplication::font()).height();
      ASSERT_TRUE(QTest::qWaitFor([&] { return popup->height() == full; })) << popup->height() << " != " << full;
      acted = true;
      act(popup, list);
    });
    const int answer = picker.TrackPopup(rig->view(), rig->view()->mapToGlobal(QPoint(10, 10)), currentId);
    EXPECT_TRUE(acted);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    return answer;
  }
  // The mouse moves over the row, no button down.
  static void MoveMouse(QListWidget* list, int row) {
    const QPoint at = RowCentre(list, row);
    QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
  }
  static QPoint RowCentre(QListWidget* list, int row) { return list->visualItemRect(list->item(row)).center(); }
  // Node ids and depths of the tree's rows from the item on, spacers left out.
  static std::vector<std::pair<int, int>> TreeOrder(QTreeWidgetItemIterator it) {
    std::vector<std::pair<int, int>> order;
    for (; *it; ++it) {
      int depth = 0;
      for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent()) ++depth;
      const int id = (*it)->data(0, kNodeIdRole).toInt();
      if (id != NODE_PLACEHOLDER) order.emplace_back(id, depth);
    }
    return order;
  }
  static std::vector<std::pair<int, int>> PickerOrder(const CPopupListBox& picker, std::size_t from = 0) {
    std::vector<std::pair<int, int>> order;
    for (std::size_t i = from; i < picker.Entries().size(); ++i)
      order.emplace_back(picker.Entries()[i].id, picker.Entries()[i].level);
    return order;
  }
  static std::vector<int> Ids(const CPopupListBox& picker) {
    std::vector<int> ids;
    for (const PickerEntry& entry : picker.Entries()) ids.push_back(entry.id);
    return ids;
  }
};

TEST_F(Pickers, CategoryPickerListsFixedNodesThenCategoriesInTreeOrder) {
  const int zulu = Make(0, "zulu");
  const int alpha = Make(0, "Alpha");
  const int deep = Make(alpha, "Deep");
  const int deeper = Make(deep, "deeper");

  CCtlCategoryPicker picker(0);
  const std::vector<PickerEntry>& entries = picker.Entries();
  ASSERT_GT(entries.size(), 7u);
  const int fixed[] = {NODE_UNFILED, NODE_WITHSTATUS, NODE_FAVORITES, NODE_PAGE_A, NODE_PAGE_B, NODE_HOLDING};
  for (int part = 1; part <= 6; ++part) {
    const PickerEntry& entry = entries[static_cast<std::size_t>(part - 1)];
    EXPECT_EQ(entry.id, fixed[part - 1]);
    EXPECT_EQ(entry.image, part);
    EXPECT_EQ(entry.level, 0);
  }
  EXPECT_EQ(entries[0].text, QStringLiteral("Unfiled"));
  EXPECT_EQ(entries[5].text, QStringLiteral("Shopping list"));

  // The categories as the library tree shows them once built afresh (its
  // last branch), depth first.
  rig->Send(UWM_TREE_RELOAD);
  const std::vector<std::pair<int, int>> pickerOrder = PickerOrder(picker, 6);
  EXPECT_EQ(pickerOrder, TreeOrder(QTreeWidgetItemIterator(rig->Item(0))));
  EXPECT_EQ(pickerOrder.front(), std::make_pair(0, 0));
  EXPECT_EQ(picker.GetItemTextById(deeper), QStringLiteral("deeper"));
  EXPECT_EQ(entries[static_cast<std::size_t>(picker.FindIndexById(deeper))].level, 3);
  EXPECT_LT(picker.FindIndexById(alpha), picker.FindIndexById(deep));
  EXPECT_LT(picker.FindIndexById(deeper), picker.FindIndexById(zulu));
  EXPECT_EQ(picker.GetItemTextById(4242), QStringLiteral("N/A"));
  EXPECT_EQ(picker.FindIndexById(4242), 0);

  CCtlCategoryPicker shortPicker(1);
  std::vector<int> ids = Ids(shortPicker);
  ASSERT_GT(ids.size(), 2u);
  EXPECT_EQ(ids[0], NODE_UNFILED);
  EXPECT_EQ(ids[1], NODE_HOLDING);
  EXPECT_EQ(ids.size(), entries.size() - 4);
}

TEST_F(Pickers, FlagPickerFollowsTheStatusTreeOnlyInStatusMode) {
  CCtlFlagPicker picker;
  EXPECT_EQ(Track(picker, 77, [](QWidget*, QListWidget* list) {
              EXPECT_EQ(list->count(), 0) << "outside the status mode the list is empty";
              QTest::keyClick(list, Qt::Key_Return);
            }),
            77)
      << "an empty list answers the current id";

  uictest::IntOption(InfoIntOption::OrganizeMode) = 1;
  rig->Send(UWM_TREE_RELOAD);
  const int chosen = Track(picker, NODE_STATUS_ROOT, [](QWidget*, QListWidget* list) {
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
  });
  const std::vector<std::pair<int, int>> treeOrder = TreeOrder(QTreeWidgetItemIterator(rig->view()));
  ASSERT_GT(treeOrder.size(), 3u);
  EXPECT_EQ(PickerOrder(picker), treeOrder);
  EXPECT_EQ(chosen, picker.Entries()[1].id);
}

TEST_F(Pickers, ChoosingAndAbandoning) {
  const int a = Make(0, "A");
  CCtlCategoryPicker picker(0);
  const int aRow = picker.FindIndexById(a);

  // Escape answers the current id however far the selection moved.
  EXPECT_EQ(Track(picker, a,
                  [&](QWidget*, QListWidget* list) {
                    EXPECT_EQ(list->currentRow(), aRow);
                    QTest::keyClick(list, Qt::Key_Up);
                    MoveMouse(list, 2);
                    EXPECT_EQ(list->currentRow(), 2) << "the selection follows the mouse";
                    QTest::keyClick(list, Qt::Key_Escape);
                  }),
            a);
  // An id no entry has starts on the first entry; Enter chooses it.
  EXPECT_EQ(Track(picker, 4242,
                  [](QWidget*, QListWidget* list) {
                    EXPECT_EQ(list->currentRow(), 0);
                    QTest::keyClick(list, Qt::Key_Return);
                  }),
            NODE_UNFILED);
  // A click on an entry chooses it.
  EXPECT_EQ(Track(picker, a, [](QWidget*, QListWidget* list) { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCentre(list, 5)); }),
            NODE_HOLDING);
  // A press outside the popup abandons.
  EXPECT_EQ(Track(picker, a,
                  [](QWidget* popup, QListWidget* list) {
                    QTest::keyClick(list, Qt::Key_Down);
                    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-20, -20));
                  }),
            a);
}

TEST_F(Pickers, DeeperEntriesAreDrawnFurtherRight) {
  const int a = Make(0, "A");
  const int c = Make(Make(a, "B"), "C");
  CCtlCategoryPicker picker(0);
  Track(picker, 0, [&](QWidget*, QListWidget* list) {
    // Compare where the first non-background pixel of each row lies.
    const auto firstInk = [&](int row) {
      list->setCurrentRow(-1);
      const QRect rect = list->visualItemRect(list->item(row));
      const QImage image = list->viewport()->grab(rect).toImage();
      const QRgb background = image.pixel(image.width() - 1, 0);
      for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
          if (image.pixel(x, y) != background) return x;
      return -1;
    };
    const int top = firstInk(picker.FindIndexById(a));
    ASSERT_GE(top, 0);
    EXPECT_EQ(firstInk(picker.FindIndexById(c)) - top, 2 * kestruneui::kTreeIconSize);
    QTest::keyClick(list, Qt::Key_Escape);
  });
}

}  // namespace
}  // namespace treetest
