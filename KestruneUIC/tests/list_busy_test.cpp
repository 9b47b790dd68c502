// Busy states, stopping and icon generation: the cross-thread cases of the
// item-list controller, its list worker and its icon worker.
#include <future>
#include <set>
#include <thread>

#include "IKestruneTheme.h"
#include "KestruneQueryIds.h"
#include "controllers.h"
#include "platform/taskmem.h"

namespace uictest {
namespace {

// A theme that knows which records have icons; making one can be held. The
// icon calls are the only ones the controller makes.
class RecordingTheme : public IKestruneTheme {
public:
  // The theme is a member of the fixture, so the reference counts are constants and Release never
  // deletes it.
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT LoadThemes() override { return E_NOTIMPL; }
  HRESULT ReleaseImages() override { return E_NOTIMPL; }
  HRESULT GetIconImageList(HIMAGELIST*) override { return E_NOTIMPL; }
  HRESULT GetThemeCount(int*) override { return E_NOTIMPL; }
  HRESULT GetThemeInfo(int, SAFEARRAY**) override { return E_NOTIMPL; }
  HRESULT GetTemplateCount(int, int*) override { return E_NOTIMPL; }
  HRESULT GetTemplateInfo(int, int, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**) override { return E_NOTIMPL; }
  HRESULT GetThemeData(int, const char16_t*, void**, int*) override { return E_NOTIMPL; }
  HRESULT SelectTheme(const char16_t*, int) override { return E_NOTIMPL; }
  HRESULT GetCurrentTheme(const char16_t**, int*, int*) override { return E_NOTIMPL; }
  HRESULT PrepareShelfImages(int) override { return E_NOTIMPL; }
  HRESULT RenderTemplate(IKestruneRecord**, int, TEMPLATEKIND, char**) override { return E_NOTIMPL; }
  HRESULT ReleaseItemIcons(const std::int64_t*, int) override { return E_NOTIMPL; }
  HRESULT RenderItemPicture(IKestruneRecord*, int, void*, int, int, int, BYTE**, int*) override { return E_NOTIMPL; }

  // A lookup answers at once from m_made and leaves index alone. Any other call counts itself
  // inside, waits while the theme is held, and only then records the icon, so a test can freeze
  // the icon worker in the middle of one record.
  HRESULT GenerateItemIcon(IKestruneRecord* record, int, int lookupOnly, int* index) override {
    std::unique_lock lock(m_lock);
    std::int64_t id = -1;
    record->GetInt64(KFIELD_ID, &id);
    if (lookupOnly) return m_made.count(id) ? S_OK : E_FAIL;
    ++m_inside;
    m_changed.notify_all();
    // Waiting gives up m_lock, so Unhold, Give and lookups from other threads can still run while
    // an icon is held.
    m_changed.wait(lock, [this] { return !m_holding; });
    --m_inside;
    m_made.insert(id);
    ++m_generated;
    *index = static_cast<int>(m_made.size());
    return S_OK;
  }
  // Marks an icon as existing without counting it in m_generated.
  void Give(std::int64_t id) {
    std::lock_guard lock(m_lock);
    m_made.insert(id);
  }
  void Hold() {
    std::lock_guard lock(m_lock);
    m_holding = true;
  }
  void Unhold() {
    std::lock_guard lock(m_lock);
    m_holding = false;
    m_changed.notify_all();
  }
  // Returns once a worker is inside GenerateItemIcon. Call it after Hold; without a hold the
  // worker may enter and leave before this thread sees m_inside above 0, and the wait might not
  // end.
  void WaitInside() {
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_inside > 0; });
  }
  int Generated() {
    std::lock_guard lock(m_lock);
    return m_generated;
  }

private:
  // Guards all the fields below, which both the test thread and the controller's workers use.
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::set<std::int64_t> m_made;
  bool m_holding = false;
  int m_inside = 0;
  int m_generated = 0;
};

// Each test starts with the unfiled node selected and three records titled a, b and c, and steers
// the workers by holding either the data worker or the theme.
class ListBusyTest : public ::testing::Test {
protected:
  ListBusyTest() : c(FixedNow, &theme) {}

  void SetUp() override {
    ResetOptions();
    int* selection = nullptr;
    // GetSelection hands out a pointer to the tree's own selection, so writing through it selects
    // the node that the next load reads.
    c.tree->GetSelection(1, &selection);
    *selection = NODE_UNFILED;
    c.worker.SetRows(QUERY_ITEMS_WHERE, {{L(KFIELD_ID, 1), T(KFIELD_TITLE, u"a")},
                                         {L(KFIELD_ID, 2), T(KFIELD_TITLE, u"b")},
                                         {L(KFIELD_ID, 3), T(KFIELD_TITLE, u"c")}});
    c.worker.SetRows(QUERY_ITEM_PICTURES, {{L(KFIELD_ID, 0)}});
  }

