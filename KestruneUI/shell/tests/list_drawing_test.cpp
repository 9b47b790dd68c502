// The item list's texts and menus without a library: shelf labels, the
// medium row's texts and detail line, the context and header menus.
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include "IKestruneRecord.h"
#include "shell/ListMenus.h"
#include "shell/ListRowText.h"
#include "shell/ListShelf.h"
#include "QuorPtr.h"
#include "platform/oledate.h"
#include "platform/ui/commands.h"

namespace kestruneui {
namespace {

TEST(ListShelfLabels, ShortTextsAndRowLabels) {
  struct Case {
    QString first, last, label;
  };
  const Case cases[] = {
      {"Smith, John", "Taylor, Ann", "Smith - Taylor"},      // the first word without its comma
      {"Dune", "Dune", "Dune"},                              // the same short text once
      {"dune", "Dune", "dune - Dune"},                       // compared case-sensitively
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "Zed", "ABCDEFGHIJ - Zed"},  // no space: the first 10 characters
      {"Line\r\nbreak", "Other\nline", "Line - Other"},
      {"", "Last", " - Last"},                               // an item without a value gives an empty text
  };
  // Each end is shortened on its own before the two are joined, so titles that differ only after
  // the first word would give a single text.
  for (const Case& c : cases)
    EXPECT_EQ(ShelfRowLabel(ShelfShortText(c.first), ShelfShortText(c.last)), c.label) << c.first.toStdString();
  const QStringList titles{"Alpha one", "Beta", "Gamma", "Delta", "Epsilon"};
  // With five items and two to a shelf row, shelf row 2 would cover items 4 and 5 and is cut to
  // item 4, while shelf row 3 starts past the end and has no label. Zero items per row gives an
  // empty text too.
  auto label = [&](int shelfRow, int perRow) {
    return ShelfLabelOfRow(shelfRow, 5, perRow, [&](int row) { return titles[row]; });
  };
  EXPECT_EQ(label(0, 2), "Alpha - Beta");
  EXPECT_EQ(label(1, 2), "Gamma - Delta");
  EXPECT_EQ(label(2, 2), "Epsilon");  // the last row's last item is the list's last
  EXPECT_EQ(label(3, 2), "");
  EXPECT_EQ(label(0, 0), "");
  EXPECT_TRUE(IsShelfLabelField(KFIELD_AUTHORS));
  EXPECT_FALSE(IsShelfLabelField(KFIELD_RATING));
}

TEST(ListShelfZoom, SpacingScalesTheBaseCellByHalfTheZoom) {
  ShelfTemplate t;
  t.baseWidth = 100, t.baseHeight = 150, t.baseHspace = 21, t.baseVspace = 11;
  // The spacing is cell plus gap. Zoom 200 is the base size, 100 + 21 by 150 + 11. At 100 the gaps
  // halve to 10.5 and 5.5 and round up to 11 and 6.
  EXPECT_EQ(ZoomedShelfSpacing(t, 200), QSize(121, 161));
  EXPECT_EQ(ZoomedShelfSpacing(t, 100), QSize(50 + 11, 6 + 75));  // each part rounded on its own
}

class ListRowTextTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { QuorLoadResource(u"KestruneRes"); }  // the field names
  // The record member is initialized before this body runs, and each test gets a fresh fixture, so
  // values set by one test do not reach the next.
  ListRowTextTest() { record->SetType(RECORD_TYPE_ITEM); }
  quor::RootPtr<IKestruneRecord> record = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  quor::RootPtr<IKestruneDataLayerInfo> fields =
      quor::CreateObject<IKestruneDataLayerInfo>(u"KestruneDL", u"IKestruneDataLayerInfo");
  quor::RootPtr<IStringUtil> strings = quor::CreateObject<IStringUtil>(u"QuorRTU", u"IStringUtil");
  // A name left null turns into an empty string; the detail-line test asserts against that before
  // it builds its expected text.
  QString Name(FieldId field) {
    const char16_t* name = nullptr;
    fields->GetFieldName(field, 0, &name);
    return QString::fromUtf16(name);
  }
};

