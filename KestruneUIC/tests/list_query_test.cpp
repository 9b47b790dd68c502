// Which query each view runs: mode and selection to query id, builder call
// and bound parameters in placeholder order.
#include "KestruneQueryIds.h"
#include "QuorPublished.h"
#include "controllers.h"

namespace uictest {
namespace {

// Runs the controllers against a fake worker that hands back canned rows and records every query
// it is asked for, then compares those records with what each view should ask. A case sets the
// options, loads the tree and the tags, writes the selection straight into the tree controller and
// starts an item load. The load runs in the background, so a check on calls or rows has to come
// after the wait. The later tests cover searches, a refresh of selected ids, a failing query and a
// controller that has no library.
constexpr int kNoQuery = -1;

struct QueryCase {
  const char* name;
  int mode;
  int selection;            // tree node, or the first tag index in tag mode
  // Indexes into the loaded tag list, where 0 is "All items", 1 is "Untagged" and the canned tags
  // a and b follow as 2 and 3.
  std::vector<int> tags;    // tag mode: the selected indexes
  int showItemsInSub;
  int queryId;              // kNoQuery: nothing is loaded
  std::string where;        // a prefix of the WHERE text
  std::vector<std::u16string> parameters;
};

class ListQueryTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetOptions();
    // Category 1 has the children 2 and 3, so a load of 1 with sub-items binds the three ids 1, 2,
    // 3, while the leaf 3 binds itself alone.
    c.worker.SetRows(QUERY_CATEGORIES,
                     {{I(KFIELD_CAT_ID, 0), I(KFIELD_CAT_PARENTID, -1), T(KFIELD_CAT_NAME, u"Root")},
                      {I(KFIELD_CAT_ID, 1), I(KFIELD_CAT_PARENTID, 0), T(KFIELD_CAT_NAME, u"Books")},
                      {I(KFIELD_CAT_ID, 2), I(KFIELD_CAT_PARENTID, 1), T(KFIELD_CAT_NAME, u"Novels")},
                      {I(KFIELD_CAT_ID, 3), I(KFIELD_CAT_PARENTID, 1), T(KFIELD_CAT_NAME, u"Poems")}},
                     RECORD_TYPE_CATEGORY);
    // Status 2 has no row here, which is what makes NODE_STATUS_BASE + 2 an unknown node in the
    // case table.
    c.worker.SetRows(QUERY_STATUS_COUNTS, {{I(KFIELD_STATUS, 0), I(KFIELD_RATING, 2)},
                                           {I(KFIELD_STATUS, 4), I(KFIELD_RATING, 1)},
                                           {I(KFIELD_STATUS, -1), I(KFIELD_RATING, 3)}});
    // The apostrophe in the name shows that the text is bound as it stands, neither doubled nor
    // escaped.
    c.worker.SetRows(QUERY_STATUSTARGET_COUNTS,
                     {{L(KFIELD_CONTACT_ID, 40000), T(KFIELD_CONTACT_NAME, u"Ann O'Neil"), I(KFIELD_RATING, 1)}},
                     RECORD_TYPE_CONTACT);
    c.worker.SetRows(QUERY_STATUSDATE_COUNTS, {{D(KFIELD_STATUSBEGINDATE, 45427.5), D(KFIELD_STATUSENDDATE, 45430.5),
                                                I(KFIELD_RATING, 1)}});
    // The first row carries two tags in one text, parted by a line break, and the last has no tag
    // field at all. The list built from them is "All items", "Untagged", a, b.
    c.worker.SetRows(QUERY_TAG_COUNTS, {{T(KFIELD_TAG, u"a\r\nb"), I(KFIELD_RATING, 1)},
                                        {T(KFIELD_TAG, u"b"), I(KFIELD_RATING, 1)},
                                        {I(KFIELD_RATING, 1)}});
    c.worker.SetRows(QUERY_ITEM_IDS_WHERE, {{L(KFIELD_ID, 1)}, {L(KFIELD_ID, 2)}, {L(KFIELD_ID, 3)}});
    // Empty row sets are enough for the item queries, because the cases look at the recorded calls
    // and not at the loaded rows.
    c.worker.SetRows(QUERY_ITEMS_WHERE, {});
    c.worker.SetRows(QUERY_CATEGORY_ITEMS, {});
  }