  int Bits() {
    int bits = -1;
    EXPECT_EQ(c.items->GetBusyState(&bits, nullptr), S_OK);
    return bits;
  }
  // Waits for exactly this set of bits, not for a subset. Wait only for a state that is held or
  // final: a passing one can be missed between two polls, and the loop has no timeout.
  void WaitBits(int wanted) {
    while (Bits() != wanted) std::this_thread::yield();
  }
  // The ids of the picture queries, in order.
  std::vector<std::u16string> PictureQueries() {
    std::vector<std::u16string> ids;
    for (const QueryCall& call : c.worker.Calls()) {
      // The first parameter is the record id as text, such as i8:3 for id 3.
      if (call.queryId == QUERY_ITEM_PICTURES) ids.push_back(call.parameters.at(0));
    }
    return ids;
  }

  RecordingTheme theme;
  Controllers c;
};

TEST_F(ListBusyTest, LoadReportsLoadingUntilTheRunEndsAndRefusesQueriesMeanwhile) {
  // Holding the worker before the load keeps the run from ending, so the checks below can't race
  // with it.
  c.worker.Hold();
  ASSERT_EQ(c.items->Load(), S_OK);
  c.worker.WaitForHeldCall();
  EXPECT_EQ(Bits(), ILC_BUSY_LOADING);
  int count = 0;
  EXPECT_EQ(c.items->GetItemCount(&count), E_FAIL);
  const char16_t* const* names = nullptr;
  const int* counts = nullptr;
  // A refused call must still report 0 groups, so that a caller looping over the count does
  // nothing.
  EXPECT_EQ(c.items->GetGroupCounts(3, &names, &counts, &count), E_FAIL);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(c.items->Sort(), E_FAIL);
  c.worker.Unhold();
  WaitBits(0);
  ASSERT_EQ(c.items->GetItemCount(&count), S_OK);
  EXPECT_EQ(count, 3);
}

TEST_F(ListBusyTest, StopLoadReportsStoppingUntilTheWorkerReturns) {
  c.worker.Hold();
  ASSERT_EQ(c.items->Load(), S_OK);
  c.worker.WaitForHeldCall();
  // StopLoad doesn't return until the worker does, so it runs on its own thread; called here
  // directly, it would never reach the Unhold below.
  auto stopping = std::async(std::launch::async, [&] { return c.items->StopLoad(); });
  WaitBits(ILC_BUSY_LOADING | ILC_BUSY_STOPPING);
  c.worker.Unhold();
  EXPECT_EQ(stopping.get(), S_OK);
  EXPECT_EQ(Bits(), 0);
}

// The display order is 3, 2, 1. Record 2 already has an icon, so pictures are queried for 3 and
// then 1, and two icons are made.
TEST_F(ListBusyTest, ShelfViewMakesTheMissingIconsInDisplayOrder) {
  IntOption(InfoIntOption::ViewType) = 3;
  IntOption(InfoIntOption::QuickviewSortDir) = 1;  // title descending: c, b, a
  theme.Give(2);
  theme.Hold();
  ASSERT_EQ(c.items->Load(), S_OK);
  theme.WaitInside();
  WaitBits(ILC_BUSY_ICONS);  // the list worker ends while the icon is being made
  theme.Unhold();
  WaitBits(0);
  EXPECT_EQ(PictureQueries(), (std::vector<std::u16string>{u"i8:3", u"i8:1"}));
  EXPECT_EQ(theme.Generated(), 2);
}

// The lookups succeed for all three records, so neither the load nor the explicit restart has
// anything to make. Bits are read right after the restart, without waiting, because no worker may
// have been started.
TEST_F(ListBusyTest, ListWhoseIconsAllExistStartsNoIconWorker) {
  IntOption(InfoIntOption::ViewType) = 2;
  for (std::int64_t id : {1, 2, 3}) theme.Give(id);
  c.LoadAndWait();
  EXPECT_TRUE(PictureQueries().empty());
  ASSERT_EQ(c.items->RestartIconGeneration(), S_OK);
  EXPECT_EQ(Bits(), 0);
}

TEST_F(ListBusyTest, ListAndDetailViewsMakeNoIcons) {
  // These view types load without a picture query. The theme therefore still has no icons at the
  // end, and the restart, with view type 4 set, queries all three records.
  for (int viewType : {0, 1, 4}) {
    IntOption(InfoIntOption::ViewType) = viewType;
    c.LoadAndWait();
  }
  EXPECT_TRUE(PictureQueries().empty());
  // RestartIconGeneration works whatever the view type.
  ASSERT_EQ(c.items->RestartIconGeneration(), S_OK);
  c.WaitIdle();
  EXPECT_EQ(PictureQueries().size(), 3u);
}

TEST_F(ListBusyTest, StopWhileAnIconIsMadeWaitsForThatRecordOnly) {
  IntOption(InfoIntOption::ViewType) = 3;
  theme.Hold();
  ASSERT_EQ(c.items->Load(), S_OK);
  theme.WaitInside();
  auto stopping = std::async(std::launch::async, [&] { return c.items->StopIconGeneration(); });
  // The stop must be seen as pending before the theme is released; otherwise the worker could go
  // on to the second record and the counts of 1 below would not hold.
  WaitBits(ILC_BUSY_ICONS | ILC_BUSY_ICONS_STOPPING);
  theme.Unhold();
  EXPECT_EQ(stopping.get(), S_OK);
  EXPECT_EQ(Bits(), 0);
  EXPECT_EQ(theme.Generated(), 1);
  EXPECT_EQ(PictureQueries().size(), 1u);
}

