/*
 * Drives the grid through keys, clicks and direct calls, and checks selection, editing, type
 * conversion, deletion, the context menu and the cutting of cell text. A fixture builds a grid of
 * five columns in a shown window; its listener logs the callbacks and can refuse a selection
 * change or the end of an edit, while a beep hook notes failed conversions. Cell values pass as
 * VARIANTs converted to the column type, so tests compare vt as well as the value. Editing acts on
 * the selected row, which is why tests select a row before they reach for a column's editor.
 */
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QPainter>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/GridCtrl.h"
#include "controls/OptionalDateEdit.h"
#include "platform/atlthrow.h"
#include "platform/diag.h"
#include "platform/ui/beep.h"
#include "platform/ui/commands.h"
#include "platform/ui/modal.h"

namespace kestruneui {
namespace {

// Writes every call down as "name:argument".
struct RecordingListener : CGridCtrl::CListener {
  // The comma operator logs first and then answers with the flag, so a refused change still
  // appears in calls.
  bool OnRowChanging(UINT, int row) override { return Log("changing", row), allowChange; }
  void OnRowChanged(UINT, int row) override { Log("changed", row); }
  void OnEditStarted(UINT, int row) override { Log("started", row); }
  bool OnRowDeleting(UINT, int row) override { return Log("deleting", row), true; }
  void OnRowAdded(UINT, int row) override { Log("added", row); }
  // The listener has to release the value it is handed, so the text is copied out before
  // VariantClear frees it.
  void OnCellChanged(UINT, const char16_t* column, VARIANT* value) override {
    cellChanges.emplace_back(column, value->vt == VT_BSTR ? std::u16string(value->bstrVal, SysStringLen(value->bstrVal)) : u"<other>");
    VariantClear(value);
  }
  void OnEditStarting(UINT, int row) override { Log("starting", row); }
  bool OnEditEnding(UINT) override { return Log("ending", 0), allowEnd; }
  void Log(const char* what, int value) { calls.push_back(std::string(what) + ":" + std::to_string(value)); }
  std::vector<std::string> calls;
  std::vector<std::pair<std::u16string, std::u16string>> cellChanges;
  bool allowChange = true;
  bool allowEnd = true;
};

// The caller owns the allocated string and must call VariantClear; the result of Int holds no
// memory and needs none.
VARIANT Text(const char16_t* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
  return v;
}
VARIANT Int(int value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

struct GridTest : ::testing::Test {
  void SetUp() override {
    // The fixed locale makes the expected number texts independent of the machine. TearDown sets
    // the C locale for the tests that follow.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    previousBeep = plat::SetBeepHook([this](UINT type) { beeps.push_back(type); });
    window.resize(500, 300);
    grid = new CGridCtrl(&window, 77);
    grid->setGeometry(0, 0, 500, 300);
    grid->Grid().m_listener = &listener;
    grid->AddColumn(u"name", u"Name", 120, 1, VT_BSTR);
    grid->AddColumn(u"price", u"Price", 80, 1, VT_R8, 2);
    CGridCtrl::CColumn* kind = grid->AddColumn(u"kind", u"Kind", 80, 2, VT_I4);
    for (int i : {1, 2}) {
      VARIANT value = Int(i), text = Text(i == 1 ? u"Book" : u"Film");
      kind->AddChoice(value, text);
      VariantClear(&text);
    }
    CGridCtrl::CColumn* place = grid->AddColumn(u"place", u"Place", 100, 3, VT_BSTR);
    for (const char16_t* name : {u"Shelf A", u"Shelf B", u"Attic"}) {
      VARIANT value = Text(name);
      place->AddChoice(value, value);
      VariantClear(&value);
    }
    grid->AddColumn(u"since", u"Since", 100, 4, VT_DATE);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    plat::SetBeepHook(previousBeep);
    QLocale::setDefault(QLocale::c());
  }
  // Rows are named from "Item 0" upwards and have just their first column set, so the other cells
  // start without a value.
  void Fill(int rows) {
    for (int r = 0; r < rows; ++r) {
      const int row = grid->AddRow();
      VARIANT name = Text(QStringLiteral("Item %1").arg(r).toStdU16String().c_str());
      grid->SetItem(row, 0, name);
      VariantClear(&name);
    }
  }
  std::u16string NameOf(int row) {
    plat::VariantHolder v;
    grid->GetItem(&v, row, 0);
    return v.vt == VT_BSTR ? std::u16string(v.bstrVal) : u"<null>";
  }
  // The point lies 4 pixels into the row and assumes an unscrolled grid. A row number past the end
  // is allowed and gives a point below the last row.
  QPoint RowPoint(int row) { return QPoint(60, row * grid->Grid().RowHeight() + 4); }

  RecordingListener listener;  // outlives the grid's window
  QWidget window;
  CGridCtrl* grid = nullptr;
  std::vector<UINT> beeps;
  plat::BeepHook previousBeep;
};

TEST_F(GridTest, KeysOnEmptyAndFilledGrids) {
  struct Case {
    int rows;
    DWORD flags;
    bool refuse;
    std::vector<Qt::Key> keys;
    int selected;
    int rowCount;
    std::vector<std::string> calls;
  };
  // The expected calls show where a key does nothing. In the End, Down, Home, Up case, End selects
  // row 4, Down has no row below it, Home selects row 0 and Up has none above it, which leaves two
  // changes. When the listener refuses, "changing" appears without "changed" and the selection
  // stays at -1.
  const Case cases[] = {
      {0, 0, false, {Qt::Key_Home, Qt::Key_End, Qt::Key_Down, Qt::Key_PageDown}, -1, 0, {}},
      {0, 0, false, {Qt::Key_Up}, -1, 0, {"changing:-1", "changed:-1"}},
      {5, 0, false, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, 0, 5,
       {"changing:0", "changed:0", "changing:1", "changed:1", "changing:0", "changed:0"}},
      {5, 0, false, {Qt::Key_End, Qt::Key_Down, Qt::Key_Home, Qt::Key_Up}, 0, 5,
       {"changing:4", "changed:4", "changing:0", "changed:0"}},
      {5, 0, true, {Qt::Key_Down, Qt::Key_End}, -1, 5, {"changing:0", "changing:4"}},
      {5, 0, false, {Qt::Key_Insert, Qt::Key_Delete}, -1, 5, {}},
      {5, GRID_EDITROWS, false, {Qt::Key_Insert}, 5, 6,
       {"added:5", "changing:5", "changed:5", "starting:5", "started:5"}},
      {5, GRID_EDITROWS, false, {Qt::Key_Down, Qt::Key_Delete}, -1, 4,
       {"changing:0", "changed:0", "deleting:0", "changing:-1", "changed:-1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rows " << c.rows << " flags " << c.flags << " refuse " << c.refuse);
    while (grid->Grid().m_rows.size() > 0) grid->Grid().m_rows.pop_back();
    // The selection is set directly, so the listener is not asked and cannot refuse the reset. The
    // calls are cleared after Fill so that the "added" entries of the set-up do not count.
    grid->Grid().m_selected = -1;
    Fill(c.rows);
    grid->Grid().m_flags = GRID_HORZLINES | c.flags;
    listener.calls.clear();
    listener.allowChange = !c.refuse;
    for (Qt::Key key : c.keys) QTest::keyClick(&grid->Grid(), key);
    // Insert leaves the new row in edit mode, which would spill into the next case. EndEdit(true)
    // closes the editors without asking the listener, so the expected calls hold no "ending", and
    // the added row remains: 6 rows with row 5 selected.
    if (grid->Grid().m_editing) grid->Grid().EndEdit(true);
    EXPECT_EQ(grid->Grid().m_selected, c.selected);
    EXPECT_EQ(static_cast<int>(grid->Grid().m_rows.size()), c.rowCount);
    EXPECT_EQ(listener.calls, c.calls);
  }
}

TEST_F(GridTest, ClicksSelectAndDoubleClicksEdit) {
  Fill(3);
  QWidget* viewport = grid->Grid().viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, RowPoint(2));
  EXPECT_EQ(grid->Grid().m_selected, 2);
  listener.calls.clear();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, RowPoint(2));  // the selected row: nothing
  EXPECT_TRUE(listener.calls.empty());
  QTest::mouseClick(viewport, Qt::LeftButton, {}, RowPoint(6));  // below the last row
  EXPECT_EQ(grid->Grid().m_selected, -1);
  listener.calls.clear();
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, RowPoint(6));
  EXPECT_EQ(std::count(listener.calls.begin(), listener.calls.end(), "starting:-1"), 0);
  EXPECT_FALSE(grid->Grid().m_editing);