  // The item query of one load in `mode` with `selection`.
  std::vector<QueryCall> ItemQueries(const QueryCase& test) {
    IntOption(InfoIntOption::OrganizeMode) = test.mode;
    IntOption(InfoIntOption::ShowItemsInSub) = test.showItemsInSub;
    // Tree and tags are both loaded whatever the mode is, so that node ids and tag indexes can be
    // resolved when the item load looks them up.
    EXPECT_EQ(c.tree->Load(0, 0, nullptr), S_OK);
    EXPECT_EQ(c.tags->Load(), S_OK);
    if (!test.tags.empty()) {
      EXPECT_EQ(c.tags->SelectTags(1, test.tags.data(), static_cast<int>(test.tags.size())), S_OK);
    }
    int* selection = nullptr;
    // The pointer leads into the controller's own selection: writing through it selects the node
    // without a further call.
    EXPECT_EQ(c.tree->GetSelection(1, &selection), S_OK);
    *selection = test.selection;
    // Taken after the tree and tag loads, so the slice returned below holds the calls of the item
    // load and not the count queries before it.
    const std::size_t before = c.worker.Calls().size();
    c.LoadAndWait();
    const std::vector<QueryCall> calls = c.worker.Calls();
    return std::vector<QueryCall>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end());
  }

  Controllers c;
};

TEST_F(ListQueryTest, EachViewRunsItsQuery) {
  // In the expected text, ints= is the number of ids for a category (3 for 1, 2 and 3) but the
  // status itself for a status node (4 for status 4, with nothing bound). "Holding" turns
  // sub-items on and still runs the plain category query. "All items" gives the view over
  // everything only when selected alone; together with a it is passed on as an ordinary tag text.
  // The "this week" text ends after its first date, so the end of the range is not compared.
  const std::vector<QueryCase> cases = {
      {"unfiled", 0, NODE_UNFILED, {}, 0, QUERY_ITEMS_WHERE, " WHERE view=1 tail=2;", {}},
      {"with status", 0, NODE_WITHSTATUS, {}, 0, QUERY_ITEMS_WHERE, " WHERE view=6 tail=2;", {}},
      {"favourites", 0, NODE_FAVORITES, {}, 0, QUERY_ITEMS_WHERE, " WHERE view=5 tail=2;", {}},
      {"holding", 0, NODE_HOLDING, {}, 1, QUERY_CATEGORY_ITEMS, "", {u"int:-1610612729"}},
      {"placeholder", 0, NODE_PLACEHOLDER, {}, 0, kNoQuery, "", {}},
      {"library root as category", 0, NODE_LIBRARY, {}, 0, QUERY_CATEGORY_ITEMS, "", {u"int:-1610612735"}},
      {"category", 0, 1, {}, 0, QUERY_CATEGORY_ITEMS, "", {u"int:1"}},
      {"category with subs", 0, 1, {}, 1, QUERY_ITEMS_WHERE, " WHERE kind=2 tail=2 ints=3 flag=1;",
       {u"int:1", u"int:2", u"int:3"}},
      {"category without subs", 0, 3, {}, 1, QUERY_ITEMS_WHERE, " WHERE kind=2 tail=2 ints=1 flag=1;", {u"int:3"}},
      {"status 0", 1, NODE_STATUS_BASE, {}, 0, QUERY_ITEMS_WHERE, " WHERE kind=4 tail=2 ints=0 flag=1;", {}},
      {"status 4", 1, NODE_STATUS_BASE + 4, {}, 0, QUERY_ITEMS_WHERE, " WHERE kind=4 tail=2 ints=4 flag=1;", {}},
      {"no status", 1, NODE_STATUS_NONE, {}, 0, QUERY_ITEMS_WHERE, " WHERE view=4 tail=2;", {}},
      {"contact", 1, NODE_TARGET_BASE, {}, 0, QUERY_ITEMS_WHERE, " WHERE kind=6 tail=2 texts=Ann O'Neil;",
       {u"text:Ann O'Neil"}},
      {"status root", 1, NODE_STATUS_ROOT, {}, 0, QUERY_ITEMS_WHERE, " WHERE view=3 tail=2;", {}},
      {"this week", 1, NODE_DATE_FIRST + 5, {}, 0, QUERY_ITEMS_WHERE, " WHERE kind=9 tail=2 dates=45424.000000|", {}},
      {"unknown status node", 1, NODE_STATUS_BASE + 2, {}, 0, kNoQuery, "", {}},
      {"all items tag", 2, 0, {0}, 0, QUERY_ITEMS_WHERE, " WHERE view=7 tail=2;", {}},
      {"untagged", 2, 0, {1}, 0, QUERY_ITEMS_WHERE, " WHERE view=2 tail=2;", {}},
      {"all items and a tag", 2, 0, {0, 2}, 0, QUERY_ITEMS_WHERE, " WHERE kind=3 tail=2 texts=All items|a;",
       {u"text:All items", u"text:a"}},
      {"two tags", 2, 0, {2, 3}, 0, QUERY_ITEMS_WHERE, " WHERE kind=3 tail=2 texts=a|b;", {u"text:a", u"text:b"}},
      {"other mode", 3, 1, {}, 0, kNoQuery, "", {}},
  };
  for (const QueryCase& test : cases) {
    SCOPED_TRACE(test.name);
    const std::vector<QueryCall> calls = ItemQueries(test);
    std::vector<QueryCall> itemCalls;
    for (const QueryCall& call : calls) {
      // Other queries made during the load are left out, so the count below is about item queries
      // alone.
      if (call.queryId == QUERY_ITEMS_WHERE || call.queryId == QUERY_CATEGORY_ITEMS) itemCalls.push_back(call);
    }
    if (test.queryId == kNoQuery) {
      EXPECT_TRUE(itemCalls.empty());
      // Starts at -1 so that a 0 afterwards proves the call wrote the value.
      int count = -1;
      EXPECT_EQ(c.items->GetItemCount(&count), S_OK);  // an empty list
      EXPECT_EQ(count, 0);
      continue;
    }
    // Fatal on purpose, since the checks below index the first element.
    ASSERT_EQ(itemCalls.size(), 1u);
    EXPECT_EQ(itemCalls[0].queryId, test.queryId);
    // Only the prefix is compared. For the plain category cases it is empty, so their WHERE text
    // goes unchecked and the bound id carries the check.
    EXPECT_EQ(itemCalls[0].where.substr(0, test.where.size()), test.where);
    EXPECT_EQ(itemCalls[0].parameters, test.parameters);
  }
}