TEST_F(ListRowTextTest, TitleRatingAndStatusIcon) {
  record->SetString(KFIELD_TITLE, u"Dune");
  EXPECT_EQ(ReadRowTexts(record.get()).title, "Dune");
  // Icon 15 stands both for a record without a status and for status -1, while status 2 gives 9.
  EXPECT_EQ(ReadRowTexts(record.get()).statusIcon, 15);  // no status
  record->SetString(KFIELD_MEDIA, u"Paperback");
  record->SetInt(KFIELD_RATING, 35);
  record->SetInt(KFIELD_STATUS, 2);
  const RowTexts texts = ReadRowTexts(record.get());
  EXPECT_EQ(texts.title, "Dune (Paperback)");
  EXPECT_EQ(texts.rating, 35);
  EXPECT_EQ(texts.statusIcon, 9);
  record->SetInt(KFIELD_STATUS, -1);
  EXPECT_EQ(ReadRowTexts(record.get()).statusIcon, 15);
}

TEST_F(ListRowTextTest, DetailLinePutsTheSortFieldFirstAndSkipsWhatIsMissing) {
  ASSERT_TRUE(fields && strings);
  record->SetString(KFIELD_CATALOGNO, u"B-12");
  record->SetString(KFIELD_AUTHORS, u"Herbert, Frank\r\nAnderson, Kevin\nThird");
  record->SetInt(KFIELD_NUMCOPIES, 0);  // not positive: left out
  SYSTEMTIME day{};
  day.wYear = 2020, day.wMonth = 3, day.wDay = 4;
  DATE added = 0;
  ASSERT_TRUE(SystemTimeToVariantTime(&day, &added));
  record->SetDouble(KFIELD_DATEADDED, added);
  // The expected date comes from the same formatter object that RowDetailText is given, so the
  // test holds whatever short date format is in force. The BSTR belongs to the caller and is freed
  // once QString has copied it.
  BSTR shortDate = nullptr;
  ASSERT_EQ(strings->FormatDate(added, &shortDate, 1), S_OK);
  const QString date = QString::fromUtf16(shortDate);
  SysFreeString(shortDate);
  ASSERT_FALSE(Name(KFIELD_AUTHORS).isEmpty());
  // Both kinds of line break, CR LF and a bare LF, become a slash between the names, and each part
  // ends in a space and a tab.
  const QString authors = Name(KFIELD_AUTHORS) + ": Herbert, Frank / Anderson, Kevin / Third \t";
  const QString catalogue = Name(KFIELD_CATALOGNO) + ": B-12 \t";
  const QString dateAdded = Name(KFIELD_DATEADDED) + ": " + date + " \t";
  // The title is not one of the line's parts, so sorting by it leaves the standard order; sorting
  // by the date moves that part to the front and keeps the others in sequence.
  EXPECT_EQ(RowDetailText(record.get(), KFIELD_TITLE, fields.get(), strings.get()), catalogue + authors + dateAdded);
  EXPECT_EQ(RowDetailText(record.get(), KFIELD_DATEADDED, fields.get(), strings.get()), dateAdded + catalogue + authors);
}

TEST(ListMenus, ReadOnlyContextMenuLosesTheEightWritingEntries) {
  HMODULE resources = nullptr;
  QuorLoadResource(u"KestruneRes");
  QuorGetResource(&resources);
  // Separators are skipped, so the sizes compared below count commands alone.
  auto commands = [](QMenu* menu) {
    std::vector<UINT> ids;
    for (QAction* action : menu->actions())
      if (!action->isSeparator()) ids.push_back(plat::CommandId(action));
    return ids;
  };
  const std::unique_ptr<QMenu> writable = ItemContextMenu(resources, false);
  const std::unique_ptr<QMenu> readOnly = ItemContextMenu(resources, true);
  ASSERT_TRUE(writable && readOnly);
  EXPECT_EQ(commands(writable.get()).size(), commands(readOnly.get()).size() + 8);
  EXPECT_EQ(commands(readOnly.get()), (std::vector<UINT>{57642, 40001, 57607}));
  // The column menu checks the shown fields.
  const std::unique_ptr<QMenu> columns = ColumnHeaderMenu(resources, {KFIELD_TITLE, KFIELD_RATING, KFIELD_AUTHORS});
  ASSERT_TRUE(columns);
  std::vector<UINT> checked;
  for (QAction* action : columns->actions())
    if (action->isChecked()) checked.push_back(plat::CommandId(action));
  // Three fields are passed but two entries are checked, so one of the fields has no checked entry
  // in this menu.
  EXPECT_EQ(checked, (std::vector<UINT>{40118, 40126}));
  const std::unique_ptr<QMenu> add = AddItemsMenu(resources);
  ASSERT_TRUE(add);
  EXPECT_EQ(commands(add.get()), (std::vector<UINT>{40029, 40027, 40138}));
}

}  // namespace
}  // namespace kestruneui
