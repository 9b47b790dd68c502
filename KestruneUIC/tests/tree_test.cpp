// The library tree controller: fixed nodes, categories, status-mode nodes,
// date ranges over a table of "now" values, and the category writes.
#include "KestruneQueryIds.h"
#include "controllers.h"
#include "platform/taskmem.h"

namespace uictest {
namespace {

// A DATE counts in days, so one second is this fraction.
constexpr double kSecond = 1.0 / 86400.0;

// The third field of SYSTEMTIME is the day of the week, left at 0 here. With no time of day the
// result is a whole number, midnight at the start of that day.
DATE Day(int year, int month, int day) {
  SYSTEMTIME time{static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day), 0, 0, 0, 0};
  DATE date = 0;
  EXPECT_TRUE(SystemTimeToVariantTime(&time, &date));
  return date;
}
// The last second of a day.
DATE DayEnd(int year, int month, int day) { return Day(year, month, day) + 1 - kSecond; }

// Keeps the order in which the tree lists its nodes, so comparing the result checks order as well
// as content.
std::vector<int> NodeIds(kestruneuic::CKestruneTreeController* tree, TREEKIND kind) {
  int count = 0;
  EXPECT_EQ(tree->GetNodeCount(kind, &count), S_OK);
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) {
    int id = 0;
    EXPECT_EQ(tree->GetNodeIdAt(kind, i, &id), S_OK);
    ids.push_back(id);
  }
  return ids;
}

// Returns a copy, which stays as it is when the tree later changes or reloads its nodes. A missing
// node fails the check and gives a zeroed struct.
TREENODEINFO Info(kestruneuic::CKestruneTreeController* tree, TREEKIND kind, int id, std::u16string* name = nullptr) {
  const char16_t* text = nullptr;
  TREENODEINFO* info = nullptr;
  EXPECT_EQ(tree->GetNode(kind, id, &text, &info), S_OK);
  if (name && text) *name = text;
  return info ? *info : TREENODEINFO{};
}

// The tree leaves the outputs alone when there is nothing to list, so values is still null then
// and the result is an empty vector.
std::vector<int> Array(kestruneuic::CKestruneTreeController* tree, int id, int what) {
  const int* values = nullptr;
  int count = 0;
  EXPECT_EQ(tree->GetNodeArray(TREEKIND_CATEGORY, id, what, &values, &count), S_OK);
  return values ? std::vector<int>(values, values + count) : std::vector<int>();
}

class TreeTest : public ::testing::Test {
protected:
  void SetUp() override { ResetOptions(); }

  // A new fixture is built for each test, so prepared rows, noted calls and tree nodes do not
  // carry over. Its clock stands at Wednesday 15 May 2024, 10:30, which the loan tests build their
  // dates around.
  Controllers c;
};

TEST_F(TreeTest, FixedNodesComeFromTheResourceString) {
  // No Load comes first: the fixed nodes are there without any query.
  const std::vector<int> ids = NodeIds(c.tree.get(), TREEKIND_FIXED);
  ASSERT_EQ(ids.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ids[static_cast<std::size_t>(i)], NODE_LIBRARY + i);
    std::u16string name;
    const TREENODEINFO info = Info(c.tree.get(), TREEKIND_FIXED, NODE_LIBRARY + i, &name);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(info.icon, i);
    // The first node is the parent of the other six and has none itself, shown as -1.
    EXPECT_EQ(info.parent, i == 0 ? -1 : NODE_LIBRARY);
    EXPECT_EQ(info.sort, -1);
    EXPECT_EQ(info.direction, -1);
    EXPECT_EQ(info.hasChildren, i == 0 ? 1 : 0);
  }
  // Pinned as a plain number, so a renumbering of the constants is noticed here; the loop above
  // would simply follow it.
  EXPECT_EQ(NODE_HOLDING, -1610612729);
  int* selection = nullptr;
  ASSERT_EQ(c.tree->GetSelection(1, &selection), S_OK);
  EXPECT_EQ(*selection, 0);
  // A selection number, a node kind and an index just past the last of the seven nodes are each
  // refused.
  EXPECT_EQ(c.tree->GetSelection(2, &selection), E_FAIL);
  int count = 0;
  EXPECT_EQ(c.tree->GetNodeCount(4, &count), E_FAIL);
  int id = 0;
  EXPECT_EQ(c.tree->GetNodeIdAt(TREEKIND_FIXED, 7, &id), E_FAIL);
}