TEST_F(ListQueryTest, SearchTextGoesThroughTheParserWithItsTermsBound) {
  ASSERT_EQ(quor::Publish<IKestruneSQL>(&c.sql), S_OK);
  ASSERT_EQ(c.items->Search(1, u"blue river"), S_OK);
  // The builder stays published until the search has gone idle, and is withdrawn only then.
  c.WaitIdle();
  quor::Unpublish<IKestruneSQL>();
  const std::vector<QueryCall> calls = c.worker.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().queryId, QUERY_ITEMS_WHERE);
  // The prefix is 20 characters long and stops right after "tail=", which leaves the tail value
  // open.
  EXPECT_EQ(calls.back().where.substr(0, 20), " WHERE kind=10 tail=");
  EXPECT_FALSE(calls.back().parameters.empty());
  for (const std::u16string& parameter : calls.back().parameters) EXPECT_EQ(parameter.substr(0, 5), u"text:");
}

TEST_F(ListQueryTest, RejectedSearchLoadsNothingAndEmptySearchIsALoad) {
  // Without a published builder the parser rejects every text.
  const std::size_t before = c.worker.Calls().size();
  ASSERT_EQ(c.items->Search(1, u"anything"), S_OK);
  c.WaitIdle();
  // The rejected text still returns S_OK from Search; the sign of the rejection is that no query
  // was added and the list is empty.
  EXPECT_EQ(c.worker.Calls().size(), before);
  int count = -1;
  EXPECT_EQ(c.items->GetItemCount(&count), S_OK);
  EXPECT_EQ(count, 0);

  int* selection = nullptr;
  c.tree->GetSelection(1, &selection);
  *selection = NODE_UNFILED;
  // A null text turns the search into a plain load of the current selection, here the unfiled
  // items, and costs exactly one query.
  ASSERT_EQ(c.items->Search(1, nullptr), S_OK);
  c.WaitIdle();
  ASSERT_EQ(c.worker.Calls().size(), before + 1);
  EXPECT_EQ(c.worker.Calls().back().where, " WHERE view=1 tail=2;");
  // Mode 0 repeats the load as it was.
  ASSERT_EQ(c.items->Search(0, u"ignored"), S_OK);
  c.WaitIdle();
  EXPECT_EQ(c.worker.Calls().back().where, " WHERE view=1 tail=2;");
}