TEST_F(ListBusyTest, NewLoadStopsTheIconsAndStartsThemForTheNewList) {
  IntOption(InfoIntOption::ViewType) = 3;
  theme.Hold();
  ASSERT_EQ(c.items->Load(), S_OK);
  theme.WaitInside();
  // The new rows are set while the icon worker is held in the first list, so the second load is
  // the one that reads them.
  c.worker.SetRows(QUERY_ITEMS_WHERE, {{L(KFIELD_ID, 7), T(KFIELD_TITLE, u"z")}});
  // Run on another thread because the load has to stop an icon worker that is still held.
  auto loading = std::async(std::launch::async, [&] { return c.items->Load(); });
  theme.Unhold();
  EXPECT_EQ(loading.get(), S_OK);
  c.WaitIdle();
  // Nothing fixes how many old icons are made between Unhold and the stop, so only the ends are
  // checked: record 1 of the old list comes first and record 7 of the new list last.
  const std::vector<std::u16string> queries = PictureQueries();
  ASSERT_FALSE(queries.empty());
  EXPECT_EQ(queries.front(), u"i8:1");
  EXPECT_EQ(queries.back(), u"i8:7");
}

TEST_F(ListBusyTest, ResetEmptiesTheListAndTheSelection) {
  c.LoadAndWait();
  const std::int64_t ids[] = {1, 2};
  ASSERT_EQ(c.items->SetSelection(1, ids, 2), S_OK);
  ASSERT_EQ(c.items->Reset(), S_OK);
  // Both outputs start with values other than the expected ones, so a call that left them alone
  // would fail the checks.
  const std::int64_t* selected = ids;
  int count = -1;
  ASSERT_EQ(c.items->GetSelection(1, &selected, &count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(selected, nullptr);
  // After Reset there is no list at all, which is reported as a failure and not as a count of 0.
  EXPECT_EQ(c.items->GetItemCount(&count), E_FAIL);
  // Resetting must also leave no result set of the worker open.
  EXPECT_EQ(c.worker.OpenSets(), 0);
}

// Only kind 1 is accepted here; kind 2 is refused for both setting and reading. GetSelection gives
// a pointer that the caller doesn't free, while CopySelection allocates an array that the caller
// releases with CoTaskMemFree.
TEST_F(ListBusyTest, SelectionKindsAndCopies) {
  const std::int64_t ids[] = {4, 5, 6};
  EXPECT_EQ(c.items->SetSelection(2, ids, 3), E_FAIL);
  const std::int64_t* selected = nullptr;
  int count = 0;
  EXPECT_EQ(c.items->GetSelection(2, &selected, &count), E_FAIL);
  ASSERT_EQ(c.items->SetSelection(1, ids, 3), S_OK);
  ASSERT_EQ(c.items->GetSelection(1, &selected, &count), S_OK);
  EXPECT_EQ(std::vector<std::int64_t>(selected, selected + count), (std::vector<std::int64_t>{4, 5, 6}));
  std::int64_t* copy = nullptr;
  ASSERT_EQ(c.items->CopySelection(1, &copy, &count), S_OK);
  EXPECT_EQ(std::vector<std::int64_t>(copy, copy + count), (std::vector<std::int64_t>{4, 5, 6}));
  CoTaskMemFree(copy);
  // A null pointer with count 0 clears the selection. The copy is then null too, replacing the
  // address freed above.
  ASSERT_EQ(c.items->SetSelection(1, nullptr, 0), S_OK);
  ASSERT_EQ(c.items->CopySelection(1, &copy, &count), S_OK);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(count, 0);
}

// Other threads copy the selection while the user-interface thread changes it.
TEST_F(ListBusyTest, SelectionCopiesFromOtherThreadsSeeWholeSelections) {
  std::atomic<bool> done{false};
  auto reader = std::async(std::launch::async, [&] {
    int torn = 0;
    while (!done) {
      std::int64_t* copy = nullptr;
      int count = 0;
      c.items->CopySelection(1, &copy, &count);
      // Each selection holds one repeated value, so a copy with two different values mixes two
      // selections. Copies with fewer than two entries can't show this and are skipped by the
      // loop.
      for (int i = 1; i < count; ++i) torn += copy[i] != copy[0];
      CoTaskMemFree(copy);
    }
    return torn;
  });
  for (int round = 0; round < 2000; ++round) {
    // Round 9 stores three times the value 9, round 10 four times the value 10: both length and
    // content change every time.
    const std::vector<std::int64_t> ids(static_cast<std::size_t>(round % 7 + 1), round);
    c.items->SetSelection(1, ids.data(), static_cast<int>(ids.size()));
  }
  // Must come before reader.get(), since the reader loops until it sees the flag.
  done = true;
  EXPECT_EQ(reader.get(), 0);
}

}  // namespace
}  // namespace uictest