  // A double click on the price cell of row 1 focuses the price editor.
  const QPoint price(grid->Grid().ColumnLeft(1) + 10, grid->Grid().RowHeight() + 4);
  // The press and release come first, as in a real double click, and select row 1 before the
  // double click opens its editors.
  QTest::mousePress(viewport, Qt::LeftButton, {}, price);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, price);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, price);
  ASSERT_TRUE(grid->Grid().m_editing);
  EXPECT_TRUE(grid->Grid().m_columns[1]->cell->Editor()->hasFocus());
  EXPECT_TRUE(grid->Grid().m_columns[0]->cell->Editor()->isVisible());
}

TEST_F(GridTest, ColumnDragStopsAtTwentyPixelsAndKeepsTheScroll) {
  Fill(40);
  grid->Grid().verticalScrollBar()->setValue(60);
  const int edge = grid->Grid().ColumnLeft(0) + grid->Grid().m_columns[0]->width;
  const int y = grid->Grid().RowHeight() / 2;
  // The events go to the outer control, which keeps the dragged column in m_resizeColumn. Pulling
  // the right edge of column 0 to x = 5 would leave it about 5 wide, so the lower limit of 20
  // applies; -1 afterwards means that no drag is under way.
  QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(edge, y));
  QTest::mouseMove(grid, QPoint(5, y));
  QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(5, y));
  EXPECT_EQ(grid->Grid().m_columns[0]->width, 20);
  EXPECT_EQ(grid->Grid().verticalScrollBar()->value(), 60);
  EXPECT_EQ(grid->m_resizeColumn, -1);
}