TEST_F(TreeTest, CategoriesWithTheirColumnsPathsAndDescendants) {
  // The rows cover the odd cases: 3 stands before 2, 3 has two columns but one position, 9 has no
  // name, and 5 and 6 are each other's parent.
  c.worker.SetRows(QUERY_CATEGORIES,
                   {{I(KFIELD_CAT_ID, 0), I(KFIELD_CAT_PARENTID, -1), T(KFIELD_CAT_NAME, u"Root")},
                    {I(KFIELD_CAT_ID, 1), I(KFIELD_CAT_PARENTID, 0), T(KFIELD_CAT_NAME, u"Books"),
                     I(KFIELD_CAT_ICON, 4), I(KFIELD_CAT_SORT, 3), I(KFIELD_CAT_SORTDIRECTION, 1),
                     I(KFIELD_CAT_RECORDCOUNT, 12), B(KFIELD_CAT_DVFIELDIDS, {7, 8}),
                     B(KFIELD_CAT_DVFIELDORDERS, {1, 0})},
                    {I(KFIELD_CAT_ID, 3), I(KFIELD_CAT_PARENTID, 1), T(KFIELD_CAT_NAME, u"Poems"),
                     B(KFIELD_CAT_DVFIELDIDS, {7, 8}), B(KFIELD_CAT_DVFIELDORDERS, {1})},
                    {I(KFIELD_CAT_ID, 2), I(KFIELD_CAT_PARENTID, 1), T(KFIELD_CAT_NAME, u"Novels")},
                    {I(KFIELD_CAT_ID, 9), I(KFIELD_CAT_PARENTID, 1)},
                    {I(KFIELD_CAT_ID, 5), I(KFIELD_CAT_PARENTID, 6), T(KFIELD_CAT_NAME, u"Loop A")},
                    {I(KFIELD_CAT_ID, 6), I(KFIELD_CAT_PARENTID, 5), T(KFIELD_CAT_NAME, u"Loop B")}},
                   RECORD_TYPE_CATEGORY);
  ASSERT_EQ(c.tree->Load(0, 0, nullptr), S_OK);
  // The nodes keep the order of the rows. Category 9 is dropped for want of a name, while the two
  // that form a loop stay.
  EXPECT_EQ(NodeIds(c.tree.get(), TREEKIND_CATEGORY), (std::vector<int>{0, 1, 3, 2, 5, 6}));

  const TREENODEINFO books = Info(c.tree.get(), TREEKIND_CATEGORY, 1);
  EXPECT_EQ(books.icon, 4);
  EXPECT_EQ(books.sort, 3);
  EXPECT_EQ(books.direction, 1);
  EXPECT_EQ(books.count, 12);
  EXPECT_EQ(books.hasChildren, 1);
  EXPECT_EQ(Info(c.tree.get(), TREEKIND_CATEGORY, 2).hasChildren, 0);
  EXPECT_EQ(Array(c.tree.get(), 1, NODEARRAY_FIELDSET), (std::vector<int>{7, 8}));
  EXPECT_EQ(Array(c.tree.get(), 1, NODEARRAY_FIELDORDER), (std::vector<int>{1, 0}));
  // These replace the stored columns when there are none or when columns and positions differ in
  // number, as with the 2 and 1 of category 3.
  const std::vector<int> defaults{static_cast<int>(KFIELD_TITLE), static_cast<int>(KFIELD_MEDIA),
                                  static_cast<int>(KFIELD_RATING), static_cast<int>(KFIELD_RELEASEDATE)};
  EXPECT_EQ(Array(c.tree.get(), 3, NODEARRAY_FIELDSET), defaults);  // lengths differed
  EXPECT_EQ(Array(c.tree.get(), 2, NODEARRAY_FIELDSET), defaults);  // none stored
  EXPECT_EQ(Array(c.tree.get(), 2, NODEARRAY_FIELDORDER), (std::vector<int>{0, 1, 3, 2}));

  // Descendants come sorted by id, although the row of 3 precedes that of 2, and do not include
  // the node itself.
  EXPECT_EQ(Array(c.tree.get(), 1, NODEARRAY_DESCENDANTS), (std::vector<int>{2, 3}));
  // Grandchildren count too. The loop of 5 and 6 is not reachable from the root, so neither
  // appears.
  EXPECT_EQ(Array(c.tree.get(), 0, NODEARRAY_DESCENDANTS), (std::vector<int>{1, 2, 3}));
  // Ancestors run from the root down and end with the node itself.
  EXPECT_EQ(Array(c.tree.get(), 3, NODEARRAY_ANCESTORS), (std::vector<int>{0, 1, 3}));
  // For a category without descendants the call succeeds but writes neither output, so a caller
  // has to initialise both before asking.
  const int untouched[] = {99};
  const int* values = untouched;
  int count = -5;
  ASSERT_EQ(c.tree->GetNodeArray(TREEKIND_CATEGORY, 2, NODEARRAY_DESCENDANTS, &values, &count), S_OK);
  EXPECT_EQ(values, untouched);
  EXPECT_EQ(count, -5);

  const char16_t* const* names = nullptr;
  ASSERT_EQ(c.tree->GetNodeNamePath(TREEKIND_CATEGORY, 3, NODEARRAY_NAMEPATH, &names, &count), S_OK);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::u16string(names[0]) + u"/" + names[1] + u"/" + names[2], u"Root/Books/Poems");
  // A parent chain that loops ends where it comes back.
  ASSERT_EQ(c.tree->GetNodeNamePath(TREEKIND_CATEGORY, 5, NODEARRAY_NAMEPATH, &names, &count), S_OK);
  // From 5 the chain goes to 6 and back to 5, where it stops: two names.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Array(c.tree.get(), 5, NODEARRAY_DESCENDANTS), (std::vector<int>{6}));

  // Refused are an unknown category, an array that categories do not have, and a number array
  // requested through the name call.
  EXPECT_EQ(c.tree->GetNodeArray(TREEKIND_CATEGORY, 42, NODEARRAY_ANCESTORS, &values, &count), E_FAIL);
  EXPECT_EQ(c.tree->GetNodeArray(TREEKIND_CATEGORY, 1, NODEARRAY_DATERANGE, &values, &count), E_FAIL);
  EXPECT_EQ(c.tree->GetNodeNamePath(TREEKIND_CATEGORY, 1, NODEARRAY_ANCESTORS, &names, &count), E_FAIL);

  // Renaming a node drops the cached paths that carry its old name.
  TREENODEINFO renamed = books;
  ASSERT_EQ(c.tree->UpdateNode(TREEKIND_CATEGORY, 1, u"Reading", &renamed), S_OK);
  // The path has to be fetched again after the rename, since the earlier array belonged to the old
  // name. It is asked for the child 3 to show that the change reaches below the renamed node.
  ASSERT_EQ(c.tree->GetNodeNamePath(TREEKIND_CATEGORY, 3, NODEARRAY_NAMEPATH, &names, &count), S_OK);
  EXPECT_EQ(std::u16string(names[1]), u"Reading");
  // Fixed nodes cannot be renamed.
  EXPECT_EQ(c.tree->UpdateNode(TREEKIND_FIXED, NODE_LIBRARY, u"x", &renamed), E_FAIL);
  const int columns[] = {5, 6, 7};
  ASSERT_EQ(c.tree->SetNodeArray(TREEKIND_CATEGORY, 1, NODEARRAY_FIELDSET, columns, 3), S_OK);
  EXPECT_EQ(Array(c.tree.get(), 1, NODEARRAY_FIELDSET), (std::vector<int>{5, 6, 7}));
  // Ancestors follow from the parent ids and so cannot be set; column lists can, but only on a
  // category that exists.
  EXPECT_EQ(c.tree->SetNodeArray(TREEKIND_CATEGORY, 1, NODEARRAY_ANCESTORS, columns, 3), E_FAIL);
  EXPECT_EQ(c.tree->SetNodeArray(TREEKIND_CATEGORY, 42, NODEARRAY_FIELDSET, columns, 3), E_FAIL);
}

