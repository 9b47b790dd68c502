// The location band over the real tree controller on a SQLite library: its
// buttons follow the tree's selection, a click selects the button's node and
// a drop-down arrow opens the organise mode's picker, whose choice the tree
// then selects.
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>

#include "shell/LocationBand.h"
#include "shell/ToolbarKit.h"
#include "shell/TreeIconSet.h"
#include "store_scenarios.h"
#include "support.h"
#include "tree_support.h"

namespace treetest {
namespace {

class LocationPickers : public TreeOnSQLiteLibrary {
protected:
  void SetUp() override {
    // The band is published before the tree is made, so the tree tells it
    // of every selection.
    uictest::ResetOptions();
    frame.resize(700, 60);
    band = kestruneui::MakeLocationBand(&frame);
    band->setGeometry(0, 0, 700, 30);
    frame.show();
    TreeOnSQLiteLibrary::SetUp();
  }
  void TearDown() override {
    TreeOnSQLiteLibrary::TearDown();
    delete band;
  }

  int Selected() const {
    int* selection = nullptr;
    return SUCCEEDED(rig->controller()->GetSelection(1, &selection)) && selection ? *selection : -1;
  }
  std::vector<QToolButton*> Buttons() const {
    std::vector<QToolButton*> buttons;
    auto* toolbar = band->findChild<QToolBar*>();
    for (QAction* action : toolbar->actions())
      if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action))) buttons.push_back(button);
    return buttons;
  }
  std::vector<QString> Texts() const {
    std::vector<QString> texts;
    for (QToolButton* button : Buttons()) texts.push_back(button->text());
    return texts;
  }
  QToolButton* ButtonNamed(const QString& text) const {
    for (QToolButton* button : Buttons())
      if (button->text() == text) return button;
    return nullptr;
  }
  // Presses the button's arrow and lets `act` work in the picker once it has
  // slid open; false when no picker opened.
  bool DropDown(QToolButton* button, const std::function<void(QListWidget*)>& act) {
    bool opened = false;
    QTimer::singleShot(0, [&] {
      QWidget* popup = QApplication::activePopupWidget();
      if (!popup) return;
      auto* list = popup->findChild<QListWidget*>();
      ASSERT_NE(list, nullptr);
      const int full = 15 * QFontMetrics(QApplication::font()).height();
      ASSERT_TRUE(QTest::qWaitFor([&] { return popup->height() == full; })) << popup->height() << " != " << full;
      opened = true;
      act(list);
    });
    // The press drops down; the button is gone once the band has followed the tree.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(button->width() - 2, button->height() / 2));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return opened;
  }
  static bool HasArrow(QToolButton* button) { return static_cast<kestruneui::CToolbarButton*>(button)->ArrowWidth() > 0; }
  static int RowOf(QListWidget* list, const QString& text) {
    for (int row = 0; row < list->count(); ++row)
      if (list->item(row)->text() == text) return row;
    return -1;
  }
  static void ClickRow(QListWidget* list, int row) {
    ASSERT_GE(row, 0);
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }

  Recorder frame{nullptr, -4};
  QWidget* band = nullptr;
};

TEST_F(LocationPickers, CategoryArrowsOpenTheCategoryPickerAndClicksSelect) {
  const int alpha = Make(0, "Alpha");
  const int deep = Make(alpha, "Deep");
  const int zulu = Make(0, "zulu");
  rig->Send(UWM_TREE_SELECTNODE, static_cast<WPARAM>(deep));
  ASSERT_EQ(Selected(), deep);
  std::vector<QString> texts = Texts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts.back(), QStringLiteral("Deep"));
  EXPECT_EQ(texts[texts.size() - 2], QStringLiteral("Alpha"));
  EXPECT_FALSE(HasArrow(Buttons().back())) << "the selected node has no children";
  EXPECT_TRUE(HasArrow(ButtonNamed(QStringLiteral("Alpha"))));

  // The arrow of "Alpha" opens the category picker on Alpha; Escape leaves
  // everything as it was.
  EXPECT_TRUE(DropDown(ButtonNamed(QStringLiteral("Alpha")), [&](QListWidget* list) {
    EXPECT_EQ(list->currentRow(), RowOf(list, QStringLiteral("Alpha")));
    EXPECT_EQ(RowOf(list, QStringLiteral("Unfiled")), 0) << "the full list, fixed nodes first";
    QTest::keyClick(list, Qt::Key_Escape);
  }));
  EXPECT_EQ(Selected(), deep);
  EXPECT_EQ(Texts(), texts);

  // Choosing zulu selects it in the tree, and the band follows the tree.
  deliveries.clear();
  EXPECT_TRUE(DropDown(ButtonNamed(QStringLiteral("Alpha")),
                       [&](QListWidget* list) { ClickRow(list, RowOf(list, QStringLiteral("zulu"))); }));
  EXPECT_EQ(Selected(), zulu);
  texts = Texts();
  EXPECT_EQ(texts.back(), QStringLiteral("zulu"));
  EXPECT_EQ(ButtonNamed(QStringLiteral("Alpha")), nullptr);
  EXPECT_NE(std::ranges::find(deliveries, Delivery{-4, WM_FRAME_UPDATENAVBUTTONS, 0}), deliveries.end());

  // A click on a path button selects its node.
  rig->Send(UWM_TREE_SELECTNODE, static_cast<WPARAM>(deep));
  QTest::mouseClick(ButtonNamed(QStringLiteral("Alpha")), Qt::LeftButton, {}, QPoint(4, 4));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Selected(), alpha);
  EXPECT_EQ(Texts().back(), QStringLiteral("Alpha"));
}

TEST_F(LocationPickers, StatusArrowsOpenTheFlagPickerOnTheSelectedNode) {
  for (int status : {1, 2}) uictest::AddItem(writer, {uictest::I(KFIELD_STATUS, status)});
  uictest::IntOption(InfoIntOption::OrganizeMode) = 1;
  rig->Send(UWM_TREE_RELOAD);
  // Two status nodes below a group, as the status tree shows them.
  std::vector<QTreeWidgetItem*> leaves;
  for (QTreeWidgetItemIterator it(rig->view()); *it; ++it)
    if ((*it)->parent() && (*it)->data(0, kestruneui::kNodeIdRole).toInt() != NODE_PLACEHOLDER) leaves.push_back(*it);
  ASSERT_GE(leaves.size(), 2u);
  const int first = leaves[0]->data(0, kestruneui::kNodeIdRole).toInt();
  const int second = leaves[1]->data(0, kestruneui::kNodeIdRole).toInt();
  rig->Send(UWM_TREE_SELECTNODE, static_cast<WPARAM>(static_cast<unsigned>(first)));
  ASSERT_EQ(Selected(), first);
  ASSERT_GE(Buttons().size(), 2u);

  // Whatever button's arrow is pressed, the picker opens on the selection.
  QToolButton* arrowed = nullptr;
  for (QToolButton* button : Buttons())
    if (HasArrow(button)) {
      arrowed = button;
      break;
    }
  ASSERT_NE(arrowed, nullptr);
  EXPECT_TRUE(DropDown(arrowed, [&](QListWidget* list) {
    EXPECT_EQ(list->currentRow(), RowOf(list, leaves[0]->text(0)));
    ClickRow(list, RowOf(list, leaves[1]->text(0)));
  }));
  EXPECT_EQ(Selected(), second);
  EXPECT_EQ(Texts().back(), leaves[1]->text(0));
}

}  // namespace
}  // namespace treetest