TEST_F(GridTest, SetAndGetConvertToTheColumnType) {
  Fill(1);
  VARIANT empty;
  VariantInit(&empty);
  grid->SetItem(0, 0, empty);
  plat::VariantHolder out;
  grid->GetItem(&out, 0, 0);
  EXPECT_EQ(out.vt, VT_NULL);

  VARIANT number = Text(u"12.5");
  grid->SetItem(0, 1, number);
  VariantClear(&number);
  grid->GetItem(&out, 0, 1);
  EXPECT_EQ(out.vt, VT_R8);
  EXPECT_DOUBLE_EQ(out.dblVal, 12.5);
  EXPECT_TRUE(beeps.empty());

  VARIANT letters = Text(u"abc");
  grid->SetItem(0, 1, letters);  // the column's current value (empty) stands in
  VariantClear(&letters);
  EXPECT_EQ(beeps, (std::vector<UINT>{MB_ICONWARNING}));
  // The failed conversion does not keep the earlier 12.5: the cell now holds VT_EMPTY, unlike the
  // VT_NULL that storing an empty value gave above.
  grid->GetItem(&out, 0, 1);
  EXPECT_EQ(out.vt, VT_EMPTY);

  // Row 1 is the first index past the end of this grid of one row; a negative row is refused in
  // the same way.
  EXPECT_THROW(grid->GetItem(&out, 1, 0), plat::HResultError);
  try {
    grid->SetItem(-1, 0, empty);
    FAIL();
  } catch (const plat::HResultError& e) {
    EXPECT_EQ(e.code(), E_INVALIDARG);
  }
  grid->GetRowData(&out, 0);
  EXPECT_EQ(out.vt, VT_INT);

  // Display texts: two decimals in the user's format, unknown choices in brackets.
  VARIANT price;
  VariantInit(&price);
  price.vt = VT_R8;
  price.dblVal = 1234.5;
  // FormatValue hands over a string that the caller must free. The price column was added with 2
  // decimals, so 1234.5 becomes 1,234.50; the kind column knows just the choices 1 and 2, so 3 is
  // shown as a bare number in brackets.
  BSTR shown = grid->Grid().m_columns[1]->cell->FormatValue(price);
  EXPECT_EQ(std::u16string(shown), u"1,234.50");
  SysFreeString(shown);
  VARIANT unknown = Int(3);
  shown = grid->Grid().m_columns[2]->cell->FormatValue(unknown);
  EXPECT_EQ(std::u16string(shown), u"[3]");
  SysFreeString(shown);
}