TEST_F(TreeTest, StatusModeNodesFromTheCounts) {
  IntOption(InfoIntOption::OrganizeMode) = 1;
  // The number of items comes in KFIELD_RATING. Two rows mean no status, the one with -1 and the
  // one with no status at all, while the custom status "Away" is a case of its own.
  c.worker.SetRows(QUERY_STATUS_COUNTS, {{I(KFIELD_STATUS, 0), I(KFIELD_RATING, 2)},
                                         {I(KFIELD_STATUS, 4), I(KFIELD_RATING, 1)},
                                         {I(KFIELD_STATUS, -1), I(KFIELD_RATING, 3)},
                                         {I(KFIELD_RATING, 4)},
                                         {T(KFIELD_CUSTOMSTATUS, u"Away"), I(KFIELD_RATING, 8)},
                                         {I(KFIELD_STATUS, 12), I(KFIELD_RATING, 1)}});
  // "Ann" has no loans but is still listed; the row without a contact id gets no node.
  c.worker.SetRows(QUERY_STATUSTARGET_COUNTS,
                   {{L(KFIELD_CONTACT_ID, 5), T(KFIELD_CONTACT_NAME, u"Ann"), I(KFIELD_RATING, 0)},
                    {L(KFIELD_CONTACT_ID, 40000), T(KFIELD_CONTACT_NAME, u"Bob"), I(KFIELD_RATING, 2)},
                    {T(KFIELD_CONTACT_NAME, u"Nobody"), I(KFIELD_RATING, 2)}},
                   RECORD_TYPE_CONTACT);
  // Prepared as empty on purpose: a query without prepared rows would fail.
  c.worker.SetRows(QUERY_STATUSDATE_COUNTS, {});
  ASSERT_EQ(c.tree->Load(0, 0, nullptr), S_OK);
  // A status node's id is the base plus the status number, so gaps remain. Contacts are numbered
  // by position instead, and the date root stands there even without a range below it.
  EXPECT_EQ(NodeIds(c.tree.get(), TREEKIND_STATUS),
            (std::vector<int>{NODE_STATUS_ROOT, NODE_STATUS_BASE, NODE_STATUS_BASE + 4, NODE_STATUS_BASE + 12,
                              NODE_STATUS_NONE, NODE_TARGET_ROOT, NODE_TARGET_BASE, NODE_TARGET_BASE + 1,
                              NODE_DATE_ROOT}));
  std::u16string name;
  // 3 for status -1 plus 4 for the row without one. The 8 of the custom status are not included.
  EXPECT_EQ(Info(c.tree.get(), TREEKIND_STATUS, NODE_STATUS_NONE, &name).count, 7);
  EXPECT_EQ(Info(c.tree.get(), TREEKIND_STATUS, NODE_STATUS_BASE + 4).icon, 11);
  Info(c.tree.get(), TREEKIND_STATUS, NODE_STATUS_BASE + 12, &name);
  EXPECT_EQ(name, u"12");  // beyond the status names: shown by its number
  EXPECT_EQ(Info(c.tree.get(), TREEKIND_STATUS, NODE_STATUS_ROOT).hasChildren, 1);
  EXPECT_EQ(Info(c.tree.get(), TREEKIND_STATUS, NODE_DATE_ROOT).hasChildren, 0);

  const TREENODEINFO ann = Info(c.tree.get(), TREEKIND_STATUS, NODE_TARGET_BASE, &name);
  EXPECT_EQ(name, u"Ann");
  EXPECT_EQ(ann.count, 0);
  EXPECT_EQ(ann.parent, NODE_TARGET_ROOT);
  // Since a contact node's id holds just its position, the contact id, here as large as 40000, has
  // to be looked up through the tree. Past the last contact the answer is -1.
  EXPECT_EQ(c.tree->ContactOfNode(NODE_TARGET_BASE), 5);
  EXPECT_EQ(c.tree->ContactOfNode(NODE_TARGET_BASE + 1), 40000);
  EXPECT_EQ(c.tree->ContactOfNode(NODE_TARGET_BASE + 2), -1);
}

