// The controllers against the PostgreSQL store on the throwaway server: tag
// counts and tag loads, item searches, and the category table saved by
// difference with its orphans.
#include <map>
#include <optional>

#include "KestruneQueryIds.h"
#include "QuorPublished.h"
#include "StoreCalls.h"
#include "store_scenarios.h"
#include "pg_support.h"

namespace uictest {
namespace {

// Runs the controllers against a PostgreSQL library: rows go in through the data worker or by
// direct SQL, and are read back through the tag, tree and item controllers. The base fixture
// supplies the layer and the connection; this one adds the SQL builder and wires both into a fresh
// set of controllers. Searches and some loads also need the builder published for their duration,
// and it is withdrawn afterwards. Options are shared between tests, so they are reset before each
// one.
class PgIntegrationTest : public pgtest::PgLibraryTest {
protected:
  void SetUp() override {
    pgtest::PgLibraryTest::SetUp();
    // A skip or a fatal failure in the base SetUp ends that function but not this one, so it has
    // to be asked for before the layer is used.
    if (IsSkipped() || HasFatalFailure()) return;
    ResetOptions();
    builder = quor::CreateObject<IKestruneSQL>(u"KestruneDLPG", u"IKestruneSQL");
    ASSERT_NE(builder, nullptr);
    c.emplace();
    c->Rewire(layer_, builder.get());
  }
  void TearDown() override {
    // The controllers go first, while the layer and the worker they were wired to still exist.
    // TearDown also runs after a skipped SetUp, when the optional is empty and reset does nothing.
    c.reset();
    if (worker_) layer_->ReleaseDataWorker(&worker_);
    pgtest::PgLibraryTest::TearDown();
  }

  // The namespace is spelled out because the member's own name hides the free function.
  std::int64_t AddItem(const Row& row) { return uictest::AddItem(worker, row); }