TEST_F(GridTest, EditCycleCommitsCancelsAndReports) {
  Fill(2);
  grid->Grid().SelectRow(0);
  QTest::keyClick(&grid->Grid(), Qt::Key_Return);
  ASSERT_TRUE(grid->Grid().m_editing);
  auto* name = static_cast<QLineEdit*>(grid->Grid().m_columns[0]->cell->Editor());
  EXPECT_EQ(name->text(), QStringLiteral("Item 0"));
  QTest::keyClicks(name, QStringLiteral("Atlas"));
  QTest::keyClick(name, Qt::Key_Escape);  // cancel: the row keeps its value
  EXPECT_FALSE(grid->Grid().m_editing);
  EXPECT_EQ(NameOf(0), u"Item 0");
  EXPECT_FALSE(grid->Grid().m_rows[0]->modified);

  grid->Grid().BeginEdit(-1, -1);
  name->clear();
  auto* price = static_cast<QLineEdit*>(grid->Grid().m_columns[1]->cell->Editor());
  // The change is reported as soon as the focus leaves the editor, before anything is committed to
  // the row.
  price->setFocus();  // leaving the emptied name reports it
  ASSERT_FALSE(listener.cellChanges.empty());
  EXPECT_EQ(listener.cellChanges.back(), (std::pair<std::u16string, std::u16string>{u"name", u""}));
  QTest::keyClicks(price, QStringLiteral("xyz"));
  // The commit treats each cell by itself: the emptied name is stored as null, while "xyz" cannot
  // become a number, so the price beeps and keeps its loaded value. The row still counts as
  // modified and the edit ends.
  QTest::keyClick(price, Qt::Key_Return);  // commit
  EXPECT_FALSE(grid->Grid().m_editing);
  EXPECT_EQ(NameOf(0), u"<null>");
  EXPECT_TRUE(grid->Grid().m_rows[0]->modified);
  EXPECT_FALSE(beeps.empty());  // letters in the number column
  plat::VariantHolder kept;
  grid->GetItem(&kept, 0, 1);
  EXPECT_EQ(kept.vt, VT_EMPTY);  // the value that was loaded

  // A listener that refuses to end keeps the editors open.
  grid->Grid().BeginEdit(-1, -1);
  listener.allowEnd = false;
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_TRUE(grid->Grid().m_editing);
  listener.allowEnd = true;
  EXPECT_TRUE(grid->Grid().EndEdit(true));
}

TEST_F(GridTest, ListsLeaveOpenKeysToTheListAndCompleteAfterItemZero) {
  Fill(1);
  grid->Grid().SelectRow(0);
  grid->Grid().BeginEdit(-1, 2);
  auto* kind = static_cast<QComboBox*>(grid->Grid().m_columns[2]->cell->Editor());
  EXPECT_EQ(kind->currentIndex(), -1);  // no value: nothing selected
  kind->showPopup();
  ASSERT_TRUE(QTest::qWaitFor([&] { return kind->view()->isVisible(); }));
  // The keys are sent to the open list. Return must choose the item there and close the list
  // without also committing the row, so the grid is still editing afterwards.
  QTest::keyClick(kind->view(), Qt::Key_Down);
  QTest::keyClick(kind->view(), Qt::Key_Return);  // chooses in the list
  ASSERT_TRUE(QTest::qWaitFor([&] { return !kind->view()->isVisible(); }));
  EXPECT_TRUE(grid->Grid().m_editing);

  auto* place = static_cast<QComboBox*>(grid->Grid().m_columns[3]->cell->Editor());
  place->lineEdit()->setFocus();
  QTest::keyClicks(place->lineEdit(), QStringLiteral("sh"));
  // Both "Shelf A" (item 0) and "Shelf B" match "sh", and the search begins after item 0, so B is
  // found. The typed letters keep their case and the completed rest is selected, so that further
  // typing replaces it.
  EXPECT_EQ(place->lineEdit()->text(), QStringLiteral("shelf B"));
  EXPECT_EQ(place->lineEdit()->selectedText(), QStringLiteral("elf B"));
  QTest::keyClick(place->lineEdit(), Qt::Key_Return);
  EXPECT_FALSE(grid->Grid().m_editing);
  plat::VariantHolder value;
  grid->GetItem(&value, 0, 3);
  ASSERT_EQ(value.vt, VT_BSTR);
  // The commit stores the value of the matching choice, with its capital S, not the text as typed.
  EXPECT_EQ(std::u16string(value.bstrVal), u"Shelf B");
  grid->GetItem(&value, 0, 2);
  ASSERT_EQ(value.vt, VT_I4);
  ASSERT_GE(kind->currentIndex(), 0);
  // The choices 1 and 2 were added in that order, so index 0 stands for 1 and index 1 for 2.
  // Comparing with the index leaves open which item the Down key reached.
  EXPECT_EQ(value.lVal, kind->currentIndex() + 1);  // the item chosen in the list
}

TEST_F(GridTest, DatePickerWithoutADateCommitsNull) {
  Fill(1);
  VARIANT date;
  VariantInit(&date);
  date.vt = VT_DATE;
  // The fraction of a VT_DATE is the time of day: .75 is 18:00, and the commit below drops it.
  date.date = 45293.75;
  grid->SetItem(0, 4, date);
  grid->Grid().SelectRow(0);
  grid->Grid().BeginEdit(-1, 4);
  auto* picker = static_cast<OptionalDateEdit*>(grid->Grid().m_columns[4]->cell->Editor());
  EXPECT_FALSE(picker->IsNone());
  EXPECT_TRUE(grid->Grid().EndEdit(false));
  plat::VariantHolder value;
  grid->GetItem(&value, 0, 4);
  EXPECT_DOUBLE_EQ(value.date, 45293.0);  // a date commits without its time of day

  grid->Grid().BeginEdit(-1, 4);
  picker->CheckBox()->click();  // no date
  EXPECT_TRUE(grid->Grid().EndEdit(false));
  grid->GetItem(&value, 0, 4);
  EXPECT_EQ(value.vt, VT_NULL);
}