struct RangeCase {
  const char* name;
  // The third field is the day of the week, 0 for Sunday, and must fit the date, because weeks are
  // worked out around it.
  SYSTEMTIME now;
  // A case lists the ranges worth checking by date; those it leaves out are still covered by the
  // check for gaps.
  std::vector<std::pair<int, std::pair<DATE, DATE>>> ranges;  // range number, from and to
};

TEST_F(TreeTest, DateRangesAroundNowHaveNoGaps) {
  // Ranges count from the far future (0) to the far past (10), with this week as 5, Sunday to
  // Saturday. For Wednesday 15 May that is 12 to 18 May, with 4 and 6 the weeks on either side.
  // The outer ranges begin and end on month borders. The other cases put now on the first day of a
  // week, in the last second of one, and on a 31st, where counting months back could land on a day
  // that does not exist.
  const std::vector<RangeCase> cases = {
      {"Wednesday mid-May", {2024, 5, 3, 15, 10, 30, 0, 0},
       {{0, {Day(2025, 5, 1), Day(2025, 5, 1)}},
        {1, {Day(2024, 11, 1), DayEnd(2025, 4, 30)}},
        {2, {Day(2024, 7, 1), DayEnd(2024, 10, 31)}},
        {3, {Day(2024, 5, 26), DayEnd(2024, 6, 30)}},
        {4, {Day(2024, 5, 19), DayEnd(2024, 5, 25)}},
        {5, {Day(2024, 5, 12), DayEnd(2024, 5, 18)}},
        {6, {Day(2024, 5, 5), DayEnd(2024, 5, 11)}},
        {7, {Day(2024, 3, 1), DayEnd(2024, 5, 4)}},
        {8, {Day(2023, 11, 1), DayEnd(2024, 2, 29)}},
        {9, {Day(2023, 5, 1), DayEnd(2023, 10, 31)}},
        {10, {DayEnd(2023, 4, 30), DayEnd(2023, 4, 30)}}}},
      {"Sunday at ten", {2024, 6, 0, 2, 10, 0, 0, 0},
       {{5, {Day(2024, 6, 2), DayEnd(2024, 6, 8)}}, {4, {Day(2024, 6, 9), DayEnd(2024, 6, 15)}}}},
      {"Saturday before midnight", {2024, 3, 6, 30, 23, 59, 59, 0},
       {{3, {Day(2024, 4, 7), DayEnd(2024, 4, 30)}}, {7, {Day(2024, 1, 1), DayEnd(2024, 3, 16)}}}},
      {"last day of January", {2024, 1, 3, 31, 8, 0, 0, 0},
       {{0, {Day(2025, 1, 1), Day(2025, 1, 1)}}, {7, {Day(2023, 11, 1), DayEnd(2024, 1, 20)}},
        {10, {DayEnd(2022, 12, 31), DayEnd(2022, 12, 31)}}}},
  };
  IntOption(InfoIntOption::OrganizeMode) = 1;
  for (const RangeCase& test : cases) {
    SCOPED_TRACE(test.name);
    // Every case needs its own controllers, because the clock is handed over when they are built.
    Controllers local([&] { return test.now; });
    local.worker.SetRows(QUERY_STATUSDATE_COUNTS, {});
    ASSERT_EQ(local.tree->Load(0, 0, nullptr), S_OK);
    std::vector<std::pair<DATE, DATE>> all;
    for (int u = 0; u < DATE_RANGE_COUNT; ++u) {
      const double* range = nullptr;
      int count = 0;
      ASSERT_EQ(local.tree->GetDateRange(TREEKIND_STATUS, NODE_DATE_FIRST + u, NODEARRAY_DATERANGE, &range, &count),
                S_OK);
      ASSERT_EQ(count, 2);
      // The two values are copied at once, as the next call may reuse the array behind range.
      all.emplace_back(range[0], range[1]);
    }
    for (const auto& [u, expected] : test.ranges) {
      SCOPED_TRACE(u);
      // A DATE with a time of day is not exact in a double, so a tenth of a second is allowed,
      // still far below the one second that separates neighbouring ranges.
      EXPECT_NEAR(all[static_cast<std::size_t>(u)].first, expected.first, kSecond / 10);
      EXPECT_NEAR(all[static_cast<std::size_t>(u)].second, expected.second, kSecond / 10);
    }
    for (int u = 1; u < DATE_RANGE_COUNT; ++u) {
      SCOPED_TRACE(u);
      // Higher numbers lie earlier, so each range must end one second before the previous number
      // starts: range 5 ends on 18 May at 23:59:59 and range 4 starts on 19 May at 0:00.
      EXPECT_NEAR(all[static_cast<std::size_t>(u)].second, all[static_cast<std::size_t>(u - 1)].first - kSecond,
                  kSecond / 10);
    }
    const double* range = nullptr;
    int count = 0;
    // One number too far, and then a valid number under the wrong kind of node.
    EXPECT_EQ(local.tree->GetDateRange(TREEKIND_STATUS, NODE_DATE_FIRST + 11, NODEARRAY_DATERANGE, &range, &count),
              E_FAIL);
    EXPECT_EQ(local.tree->GetDateRange(TREEKIND_CATEGORY, NODE_DATE_FIRST, NODEARRAY_DATERANGE, &range, &count),
              E_FAIL);
  }
}