  RootPtr<IKestruneSQL> builder;
  // Optional, so that the controllers are built only once the server is known to be there and can
  // be destroyed ahead of the base TearDown.
  std::optional<Controllers> c;
};

TEST_F(PgIntegrationTest, TagCountsOfTheFixture) {
  AddItem({T(KFIELD_TITLE, u"one"), T(KFIELD_TAG, u"a\r\nb")});
  AddItem({T(KFIELD_TITLE, u"two"), T(KFIELD_TAG, u"b")});
  AddItem({T(KFIELD_TITLE, u"three")});
  ASSERT_EQ(c->tags->Load(), S_OK);
  const char16_t* const* names = nullptr;
  const int* counts = nullptr;
  int count = 0;
  ASSERT_EQ(c->tags->GetTags(1, &names, &counts, &count), S_OK);
  std::vector<std::pair<std::u16string, int>> list;
  for (int i = 0; i < count; ++i) list.emplace_back(names[i], counts[i]);
  // Tag b counts 2, from the first item's two-line text and from the second item; the third item
  // has no tag and is the one under "Untagged".
  EXPECT_EQ(list, (std::vector<std::pair<std::u16string, int>>{
                      {u"All items", 3}, {u"Untagged", 1}, {u"a", 1}, {u"b", 2}}));

}

// The scenario is shared with the SQLite tests, which holds both stores to the same results.
TEST_F(PgIntegrationTest, TagModeLoadsTheItemsCarryingEverySelectedTag) { CheckTagModeLoads(*c, worker); }

TEST_F(PgIntegrationTest, SearchFindsTheMatchingItem) {
  AddItem({T(KFIELD_TITLE, u"Blue River")});
  AddItem({T(KFIELD_TITLE, u"Green Lake")});
  ASSERT_EQ(quor::Publish<IKestruneSQL>(builder.get()), S_OK);
  ASSERT_EQ(c->items->Search(1, u"river"), S_OK);
  c->WaitIdle();
  quor::Unpublish<IKestruneSQL>();
  // The lower-case "river" finds "Blue River", so the match ignores case.
  EXPECT_EQ(c->Column(KFIELD_TITLE), std::vector<std::u16string>{u"Blue River"});
}

// Loads that cannot reach the library (its connection lost) keep what the
// views showed: the list its rows, marked not current, also for another
// category, and the tree its categories and counts. Once the library is
// back the next load is current again.
TEST_F(PgIntegrationTest, ViewsKeepWhatTheyShowedWithoutTheConnection) {
  AddItem({T(KFIELD_TITLE, u"Emma"), I(KFIELD_SUBID, 1)});
  AddItem({T(KFIELD_TITLE, u"Moby Dick"), I(KFIELD_SUBID, 1)});
  ASSERT_EQ(c->tree->Load(0, 0, nullptr), S_OK);
  int* selection = nullptr;
  ASSERT_EQ(c->tree->GetSelection(1, &selection), S_OK);
  // Selects a category, loads, and expects the same two titles each time. What changes is the
  // not-current mark. The tree is asked about category 1 whatever is being loaded, since that is
  // where both items are filed. A failing ASSERT leaves the lambda only, not the test.
  const auto load = [&](int category, int notCurrent) {
    SCOPED_TRACE(category);
    *selection = category;
    c->LoadAndWait();
    EXPECT_EQ(c->Column(KFIELD_TITLE), (std::vector<std::u16string>{u"Emma", u"Moby Dick"}));
    int value = -1;
    EXPECT_EQ(c->items->GetInfo(ILC_INFO_NOTCURRENT, &value), S_OK);
    EXPECT_EQ(value, notCurrent);
    const char16_t* name = nullptr;
    TREENODEINFO* info = nullptr;
    ASSERT_EQ(c->tree->GetNode(TREEKIND_CATEGORY, 1, &name, &info), S_OK);
    EXPECT_EQ(info->count, 2);
  };
  load(1, 0);
  CutOffLibrary();
  load(1, 1);
  // The results are ignored: these calls run without the library, and what matters is that the
  // names and counts checked by the next load are still there.
  c->tree->Load(0, 0, nullptr);
  c->tree->RefreshCounts(0, 0, nullptr);
  // Both items sit in category 1, so rows shown for category 2 can only be those kept from before.
  load(2, 1);
  RestoreLibrary();
  // The last load must not start before the connection works again, or it would be marked not
  // current too.
  ASSERT_TRUE(LibraryBack());
  load(1, 0);
}

// Every node of the status mode counts the rows its list shows: items
// flagged "Lent out" without a loan, items with two copies lent, flagged
// items on loan, and the loans of a deleted item.
TEST_F(PgIntegrationTest, StatusCountsAreTheRowsOfTheirLists) {
  const std::int64_t flagged = AddItem({T(KFIELD_TITLE, u"Flagged"), I(KFIELD_STATUS, 0)});
  const std::int64_t twice = AddItem({T(KFIELD_TITLE, u"Twice")});
  const std::int64_t plain = AddItem({T(KFIELD_TITLE, u"Plain lent")});
  const std::int64_t sold = AddItem({T(KFIELD_TITLE, u"Sold lent"), I(KFIELD_STATUS, 5)});
  const std::int64_t gone = AddItem({T(KFIELD_TITLE, u"Gone")});
  AddItem({T(KFIELD_TITLE, u"Reserved"), I(KFIELD_STATUS, 2)});
  AddItem({T(KFIELD_TITLE, u"Idle")});
  AddItem({T(KFIELD_TITLE, u"Idle too"), I(KFIELD_STATUS, -1)});
  pgtest::Db db(Conninfo8());
  db.Exec("INSERT INTO KESTRUNE_CONTACTS (ID, NAME) VALUES (1, 'Anna Berg'), (2, 'Bo');");
  // Lending updates an existing copy row, so the second copy has to be inserted before it can be
  // lent.
  db.Exec("INSERT INTO KESTRUNE_COPYINFO (RECORDID, COPYINDEX, STATUS) VALUES (" + std::to_string(twice) +
          ", 2, 'Available');");
  // A loan takes two steps: a CheckOut row is added, then the copy's CHECKID is set to the id of
  // that row.
  const auto lend = [&](std::int64_t item, int copy, int contact) {
    const std::string loan = db.Scalar("INSERT INTO KESTRUNE_COPYCHECK (RECORDID, COPYINDEX, CHECKOP, CHECKTIME, "
                                       "CHECKDUE, CONTACTID) VALUES (" + std::to_string(item) + ", " +
                                       std::to_string(copy) + ", 'CheckOut', 46000, 46014, " +
                                       std::to_string(contact) + ") RETURNING ID;");
    db.Exec("UPDATE KESTRUNE_COPYINFO SET CHECKID = " + loan + " WHERE RECORDID = " + std::to_string(item) +
            " AND COPYINDEX = " + std::to_string(copy) + ";");
  };
  lend(twice, 1, 1);
  lend(twice, 2, 1);
  lend(plain, 1, 2);
  lend(sold, 1, 1);
  lend(gone, 1, 1);
  // Deleted after it was lent, so Anna Berg has a loan whose item is gone. It must not add to her
  // count or to "Lent out".
  ASSERT_EQ(worker->RemoveRecords(RECORD_TYPE_ITEM, &gone, 1), S_OK);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM KESTRUNE_COPYINFO WHERE RECORDID = " + std::to_string(gone) + ";"), "0");
  (void)flagged;

  IntOption(InfoIntOption::OrganizeMode) = 1;
  ASSERT_EQ(quor::Publish<IKestruneSQL>(builder.get()), S_OK);
  ASSERT_EQ(c->tree->Load(0, 0, nullptr), S_OK);
  int count = 0;
  ASSERT_EQ(c->tree->GetNodeCount(TREEKIND_STATUS, &count), S_OK);
  std::map<std::u16string, int> counts;
  for (int index = 0; index < count; ++index) {
    int id = 0;
    const char16_t* name = nullptr;
    TREENODEINFO* info = nullptr;
    ASSERT_EQ(c->tree->GetNodeIdAt(TREEKIND_STATUS, index, &id), S_OK);
    ASSERT_EQ(c->tree->GetNode(TREEKIND_STATUS, id, &name, &info), S_OK);
    // Only the children of the status root and of the contact root are compared; other nodes are
    // passed over.
    if (info->parent != NODE_STATUS_ROOT && info->parent != NODE_TARGET_ROOT) continue;
    int* selection = nullptr;
    ASSERT_EQ(c->tree->GetSelection(1, &selection), S_OK);
    *selection = id;
    c->LoadAndWait();
    int rows = 0;
    c->items->GetItemCount(&rows);
    // The count kept in the tree is set against the rows really loaded for the node. The name is
    // narrowed character by character for the failure message, which is enough for these ASCII
    // names.
    EXPECT_EQ(info->count, rows) << std::string(name, name + std::char_traits<char16_t>::length(name));
    counts[name] = info->count;
  }
  quor::Unpublish<IKestruneSQL>();
  // "Lent out" is 4: Flagged, Twice, Plain lent and Sold lent, where Twice counts once despite its
  // two loans. Sold lent appears under "Sold" as well. "Without status" holds Idle, which has no
  // status, and Idle too, which has -1. Anna Berg has Twice and Sold lent, and Bo has Plain lent.
  EXPECT_EQ(counts, (std::map<std::u16string, int>{{u"Lent out", 4},
                                                   {u"Reserved", 1},
                                                   {u"Sold", 1},
                                                   {u"Without status", 2},
                                                   {u"Anna Berg", 2},
                                                   {u"Bo", 1}}));
}

// The whole list of a small lending library, in each kind of sort order:
// copies, loans and returns give the copies texts, items without copies
// none; texts compare with digit runs by value and case ignored (beyond
// ASCII too), equal texts by title; records without a value come last, and
// first when descending.
TEST_F(PgIntegrationTest, ListOfALendingLibraryInEachSortOrder) {
  struct Item {
    const char16_t* title;
    const char16_t* publisher;  // null for none
    int rating;                 // -1 for none
    double added;
  };
  const Item items[] = {{u"Item 10", u"beta", 30, 45003}, {u"item 9", u"Beta", 20, 45001},
                        {u"Item 1", u"alpha", 10, 45004}, {u"\u00C9rable", u"\u00E9cole", 40, 45000},
                        {u"Zed", nullptr, -1, 45002}};
  // Kept in the order of the items, so ids[0] is "Item 10", ids[2] is "Item 1" and ids[3] the
  // accented title.
  std::vector<std::int64_t> ids;
  for (const Item& item : items) {
    Row row{T(KFIELD_TITLE, item.title), T(KFIELD_MEDIA, u"Book"), D(KFIELD_DATEADDED, item.added)};
    // A missing publisher or rating is left out of the row, which makes it a missing value rather
    // than an empty text or a number.
    if (item.publisher) row.push_back(T(KFIELD_PUBLISHER, item.publisher));
    if (item.rating >= 0) row.push_back(I(KFIELD_RATING, item.rating));
    ids.push_back(AddItem(row));
  }
  pgtest::Db db(Conninfo8());
  // Clears the copy rows made so far, so that the copies texts depend only on those inserted
  // below.
  db.Exec("DELETE FROM KESTRUNE_COPYINFO;");
  const auto copies = [&](std::int64_t item, int count) {
    for (int copy = 1; copy <= count; ++copy)
      db.Exec("INSERT INTO KESTRUNE_COPYINFO (RECORDID, COPYINDEX, STATUS) VALUES (" + std::to_string(item) + ", " +
              std::to_string(copy) + ", 'Available');");
  };
  const auto check = [&](std::int64_t item, int copy, const char* operation) {
    db.Exec("INSERT INTO KESTRUNE_COPYCHECK (RECORDID, COPYINDEX, CHECKOP, CHECKTIME, CHECKDUE, CONTACTID) VALUES (" +
            std::to_string(item) + ", " + std::to_string(copy) + ", '" + operation + "', 46000, 46014, 0);");
  };
  copies(ids[0], 3);  // one copy out, one back: 2 of 3 available
  check(ids[0], 1, "CheckOut");
  check(ids[0], 2, "CheckOut");
  check(ids[0], 2, "Return");
  copies(ids[2], 1);  // out and back: all available
  check(ids[2], 1, "CheckOut");
  check(ids[2], 1, "Return");
  copies(ids[3], 2);  // both out
  check(ids[3], 1, "CheckOut");
  check(ids[3], 2, "CheckOut");

  IntOption(InfoIntOption::OrganizeMode) = 2;
  ASSERT_EQ(c->tags->Load(), S_OK);
  // Index 0 is "All items", so each load in tag mode brings the whole library.
  const int everything = 0;
  ASSERT_EQ(c->tags->SelectTags(1, &everything, 1), S_OK);
  ASSERT_EQ(QuorRegisterReference(u"IKestruneSQL", builder.get()), S_OK);
  struct Case {
    int sortIndex, direction;
    std::vector<std::u16string> titles;
  };
  // By title, 9 comes before 10 because digits compare as numbers, and the accented title follows
  // Zed. By publisher, "beta" and "Beta" are equal, so the title decides and item 9 precedes Item
  // 10. Zed has neither publisher nor rating: it is last in ascending order and first when the
  // rating descends. The dates run from 45000 to 45004 and give the last order.
  const Case cases[] = {
      {0, 0, {u"Item 1", u"item 9", u"Item 10", u"Zed", u"\u00C9rable"}},   // title
      {0, 1, {u"\u00C9rable", u"Zed", u"Item 10", u"item 9", u"Item 1"}},
      {6, 0, {u"Item 1", u"item 9", u"Item 10", u"\u00C9rable", u"Zed"}},   // publisher
      {13, 0, {u"Item 1", u"item 9", u"Item 10", u"\u00C9rable", u"Zed"}},  // rating
      {13, 1, {u"Zed", u"\u00C9rable", u"Item 10", u"item 9", u"Item 1"}},
      {18, 0, {u"\u00C9rable", u"item 9", u"Zed", u"Item 10", u"Item 1"}},  // date added
  };
  for (const Case& sort : cases) {
    SCOPED_TRACE(testing::Message() << sort.sortIndex << " " << sort.direction);
    // The sort options are set before the load, which gives the list its order.
    IntOption(InfoIntOption::TagModeSort) = sort.sortIndex;
    IntOption(InfoIntOption::TagModeSortDir) = sort.direction;
    c->LoadAndWait();
    EXPECT_EQ(c->Column(KFIELD_TITLE), sort.titles);
  }
  QuorRemoveReference(u"IKestruneSQL");
  // Back to ascending title, the order in which the next expectation lists the copies.
  IntOption(InfoIntOption::TagModeSort) = 0;
  IntOption(InfoIntOption::TagModeSortDir) = 0;
  c->LoadAndWait();
  // In title order: Item 1 has its single copy back and shows "1", item 9 has no copies, Item 10
  // has 2 of 3 available, Zed has none, and the accented title has 0 of 2.
  EXPECT_EQ(c->Column(KFIELD_NUMCOPIES), (std::vector<std::u16string>{u"1", u"-", u"2/3", u"-", u"0/2"}));
  const char16_t* const* media = nullptr;
  const int* counts = nullptr;
  int groups = 0;
  // Every item was added with the medium "Book", so a single group holds all five.
  ASSERT_EQ(c->items->GetGroupCounts(3, &media, &counts, &groups), S_OK);
  ASSERT_EQ(groups, 1);
  EXPECT_EQ(std::u16string(media[0]), u"Book");
  EXPECT_EQ(counts[0], 5);
}

TEST_F(PgIntegrationTest, CategoryTableSaveKeepsCategoriesOfOtherUsers) { CheckCategoryTableSave(*c, worker); }

TEST_F(PgIntegrationTest, AbortedManagedTransactionWritesNothing) { CheckAbortedTransaction(*c, worker); }

}  // namespace
}  // namespace uictest