TEST_F(GridTest, DeleteRowDoesNothingWhenTheSelectionCannotBeCleared) {
  Fill(3);
  grid->Grid().SelectRow(1);
  listener.allowChange = false;
  // The selected row must be deselected before it can go. The listener refuses that, so the row
  // and the selection both stay.
  grid->DeleteRow(1);
  EXPECT_EQ(grid->Grid().m_rows.size(), 3u);
  EXPECT_EQ(grid->Grid().m_selected, 1);
  listener.allowChange = true;
  EXPECT_THROW(grid->DeleteRow(7), plat::HResultError);
  // Row 7 does not exist and the call throws, yet the selection is already gone: it is cleared
  // before the row number is checked.
  EXPECT_EQ(grid->Grid().m_selected, -1);
  grid->DeleteRow(0);
  EXPECT_EQ(NameOf(0), u"Item 1");
}

TEST_F(GridTest, ContextMenuOnlyWithEditRows) {
  Fill(2);
  int shown = 0;
  std::vector<std::pair<WORD, bool>> entries;
  plat::ModalHooks hooks;
  // The hook stands in for the menu, which would otherwise wait for a user, and its return value
  // acts as the chosen command. It captures local variables by reference, so the earlier hooks
  // must be put back before the test returns.
  hooks.trackMenu = [&](QMenu* menu, const QPoint&) -> UINT {
    ++shown;
    entries.clear();
    for (QAction* action : menu->actions()) entries.emplace_back(plat::CommandId(action), action->isEnabled());
    return ID_GRID_ADDROW;
  };
  const plat::ModalHooks previous = plat::SetModalHooks(hooks);
  QContextMenuEvent withoutFlag(QContextMenuEvent::Keyboard, QPoint(10, 10), grid->mapToGlobal(QPoint(10, 10)));
  QCoreApplication::sendEvent(grid, &withoutFlag);
  EXPECT_EQ(shown, 0);
  grid->Grid().m_flags |= GRID_EDITROWS;
  QContextMenuEvent withFlag(QContextMenuEvent::Mouse, QPoint(10, 10), grid->mapToGlobal(QPoint(10, 10)));
  QCoreApplication::sendEvent(grid, &withFlag);
  plat::SetModalHooks(previous);
  EXPECT_EQ(shown, 1);
  // No row is selected, so deleting and editing are disabled and adding alone is possible.
  EXPECT_EQ(entries, (std::vector<std::pair<WORD, bool>>{{ID_GRID_ADDROW, true}, {ID_GRID_DELETEROW, false}, {ID_GRID_EDITROW, false}}));
  EXPECT_EQ(grid->Grid().m_rows.size(), 3u);  // the chosen command ran
  EXPECT_TRUE(grid->Grid().m_editing);
}

TEST(GridCellText, CutsFromTheEndDownToThreeCharacters) {
  QImage image(200, 30, QImage::Format_RGB32);
  QPainter painter(&image);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  painter.setFont(font);
  const QFontMetrics metrics = painter.fontMetrics();
  // What the rule draws is seen through the ink's width.
  auto inkWidth = [&](const QString& text, int width) {
    // Each call starts from a white image and returns the rightmost column with a dark pixel, or
    // -1 if there is none. The limit of 160 leaves out the faint edges of smoothed letters.
    image.fill(Qt::white);
    DrawCellText(&painter, RECT{0, 0, width, 30}, text, 0, metrics.height());
    int last = -1;
    for (int x = 0; x < 200; ++x)
      for (int y = 0; y < 30; ++y)
        if (qGray(image.pixel(x, y)) < 160) last = x;
    return last;
  };
  EXPECT_LE(inkWidth(QStringLiteral("A caption far wider than its column"), 80), 80);
  const int narrow = inkWidth(QStringLiteral("Caption"), 4);  // three characters and "..." overflow
  // Shortening stops at "Cap..." even though 4 pixels cannot hold it. The tolerance of 3 covers
  // the gap between a text's advance and its last inked pixel.
  EXPECT_NEAR(narrow, metrics.horizontalAdvance(QStringLiteral("Cap...")), 3);
}

}  // namespace
}  // namespace kestruneui