TEST_F(TreeTest, LoansCountInEveryRangeTheirDatesFallInto) {
  IntOption(InfoIntOption::OrganizeMode) = 1;
  // The first row begins in this week (12 to 18 May) and ends in the next, so its 2 items count in
  // both. The other rows have one date each and count in the single range that date falls into,
  // the oldest and the farthest.
  c.worker.SetRows(QUERY_STATUSDATE_COUNTS,
                   {{D(KFIELD_STATUSBEGINDATE, Day(2024, 5, 13) + 0.5), D(KFIELD_STATUSENDDATE, Day(2024, 5, 20)),
                     I(KFIELD_RATING, 2)},
                    {D(KFIELD_STATUSBEGINDATE, Day(2020, 1, 1)), I(KFIELD_RATING, 1)},
                    {D(KFIELD_STATUSENDDATE, Day(2030, 1, 1)), I(KFIELD_RATING, 4)}});
  ASSERT_EQ(c.tree->Load(0, 0, nullptr), S_OK);
  std::u16string name;
  EXPECT_EQ(Info(c.tree.get(), TREEKIND_STATUS, NODE_DATE_FIRST + 5, &name).count, 2);
  EXPECT_EQ(name, u"This week");
  EXPECT_EQ(Info(c.tree.get(), TREEKIND_STATUS, NODE_DATE_FIRST + 4).count, 2);
  EXPECT_EQ(Info(c.tree.get(), TREEKIND_STATUS, NODE_DATE_LAST).count, 1);
  EXPECT_EQ(Info(c.tree.get(), TREEKIND_STATUS, NODE_DATE_FIRST, &name).count, 4);
  // The farthest range starts on 1 May 2025 for this clock, and its name carries that year.
  EXPECT_NE(name.find(u"2025"), std::u16string::npos);
  const char16_t* text = nullptr;
  TREENODEINFO* info = nullptr;
  // No loan touches last week, so that range gets no node.
  EXPECT_EQ(c.tree->GetNode(TREEKIND_STATUS, NODE_DATE_FIRST + 6, &text, &info), E_FAIL);
  EXPECT_EQ(Info(c.tree.get(), TREEKIND_STATUS, NODE_DATE_ROOT).hasChildren, 1);
}

