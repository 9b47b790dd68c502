// The field-set chooser and the detail-field dialog: the candidate lists,
// how a stored pair fills the list and reads back, the buttons, toggling one
// column, and where each view keeps its columns (options, categories of a
// real tree controller over a SQLite library).
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>

#include <algorithm>
#include <random>

#include "QuorPublished.h"
#include "panes/DlgDetailField.h"
#include "KestruneRecordType.h"
#include "panes/LendingStore.h"
#include "items_support.h"

namespace kestruneui::panes::test {
namespace {

// Drives CDlgDetailField and FieldSetCandidates against option buffers and category records, then
// reads back what was stored. A column set travels as a pair of lists: the field ids, and orders,
// where orders[p] is the index into the ids of the field shown at position p. The tests fill the
// pair through SetOption or InitFieldList, change it by button or ToggleField, and compare the
// stored pair, the list rows and the messages in the pool. The organize mode, and in mode 0 the
// selected tree node, decide which stored pair a dialog uses, so both must be set before it loads.
constexpr int TITLE = KFIELD_TITLE, MEDIA = KFIELD_MEDIA, RELEASE = KFIELD_RELEASEDATE, RATING = KFIELD_RATING;
constexpr int SUBID = KFIELD_SUBID;
using Ints = std::vector<int>;

// Adds a published tree controller to the item fixture, plus helpers that read and write the
// option buffers as int lists. The helpers with ASSERT_ checks return void because those macros
// need it; a failed assertion leaves only the helper, and the test body carries on.
class FieldSetTest : public ItemsTest {
protected:
  // The base fixture comes first, and the controller is published before it attaches the library.
  // Mode 1 is the starting view, so a test that sets no mode works on the StatusModeDV options.
  void SetUp() override {
    ItemsTest::SetUp();
    tree_ = quor::CreateObject<IKestruneTreeController>(u"KestruneUIC", u"IKestruneTreeController");
    ASSERT_NE(tree_, nullptr);
    quor::Publish<IKestruneTreeController>(tree_.get());
    tree_->AttachLibrary();
    Int(InfoIntOption::OrganizeMode) = 1;
  }
  // Undoes SetUp in reverse: the registration goes while tree_ still holds the object, and the
  // base fixture comes last. GoogleTest also runs this after a fatal failure in SetUp, when tree_
  // may be null.
  void TearDown() override {
    quor::Unpublish<IKestruneTreeController>();
    tree_ = {};
    ItemsTest::TearDown();
  }
  // Returns a copy, so a value taken before a toggle can be compared with the buffer afterwards. A
  // failed read and an empty buffer both come back as an empty list.
  Ints Option(InfoBufferOption id) {
    void* data = nullptr;
    int count = 0;
    if (FAILED(info_->GetBuffer(id, &data, &count)) || !data) return {};
    return Ints(static_cast<int*>(data), static_cast<int*>(data) + count);
  }
  void SetOption(InfoBufferOption id, const Ints& values) {
    // The size counts ints, not bytes, unlike the blob sizes passed to SetBlob further down.
    ASSERT_EQ(info_->ResizeBuffer(id, static_cast<unsigned>(values.size())), S_OK);
    void* data = nullptr;
    int count = 0;
    // Resizing to zero is already the whole write, so there is no data pointer to ask for.
    if (values.empty()) return;
    ASSERT_EQ(info_->GetBuffer(id, &data, &count), S_OK);
    std::copy(values.begin(), values.end(), static_cast<int*>(data));
  }
  // The list's rows as "name" (checked) or "-name".
  static QStringList Rows(QListWidget* list) {
    // The minus sign carries the check state, so one string comparison covers text, state and
    // position.
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
      rows << (list->item(i)->checkState() == Qt::Checked ? QString() : QStringLiteral("-")) + list->item(i)->text();
    return rows;
  }
  // Clicks the row's text, as a user selects a field.
  static void ClickRow(QListWidget* list, int row) {
    // The item rectangle is in viewport coordinates, so the click goes to the viewport rather than
    // the list. The row has to be laid out and scrolled into view, or the click misses it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }
  // The control's object name is its numeric id in decimal; findChild gives null if no list has
  // that name.
  static QListWidget* List(QDialog& dialog) { return dialog.findChild<QListWidget*>(QString::number(IDC_FIELDLIST)); }
  // Selects the category node in the tree controller.
  void SelectNode(int node) {
    // GetSelection hands out a pointer to the selection itself, so writing through it is what
    // selects the node.
    int* selection = nullptr;
    ASSERT_EQ(tree_->GetSelection(1, &selection), S_OK);
    *selection = node;
  }

  quor::RootPtr<IKestruneTreeController> tree_;
};
INSTANTIATE_TEST_SUITE_P(Stores, FieldSetTest, ::testing::Values(Store::SQLite), StoreName);

TEST_P(FieldSetTest, CandidateListsAndFilling) {
  struct Kind {
    // The counts are fixed numbers: adding or removing a candidate field means updating them here,
    // and the 56 for the columns also in the tests below. Kind 7 stands for an unknown kind, which
    // has to give an empty list.
    int kind;
    std::size_t count;
  } kinds[] = {{FIELDSETKIND_EXPORT, 68}, {FIELDSETKIND_COLUMNS, 56}, {FIELDSETKIND_RELOAD, 43}, {7, 0}};
  for (const Kind& k : kinds) {
    const std::vector<FieldId> fields = FieldSetCandidates(k.kind);
    EXPECT_EQ(fields.size(), k.count) << k.kind;
    EXPECT_TRUE(std::is_sorted(fields.begin(), fields.end())) << k.kind;
    for (FieldId never : {KFIELD_ID, KFIELD_NUMCOPIESTOTAL, KFIELD_NUMCOPIESAVAILABLE})
      EXPECT_EQ(std::count(fields.begin(), fields.end(), never), 0) << k.kind;
  }
  CDlgDetailField dialog(nullptr);
  QListWidget* list = List(dialog);
  struct Fill {
    Ints ids, orders;
    Ints shown;  // checked, in display order
  } fills[] = {
      // Orders index the ids as stored: the shipped default pair.
      {{TITLE, MEDIA, RATING, RELEASE}, {0, 1, 3, 2}, {TITLE, MEDIA, RELEASE, RATING}},
      // A field the catalogue does not know leaves; an order outside the set
      // is skipped; a stored field that is no candidate stays.
      {{TITLE, 0x10009999, SUBID}, {2, 7, 1, 0}, {SUBID, TITLE}},
      {{}, {}, {}},
  };
  for (const Fill& f : fills) {
    // The same dialog is refilled for each case, so a fill must replace the rows and checks of the
    // one before. In the second case, order 2 gives SUBID, 7 is out of range, 1 is the unknown id
    // and 0 gives TITLE.
    dialog.InitFieldList(list, f.ids, f.orders, FIELDSETKIND_COLUMNS);
    Ints checked;
    dialog.GetCheckedFields(checked);
    EXPECT_EQ(checked, f.shown);
    // The others follow unchecked, alphabetically.
    QStringList rest = Rows(list).mid(static_cast<int>(f.shown.size()));
    EXPECT_TRUE(std::all_of(rest.begin(), rest.end(), [](const QString& row) { return row.startsWith(u'-'); }));
    // Sorting with the prefix still orders by name, because the check above expects a minus sign
    // on each of these rows.
    QStringList sorted = rest;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
      return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(rest, sorted);
  }
  // The last fill was the empty pair, so reading back must give two empty lists.
  Ints ids, orders;
  dialog.GetFieldSetAndOrder(ids, orders);
  EXPECT_TRUE(ids.empty() && orders.empty());
}

TEST_P(FieldSetTest, RandomPairsRoundTrip) {
  // The fixed seed repeats the same rounds on each run with a given standard library, so a
  // reported round number can be reproduced.
  std::mt19937 random(30);
  std::vector<FieldId> candidates = FieldSetCandidates(FIELDSETKIND_COLUMNS);
  CDlgDetailField dialog(nullptr);
  for (int round = 0; round < 25; ++round) {
    std::shuffle(candidates.begin(), candidates.end(), random);
    // Gives 0 to 11 fields, so an empty set can come up as well.
    const std::size_t count = random() % 12;
    Ints display(candidates.begin(), candidates.begin() + static_cast<long>(count));
    Ints ids = display;
    // The dialog reads its ids back in ascending order, so the expected ids are sorted and the
    // display order lives in orders alone. For ids A < B < C shown as B, C, A, the ids are {A, B,
    // C} and the orders {1, 2, 0}.
    std::sort(ids.begin(), ids.end());
    Ints orders;
    for (int field : display) orders.push_back(static_cast<int>(std::find(ids.begin(), ids.end(), field) - ids.begin()));
    dialog.InitFieldList(List(dialog), ids, orders, FIELDSETKIND_COLUMNS);
    Ints readIds, readOrders;
    dialog.GetFieldSetAndOrder(readIds, readOrders);
    EXPECT_EQ(readIds, ids) << round;
    EXPECT_EQ(readOrders, orders) << round;
  }
}

TEST_P(FieldSetTest, ButtonsMoveAndCheckTheSelectedField) {
  SetOption(InfoBufferOption::StatusModeDVFieldSet, {TITLE, MEDIA, RELEASE});
  SetOption(InfoBufferOption::StatusModeDVFieldSetOrder, {0, 1, 2});
  CDlgDetailField dialog(nullptr);
  dialog.OnInitDialog();
  Show(dialog);
  QListWidget* list = List(dialog);
  // The title leads: up does nothing, the owner is still told.
  EXPECT_FALSE(dialog.Button(IDC_FIELD_UP)->isEnabled());
  // Hide is disabled here but enabled below for the release date in the same top row, so the row
  // position alone does not decide it.
  EXPECT_FALSE(dialog.Button(IDC_FIELD_HIDE)->isEnabled());
  dialog.ButtonCommand(IDC_FIELD_UP);
  EXPECT_EQ(Rows(list).mid(0, 3), (QStringList{"Title", "Media", "Release date"}));
  ClickRow(list, 2);
  Click(dialog.Button(IDC_FIELD_UP));
  Click(dialog.Button(IDC_FIELD_UP));  // the moved field stays selected
  EXPECT_EQ(Rows(list).mid(0, 3), (QStringList{"Release date", "Title", "Media"}));
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_TRUE(dialog.Button(IDC_FIELD_HIDE)->isEnabled());
  Click(dialog.Button(IDC_FIELD_HIDE));
  // Hiding only clears the check; the row keeps its place at the top.
  EXPECT_EQ(Rows(list).front(), QStringLiteral("-Release date"));
  EXPECT_TRUE(dialog.Button(IDC_FIELD_SHOW)->isEnabled());
  // Rows 3 and up are unchecked candidates, so row 4 can be shown while row 3 above it stays
  // unchecked.
  ClickRow(list, 4);
  Click(dialog.Button(IDC_FIELD_SHOW));
  const QString shown = list->item(4)->text();
  Click(dialog.Button(IDOK));
  EXPECT_EQ(dialog.result(), IDOK);
  Ints display;
  dialog.GetCheckedFields(display);
  // Title, Media and the field from row 4: the checked fields are gathered across the unchecked
  // rows between them.
  EXPECT_EQ(display.size(), 3u);
  EXPECT_EQ(Option(InfoBufferOption::StatusModeDVFieldSet).size(), 3u);
  EXPECT_EQ(pool_.sent.back().message, UWM_LIST_RELOAD);
  // The text has no minus sign, so a match means row 4 is checked and did not move.
  EXPECT_EQ(Rows(list)[4], shown);
}

TEST_P(FieldSetTest, ToggleRemovesKeepsOrderAndAppends) {
  // Each step starts from the pair the previous one stored. Removing MEDIA, index 1, drops the 1
  // from {0, 1, 3, 2} and lowers the higher indices, giving {0, 2, 1}. Adding appends to both
  // lists, so unlike a pair read from the dialog, the ids need not stay sorted.
  struct Step {
    int field;
    Ints ids, orders;
  } steps[] = {
      {MEDIA, {TITLE, RATING, RELEASE}, {0, 2, 1}},          // remove a middle column
      {MEDIA, {TITLE, RATING, RELEASE, MEDIA}, {0, 2, 1, 3}},  // it comes back last
      {SUBID, {TITLE, RATING, RELEASE, MEDIA, SUBID}, {0, 2, 1, 3, 4}},
  };
  SetOption(InfoBufferOption::TagModeDVFieldSet, {TITLE, MEDIA, RATING, RELEASE});
  SetOption(InfoBufferOption::TagModeDVFieldSetOrder, {0, 1, 3, 2});
  Int(InfoIntOption::OrganizeMode) = 2;
  for (const Step& step : steps) {
    // A new dialog for each step means that the options are the only thing carrying state from one
    // toggle to the next.
    CDlgDetailField(nullptr).ToggleField(step.field);
    EXPECT_EQ(Option(InfoBufferOption::TagModeDVFieldSet), step.ids) << step.field;
    EXPECT_EQ(Option(InfoBufferOption::TagModeDVFieldSetOrder), step.orders) << step.field;
  }
  EXPECT_EQ(pool_.sent.size(), 3u);
  // The dialog shows the added subtitle id checked; unchecked and saved, it
  // is no longer offered.
  {
    CDlgDetailField dialog(nullptr);
    dialog.OnInitDialog();
    QListWidget* list = List(dialog);
    // Taken before the field is hidden and saved, so it counts the 56 candidates plus the stored
    // SUBID, which is not one of them.
    const auto found = list->findItems(QStringLiteral("*"), Qt::MatchWildcard);
    Ints checked;
    dialog.GetCheckedFields(checked);
    EXPECT_EQ(checked.back(), SUBID);
    // Five columns are stored and the checked rows lead, so row 4 is SUBID, the last of them.
    list->setCurrentRow(4);
    dialog.ButtonCommand(IDC_FIELD_HIDE);
    dialog.Button(IDOK)->click();
    EXPECT_EQ(static_cast<int>(found.size()), 56 + 1);
  }
  {
    CDlgDetailField dialog(nullptr);
    dialog.OnInitDialog();
    EXPECT_EQ(List(dialog)->count(), 56);
  }
  // The only column toggled off leaves an empty set.
  SetOption(InfoBufferOption::TagModeDVFieldSet, {TITLE});
  SetOption(InfoBufferOption::TagModeDVFieldSetOrder, {0});
  CDlgDetailField(nullptr).ToggleField(TITLE);
  EXPECT_TRUE(Option(InfoBufferOption::TagModeDVFieldSet).empty());
  EXPECT_TRUE(Option(InfoBufferOption::TagModeDVFieldSetOrder).empty());
}

TEST_P(FieldSetTest, EachViewKeepsItsOwnColumns) {
  auto category = NewRecord(RECORD_TYPE_CATEGORY);
  category->SetInt(KFIELD_CAT_ID, 700);
  category->SetInt(KFIELD_CAT_PARENTID, -1);
  category->SetString(KFIELD_CAT_NAME, u"Films");
  const Ints categorySet = {TITLE, RATING};
  // The size is in bytes: two ints of four bytes each.
  category->SetBlob(KFIELD_CAT_DVFIELDIDS, categorySet.data(), 8);
  category->SetBlob(KFIELD_CAT_DVFIELDORDERS, Ints{1, 0}.data(), 8);
  IKestruneRecord* records[] = {category.get()};
  // The record has to be in the library before the tree loads, so that node 700 exists with its
  // own columns.
  ASSERT_EQ(worker_->InsertRecords(records, 1), S_OK);
  Int(InfoIntOption::OrganizeMode) = 0;
  tree_->Load(0, 0, nullptr);
  const Ints quick = {TITLE, MEDIA}, status = {TITLE, RELEASE}, tag = {TITLE, RATING, MEDIA};
  SetOption(InfoBufferOption::QuickviewDVFieldSet, quick);
  SetOption(InfoBufferOption::QuickviewDVFieldSetOrder, {1, 0});
  SetOption(InfoBufferOption::StatusModeDVFieldSet, status);
  SetOption(InfoBufferOption::StatusModeDVFieldSetOrder, {0, 1});
  SetOption(InfoBufferOption::TagModeDVFieldSet, tag);
  SetOption(InfoBufferOption::TagModeDVFieldSetOrder, {0, 1, 2});
  // Modes 1 and 2 use their own option although node 700 is selected; only mode 0 looks at the
  // node. No option is toggled twice, so the constants above remain the right starting values in
  // each row.
  struct Place {
    int mode, node;
    Ints loaded;  // the ids LoadFieldSet gives
    InfoBufferOption option;  // where a toggle of KFIELD_GENRE lands (ignored for the category)
    bool saved;
  } places[] = {
      {0, NODE_FAVORITES, quick, InfoBufferOption::QuickviewDVFieldSet, true},
      {0, 700, categorySet, InfoBufferOption::QuickviewDVFieldSet, true},
      {0, NODE_LIBRARY, {}, InfoBufferOption::QuickviewDVFieldSet, false},
      {1, 700, status, InfoBufferOption::StatusModeDVFieldSet, true},
      {2, 700, tag, InfoBufferOption::TagModeDVFieldSet, true},
      {7, 700, {}, InfoBufferOption::TagModeDVFieldSet, false},
  };
  for (const Place& place : places) {
    Int(InfoIntOption::OrganizeMode) = place.mode;
    SelectNode(place.node);
    CDlgDetailField dialog(nullptr);
    Ints ids, orders;
    dialog.LoadFieldSet(ids, orders);
    EXPECT_EQ(ids, place.loaded) << place.mode << " " << place.node;
    // Read inside the loop because earlier rows change the options: by the library row, the quick
    // view set already holds KFIELD_GENRE.
    const Ints before = Option(place.option);
    const std::size_t sent = pool_.sent.size();
    dialog.ToggleField(KFIELD_GENRE);
    EXPECT_EQ(pool_.sent.size(), sent + 1);  // the list reloads in every case
    if (place.mode == 0 && place.node == 700) {
      tree_->Load(0, 0, nullptr);  // from the library
      // Selected again so that the check does not depend on what loading does to the selection.
      // ids and orders still hold the first read, so LoadFieldSet must replace their contents, not
      // append.
      SelectNode(700);
      dialog.LoadFieldSet(ids, orders);
      EXPECT_EQ(ids, (Ints{TITLE, RATING, KFIELD_GENRE}));
      // The added field has index 2 and comes last: the display is RATING, TITLE, KFIELD_GENRE.
      EXPECT_EQ(orders, (Ints{1, 0, 2}));
    } else if (place.saved) {
      Ints expected = place.loaded;
      expected.push_back(KFIELD_GENRE);
      EXPECT_EQ(Option(place.option), expected) << place.mode;
    } else {
      EXPECT_EQ(Option(place.option), before) << place.mode << " " << place.node;
    }
  }
  // A view that keeps no set opens on unchecked candidates only.
  Int(InfoIntOption::OrganizeMode) = 7;
  CDlgDetailField dialog(nullptr);
  dialog.OnInitDialog();
  Ints checked;
  dialog.GetCheckedFields(checked);
  EXPECT_TRUE(checked.empty());
  EXPECT_EQ(List(dialog)->count(), 56);
}

}  // namespace
}  // namespace kestruneui::panes::test