TEST_F(ListQueryTest, LoadSelectionRefreshesTheSelectedIdsInTheLoadedSet) {
  // Three rows, so that losing one to the refresh can be told from losing the whole list.
  c.worker.SetRows(QUERY_ITEMS_WHERE, {{L(KFIELD_ID, 10), T(KFIELD_TITLE, u"x")},
                                       {L(KFIELD_ID, 11), T(KFIELD_TITLE, u"y")},
                                       {L(KFIELD_ID, 12), T(KFIELD_TITLE, u"z")}});
  int* selection = nullptr;
  c.tree->GetSelection(1, &selection);
  *selection = NODE_UNFILED;
  c.LoadAndWait();
  const std::int64_t ids[] = {11};
  ASSERT_EQ(c.items->SetSelection(1, ids, 1), S_OK);
  // Counted after the first load, to show that LoadSelection goes through the worker's refresh and
  // runs no new query.
  const std::size_t queries = c.worker.Calls().size();
  ASSERT_EQ(c.items->LoadSelection(), S_OK);
  c.WaitIdle();
  EXPECT_EQ(c.worker.Calls().size(), queries);
  ASSERT_EQ(c.worker.Refreshes().size(), 1u);
  EXPECT_EQ(c.worker.Refreshes()[0], std::vector<std::int64_t>{11});
  int count = 0;
  ASSERT_EQ(c.items->GetItemCount(&count), S_OK);
  // Id 11 drops out with the refresh, which takes the list from 3 to 2 rows; its neighbour 12 can
  // still be found by id.
  EXPECT_EQ(count, 2);
  IKestruneRecord* record = nullptr;
  EXPECT_EQ(c.items->GetRecordById(11, &record), E_FAIL);
  EXPECT_EQ(c.items->GetRecordById(12, &record), S_OK);
}

TEST_F(ListQueryTest, FailedQueryGivesAnEmptyListAndNoLibraryLoadsNothing) {
  c.worker.FailQuery(QUERY_ITEMS_WHERE);
  int* selection = nullptr;
  c.tree->GetSelection(1, &selection);
  *selection = NODE_UNFILED;
  c.LoadAndWait();
  int count = -1;
  EXPECT_EQ(c.items->GetItemCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  IKestruneRecord* record = nullptr;
  EXPECT_EQ(c.items->GetRecordAt(0, &record), E_FAIL);
  // Sorting a list without rows succeeds, unlike asking for the record at index 0.
  EXPECT_EQ(c.items->Sort(), S_OK);

  // This controller gets a null library. Load still returns S_OK, and the missing library shows up
  // in the getters once the work has ended.
  auto detached = MakeObject<kestruneuic::CKestruneItemListController>(Options(), nullptr);
  ASSERT_EQ(detached->Load(), S_OK);
  // Starts non-zero so that the loop reads the state at least once, and the getters are not asked
  // before the load is over.
  int bits = 1;
  while (detached->GetBusyState(&bits, nullptr) == S_OK && bits) std::this_thread::yield();
  // E_FAIL here, where the failed query above gave S_OK with 0: a list that was never loaded
  // differs from an empty one.
  EXPECT_EQ(detached->GetItemCount(&count), E_FAIL);
  int* fields = nullptr;
  int* order = nullptr;
  EXPECT_EQ(detached->GetColumns(&fields, &order, &count), E_FAIL);
}

}  // namespace
}  // namespace uictest