// Now is Wednesday 15 May 2024, 10:30: a due date of yesterday has passed,
// one of today has not.
TEST_F(TreeTest, OverdueLoansMarkTheirContactAndDateNodes) {
  IntOption(InfoIntOption::OrganizeMode) = 1;
  // For a contact the end date is the due date of its loans. The four rows cover a date that has
  // passed, one of today, none at all, and a contact without loans.
  c.worker.SetRows(QUERY_STATUSTARGET_COUNTS,
                   {{L(KFIELD_CONTACT_ID, 1), T(KFIELD_CONTACT_NAME, u"Late"), I(KFIELD_RATING, 2),
                     D(KFIELD_STATUSENDDATE, Day(2024, 5, 14))},
                    {L(KFIELD_CONTACT_ID, 2), T(KFIELD_CONTACT_NAME, u"Due today"), I(KFIELD_RATING, 1),
                     D(KFIELD_STATUSENDDATE, Day(2024, 5, 15))},
                    {L(KFIELD_CONTACT_ID, 3), T(KFIELD_CONTACT_NAME, u"No due date"), I(KFIELD_RATING, 1)},
                    {L(KFIELD_CONTACT_ID, 4), T(KFIELD_CONTACT_NAME, u"Without loans"), I(KFIELD_RATING, 0)}},
                   RECORD_TYPE_CONTACT);
  // Lent last week, due yesterday (this week): both ranges hold a late loan;
  // lent last week and due today: not late; lent long ago without a due date.
  c.worker.SetRows(QUERY_STATUSDATE_COUNTS,
                   {{D(KFIELD_STATUSBEGINDATE, Day(2024, 5, 6)), D(KFIELD_STATUSENDDATE, Day(2024, 5, 14)),
                     I(KFIELD_RATING, 1)},
                    {D(KFIELD_STATUSBEGINDATE, Day(2024, 5, 7)), D(KFIELD_STATUSENDDATE, Day(2024, 5, 15)),
                     I(KFIELD_RATING, 1)},
                    {D(KFIELD_STATUSBEGINDATE, Day(2020, 1, 1)), I(KFIELD_RATING, 1)}});
  ASSERT_EQ(c.tree->Load(0, 0, nullptr), S_OK);
  // Answers 1 or 0 as the tree marks the node, and -1 when the node is missing or the array does
  // not hold exactly one value, so a missing node is not taken for one that is on time.
  const auto overdue = [&](int node) {
    const int* values = nullptr;
    int count = 0;
    if (FAILED(c.tree->GetNodeArray(TREEKIND_STATUS, node, NODEARRAY_OVERDUE, &values, &count)) || count != 1)
      return -1;
    return values[0];
  };
  std::u16string name;
  Info(c.tree.get(), TREEKIND_STATUS, NODE_TARGET_BASE, &name);
  EXPECT_EQ(name, u"Late");  // the name stays the contact's: the list filters by it
  EXPECT_EQ(overdue(NODE_TARGET_BASE), 1);
  EXPECT_EQ(overdue(NODE_TARGET_BASE + 1), 0);
  EXPECT_EQ(overdue(NODE_TARGET_BASE + 2), 0);
  EXPECT_EQ(overdue(NODE_TARGET_BASE + 3), 0);
  // Both weeks also hold the loan due today, which is not late; a single late loan is enough to
  // mark a range.
  EXPECT_EQ(overdue(NODE_DATE_FIRST + 5), 1);  // this week
  EXPECT_EQ(overdue(NODE_DATE_FIRST + 6), 1);  // last week
  // A loan from 2020 without a due date is never late, however old it is.
  EXPECT_EQ(overdue(NODE_DATE_LAST), 0);
  // The mark stays on the contact itself and does not pass up to the root of the contacts.
  EXPECT_EQ(overdue(NODE_TARGET_ROOT), 0);
  EXPECT_EQ(overdue(NODE_DATE_FIRST + 1), -1);  // no such node
  const int* values = nullptr;
  int count = 0;
  // Categories have no such mark, so the request fails rather than answering 0.
  EXPECT_EQ(c.tree->GetNodeArray(TREEKIND_CATEGORY, 0, NODEARRAY_OVERDUE, &values, &count), E_FAIL);
}

TEST_F(TreeTest, RefreshCountsUpdatesCategoriesAndFixedNodes) {
  c.worker.SetRows(QUERY_CATEGORIES,
                   {{I(KFIELD_CAT_ID, 0), I(KFIELD_CAT_PARENTID, -1), T(KFIELD_CAT_NAME, u"Root"),
                     I(KFIELD_CAT_RECORDCOUNT, 5)},
                    {I(KFIELD_CAT_ID, 1), I(KFIELD_CAT_PARENTID, 0), T(KFIELD_CAT_NAME, u"Books"),
                     I(KFIELD_CAT_RECORDCOUNT, 5)}},
                   RECORD_TYPE_CATEGORY);
  ASSERT_EQ(c.tree->Load(0, 0, nullptr), S_OK);
  // A row without an id counts the unfiled items, and an id of a fixed node goes to that node. The
  // last row has an id but no count, which has to bring category 0 down from 5 to 0.
  c.worker.SetRows(QUERY_CATEGORY_COUNTS, {{I(KFIELD_CAT_ID, 1), I(KFIELD_CAT_RECORDCOUNT, 8)},
                                           {I(KFIELD_CAT_RECORDCOUNT, 3)},
                                           {I(KFIELD_CAT_ID, NODE_FAVORITES), I(KFIELD_CAT_RECORDCOUNT, 2)},
                                           {I(KFIELD_CAT_ID, 0)}},
                   RECORD_TYPE_CATEGORY);
  ASSERT_EQ(c.tree->RefreshCounts(0, 0, nullptr), S_OK);
  EXPECT_EQ(Info(c.tree.get(), TREEKIND_CATEGORY, 1).count, 8);
  EXPECT_EQ(Info(c.tree.get(), TREEKIND_CATEGORY, 0).count, 0);
  EXPECT_EQ(Info(c.tree.get(), TREEKIND_FIXED, NODE_UNFILED).count, 3);
  EXPECT_EQ(Info(c.tree.get(), TREEKIND_FIXED, NODE_FAVORITES).count, 2);
  // Not among the rows, so its count is 0.
  EXPECT_EQ(Info(c.tree.get(), TREEKIND_FIXED, NODE_HOLDING).count, 0);
}

class SaveCategoriesTest : public TreeTest {
protected:
  void SetUp() override {
    TreeTest::SetUp();
    c.worker.SetRows(QUERY_CATEGORIES,
                     {{I(KFIELD_CAT_ID, 0), I(KFIELD_CAT_PARENTID, -1), T(KFIELD_CAT_NAME, u"Root")},
                      {I(KFIELD_CAT_ID, 1), I(KFIELD_CAT_PARENTID, 0), T(KFIELD_CAT_NAME, u"Books"),
                       I(KFIELD_CAT_SORT, 4)},
                      {I(KFIELD_CAT_ID, 2), I(KFIELD_CAT_PARENTID, 0), T(KFIELD_CAT_NAME, u"Films")}},
                     RECORD_TYPE_CATEGORY);
    ASSERT_EQ(c.tree->Load(0, 0, nullptr), S_OK);
  }
  // Against the three loaded categories this table keeps 0 as it was, renames 1, leaves out 2 and
  // adds 4, so one call needs a write of every sort. The first argument 2 saves the whole table.
  HRESULT SaveTable() {
    const char16_t* names[] = {u"Root", u"Reading", u"Games"};
    const int ids[] = {0, 1, 4};
    const int parents[] = {-1, 0, 0};
    const int icons[] = {0, 0, 3};
    return c.tree->SaveCategories(2, names, ids, parents, icons, 3);
  }
};

TEST_F(SaveCategoriesTest, TableIsWrittenByDifference) {
  ASSERT_EQ(SaveTable(), S_OK);
  // All three writes lie inside one transaction.
  EXPECT_EQ(c.worker.transactions, (std::vector<std::string>{"begin", "end"}));
  // Removal, change and insertion come in this order. The unchanged root causes no write.
  ASSERT_EQ(c.worker.writes.size(), 3u);
  EXPECT_EQ(c.worker.writes[0].op, "remove");
  EXPECT_EQ(c.worker.writes[0].ids, std::vector<std::int64_t>{2});
  EXPECT_EQ(c.worker.writes[1].op, "modify");
  ASSERT_EQ(c.worker.writes[1].records.size(), 1u);
  IKestruneRecord* changed = c.worker.writes[1].records[0].get();
  const char16_t* name = nullptr;
  changed->GetString(KFIELD_CAT_NAME, &name);
  EXPECT_EQ(std::u16string(name), u"Reading");
  int sort = -1;
  changed->GetInt(KFIELD_CAT_SORT, &sort);
  EXPECT_EQ(sort, 4);  // an existing category keeps its sort
  const void* blob = nullptr;
  int size = 0;
  ASSERT_EQ(changed->GetBlob(KFIELD_CAT_DVFIELDIDS, &blob, &size), S_OK);
  // The row had no columns stored, so the four default ones are written, at four bytes each.
  EXPECT_EQ(size, 16);
  EXPECT_EQ(c.worker.writes[2].op, "insert");
  ASSERT_EQ(c.worker.writes[2].records.size(), 1u);
  int id = -1, icon = -1;
  c.worker.writes[2].records[0]->GetInt(KFIELD_CAT_ID, &id);
  c.worker.writes[2].records[0]->GetInt(KFIELD_CAT_ICON, &icon);
  EXPECT_EQ(id, 4);
  EXPECT_EQ(icon, 3);

  // Only the items of the category this client deleted are orphans.
  ASSERT_EQ(c.tree->DeleteOrphans(1, 0, 0), S_OK);
  ASSERT_EQ(c.worker.sqlRun.size(), 3u);
  // IN (2) limits the deletion to the category this client removed, and NOT IN spares the items if
  // that category exists in the store after all. This statement has to run first: the next two
  // look for attachments and copies whose record is gone, and would miss those of items deleted
  // after them.
  EXPECT_EQ(c.worker.sqlRun[0],
            "delete from KESTRUNE_RECORDS where SUBID NOTNULL AND SUBID IN (2) AND SUBID NOT IN (select ID from "
            "KESTRUNE_CATEGORIES);");
  EXPECT_EQ(c.worker.sqlRun[1],
            "delete from KESTRUNE_ATTACHMENTS where RECORDID NOTNULL AND RECORDID NOT IN (select ID from "
            "KESTRUNE_RECORDS);");
  EXPECT_EQ(c.worker.sqlRun[2], "delete from KESTRUNE_COPYINFO where RECORDID NOT IN (select ID from KESTRUNE_RECORDS);");
  // The first call used up the list of removed categories, so the statement for items is left out:
  // 3 plus 2 makes 5.
  ASSERT_EQ(c.tree->DeleteOrphans(1, 0, 0), S_OK);
  EXPECT_EQ(c.worker.sqlRun.size(), 5u);  // the attachments and copies only
  EXPECT_EQ(c.tree->DeleteOrphans(2, 0, 0), E_FAIL);
}

TEST_F(SaveCategoriesTest, FailedWriteRollsBackAndAnswersFailure) {
  c.worker.failWrites = true;
  EXPECT_EQ(SaveTable(), E_FAIL);
  // The failure ends the transaction with an abort, and no end follows.
  EXPECT_EQ(c.worker.transactions, (std::vector<std::string>{"begin", "abort"}));
  ASSERT_EQ(c.tree->DeleteOrphans(1, 0, 0), S_OK);
  EXPECT_EQ(c.worker.sqlRun.size(), 2u);  // nothing was deleted, so no items are orphans
}

TEST_F(SaveCategoriesTest, ReadOnlyLibraryWritesNothingAndDoesNotReload) {
  IntOption(InfoIntOption::ReadOnly) = 1;
  // Counted after the load in SetUp, so any further query made by saving would show. Saving still
  // answers S_OK.
  const std::size_t queries = c.worker.Calls().size();
  EXPECT_EQ(SaveTable(), S_OK);
  EXPECT_TRUE(c.worker.writes.empty());
  EXPECT_EQ(c.worker.Calls().size(), queries);
}

TEST_F(SaveCategoriesTest, SelectedCategoryIsModifiedWithDefaultColumns) {
  int* selection = nullptr;
  c.tree->GetSelection(1, &selection);
  *selection = 1;
  const char16_t* name = nullptr;
  TREENODEINFO* info = nullptr;
  ASSERT_EQ(c.tree->GetNode(TREEKIND_CATEGORY, 1, &name, &info), S_OK);
  // info points at the node inside the tree, so this edit is what the save below picks up. Mode 1
  // saves the selected category from the tree's own state and takes no table.
  info->direction = 1;
  ASSERT_EQ(c.tree->SaveCategories(1, nullptr, nullptr, nullptr, nullptr, 0), S_OK);
  ASSERT_EQ(c.worker.writes.size(), 1u);
  EXPECT_EQ(c.worker.writes[0].op, "modify");
  int direction = 0;
  c.worker.writes[0].records[0]->GetInt(KFIELD_CAT_SORTDIRECTION, &direction);
  EXPECT_EQ(direction, 1);
  *selection = NODE_UNFILED;
  // A fixed node is selected now, not a category: the call succeeds, but the number of writes
  // stays at 1.
  ASSERT_EQ(c.tree->SaveCategories(1, nullptr, nullptr, nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(c.worker.writes.size(), 1u);
}

TEST_F(SaveCategoriesTest, ColumnsOfTheCurrentView) {
  // GetColumns allocates both arrays and hands them to the caller, so they are copied and then
  // freed. On failure the result is {-1} and order keeps its earlier content.
  auto columns = [&](std::vector<int>* order) {
    int* fields = nullptr;
    int* positions = nullptr;
    int count = 0;
    if (FAILED(c.items->GetColumns(&fields, &positions, &count))) return std::vector<int>{-1};
    std::vector<int> result(fields, fields + count);
    order->assign(positions, positions + count);
    CoTaskMemFree(fields);
    CoTaskMemFree(positions);
    return result;
  };
  int* selection = nullptr;
  c.tree->GetSelection(1, &selection);
  std::vector<int> order;
  *selection = 1;
  // Category 1 has no columns of its own in these rows, so the four default ones and their
  // positions apply.
  EXPECT_EQ(columns(&order).size(), 4u);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 3, 2}));
  *selection = NODE_LIBRARY;
  // The library node is a heading without a list, so it has no columns; the favorites below do.
  EXPECT_EQ(columns(&order), std::vector<int>{-1});
  *selection = NODE_FAVORITES;
  EXPECT_EQ(columns(&order).size(), 4u);
  IntOption(InfoIntOption::OrganizeMode) = 1;
  // In this mode the columns no longer come from the selected category or fixed node, but the
  // title still stands first.
  EXPECT_EQ(columns(&order).front(), static_cast<int>(KFIELD_TITLE));
  IntOption(InfoIntOption::OrganizeMode) = 5;
  // An unknown mode has no columns, whatever is selected.
  EXPECT_EQ(columns(&order), std::vector<int>{-1});
}

}  // namespace
}  // namespace uictest
