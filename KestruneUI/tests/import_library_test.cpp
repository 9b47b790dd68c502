// The engine against a real PostgreSQL library: the in-library check,
// imports with their categories, the ready step and the reload. Skipped
// without a server (run through scripts/with-postgres.sh).
#include "QuorPublished.h"
#include "import/BottomPane.h"
#include "IKestruneItemListController.h"
#include "import_library_support.h"
#include "testdata/shell/selection_item_list.h"

namespace kestruneui::test {
namespace {

// Both literals lie above the signed 32-bit range, so the casts give negative values with the same
// bits. Only kNodeHolding ends up in an item's KFIELD_SUBID; an import under kNodeUnfiled leaves
// the item without a category.
constexpr std::int32_t kNodeHolding = static_cast<std::int32_t>(0xA0000007);
constexpr std::int32_t kNodeUnfiled = static_cast<std::int32_t>(0xA0000002);

// The item is stored before the search, so the code is found in the library and the task is ready
// at once, with no results and before RunUntilIdle has been called.
TEST_F(LibraryImportTest, CodeInTheLibraryIsNotDownloaded) {
  InsertItem({{KFIELD_TITLE, u"Owned"}, {KFIELD_EAN, u"4006680043321"}});
  server_.SetResponder([](const QByteArray&) { return ItemResponse("N", 2); });
  MakeEngine();
  *Option(InfoIntOption::ImportSearchCatalog) = 4;
  engine_->Search(u"4006680043321", 0, u"Keywords", nullptr);
  EXPECT_EQ(Task(0).state, IMPORTTASK_READY);
  EXPECT_EQ(Task(0).inLibrary, 1);
  EXPECT_EQ(Task(0).ResultCount(), 0);
  // A text that only matches when spliced into the SQL is a plain value.
  engine_->Search(u"x' OR '1'='1", 0, u"Keywords", nullptr);
  // Pasted between quotes, the text would close the string and add a condition that is true for
  // each row, and the owned item would set inLibrary to 1.
  EXPECT_EQ(Task(1).inLibrary, 0);
  ASSERT_TRUE(RunUntilIdle());
  // Catalogue value 4 has a single bit set, so a keyword search makes one request. A count of 1
  // therefore leaves no room for a request from the first search.
  EXPECT_EQ(server_.Targets().size(), 1) << "only the second search was sent";
}

TEST_F(LibraryImportTest, ImportsTakeTheTaskCategory) {
  server_.SetResponder([](const QByteArray&) { return ItemResponse("C", 3); });
  MakeEngine();
  *Option(InfoIntOption::ImportSearchCatalog) = 4;
  engine_->category = kNodeHolding;
  engine_->Search(u"held", 0, u"Keywords", nullptr);
  // A task keeps the category the engine had when Search was called. Changing it here, before
  // either download has been waited for, must not reach the first task.
  engine_->category = kNodeUnfiled;
  engine_->Search(u"unfiled", 0, u"Keywords", nullptr);
  ASSERT_TRUE(RunUntilIdle());
  ASSERT_EQ(Task(0).ResultCount(), 3);

  // Read before the import, because an imported result leaves the task's list and the index would
  // then name another one.
  const std::u16string title = ResultText(0, 1, KFIELD_TITLE);
  // The arguments are the task, keep open and the result index. This takes result 0 of the second
  // task; the next call takes result 1 of the first, whose list shrinks from 3 to 2.
  ASSERT_EQ(engine_->ImportResult(1, 1, 0), S_OK);
  ASSERT_EQ(engine_->ImportResult(0, 1, 1), S_OK);
  EXPECT_EQ(Task(0).ResultCount(), 2);
  EXPECT_EQ(ItemCount(), 2);

  IKestruneDataWorker* worker = nullptr;
  layer_->AcquireDataWorker(&worker);
  IKestruneRecordSet* ids = nullptr;
  ASSERT_EQ(worker->AcquireRecordSet(&ids, QUERY_ITEM_IDS_WHERE, nullptr, nullptr), S_OK);
  std::vector<std::int64_t> stored;
  for (int i = 0; i < 2; ++i) {
    IKestruneRecord* record = nullptr;
    ids->GetRecord(i, &record);
    std::int64_t id = 0;
    record->GetInt64(KFIELD_ID, &id);
    stored.push_back(id);
  }
  // The set goes back before the worker it came from, and both before Item borrows a worker of its
  // own in the loop below.
  worker->ReleaseRecordSet(&ids);
  layer_->ReleaseDataWorker(&worker);
  int withHolding = 0;
  int withoutCategory = 0;
  for (std::int64_t id : stored) {
    auto item = Item(id);
    ASSERT_TRUE(item);
    std::int32_t category = 0;
    // A field that can't be read and a stored 0 both count as no category.
    if (FAILED(item->GetInt(KFIELD_SUBID, &category)) || category == 0) ++withoutCategory;
    if (category == kNodeHolding) {
      ++withHolding;
      EXPECT_EQ(Text(item.get(), KFIELD_TITLE), title);
    }
  }
  EXPECT_EQ(withHolding, 1);
  EXPECT_EQ(withoutCategory, 1);

  // The last result with keep open: an empty list in a task that stays ready.
  engine_->shownTask = 0;
  // Index 0 works twice because the list closes up after each import: two results, then one, then
  // none.
  EXPECT_EQ(engine_->ImportResult(0, 1, 0), S_OK);
  EXPECT_EQ(engine_->ImportResult(0, 1, 0), S_OK);
  EXPECT_EQ(Task(0).ResultCount(), 0);
  EXPECT_EQ(Task(0).state, IMPORTTASK_READY);
  EXPECT_EQ(engine_->shownTask, -1);
  // The list is empty now, so index 0 is already past its end. The task itself still exists, which
  // makes this a check of the result index.
  EXPECT_EQ(engine_->ImportResult(0, 1, 0), E_INVALIDARG);
  EXPECT_EQ(engine_->ImportResult(0, 1, -1), E_INVALIDARG);
}

// A lone result is imported at once or left for the user, depending on the option and the kind of
// search. An import closes the task and empties its list; otherwise the task stays ready with its
// one result.
TEST_F(LibraryImportTest, SingleResultBehaviour) {
  server_.SetResponder([](const QByteArray&) { return ItemResponse("One", 1); });
  MakeEngine();
  *Option(InfoIntOption::ImportSearchCatalog) = 4;
  const struct {
    int behaviour;
    const char16_t* text;
    bool imported;
  } cases[] = {
      {0, u"keyword", true},
      {1, u"keyword", false},
      {1, u"9783499135994", true},  // a scanned EAN not in the library
  };
  // Each case adds one task and a closed task keeps its place, so row is also the task index. The
  // item count runs 1, 1, 2: the same response imported twice makes two items.
  int row = 0;
  int expectedItems = 0;
  for (const auto& c : cases) {
    *Option(InfoIntOption::SingleSearchResultBehavior) = c.behaviour;
    engine_->Search(c.text, 0, u"Keywords", nullptr);
    ASSERT_TRUE(RunUntilIdle());
    expectedItems += c.imported ? 1 : 0;
    EXPECT_EQ(Task(row).state, c.imported ? IMPORTTASK_CLOSED : IMPORTTASK_READY) << row;
    EXPECT_EQ(Task(row).ResultCount(), c.imported ? 0 : 1) << row;
    EXPECT_EQ(ItemCount(), expectedItems) << row;
    ++row;
  }
}

TEST_F(LibraryImportTest, RecommendationImportsEverything) {
  server_.SetResponder([](const QByteArray& target) {
    EXPECT_TRUE(target.contains("BrowseNode=530490"));
    return ItemResponse("R", 10);
  });
  MakeEngine();
  // For a BrowseNode search the second argument is the site. All ten results go into the library
  // without a call to ImportResult, and the task closes.
  engine_->Search(u"530490", 5, u"BrowseNode", u"VideoGames");
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Task(0).site, 5);
  EXPECT_EQ(Task(0).state, IMPORTTASK_CLOSED);
  EXPECT_EQ(Task(0).ResultCount(), 0);
  EXPECT_EQ(ItemCount(), 10);
}

TEST_F(LibraryImportTest, ReloadRefreshesTheChosenFieldsOnly) {
  const std::int64_t id = InsertItem({{KFIELD_TITLE, u"Old title"},
                                      {KFIELD_PUBLISHER, u"Old publisher"},
                                      {KFIELD_ASIN, u"B000RELOAD"},
                                      {KFIELD_GENRE, u"Kept genre"}});
  server_.SetResponder([](const QByteArray& target) {
    EXPECT_TRUE(target.contains("ItemId=B000RELOAD"));
    return QByteArray("<ItemLookupResponse><Items><Item><ASIN>B000RELOAD</ASIN><ItemAttributes>"
                      "<Title>New title</Title><Publisher>New publisher</Publisher><Genre>New genre</Genre>"
                      "</ItemAttributes></Item></Items></ItemLookupResponse>");
  });
  MakeEngine();
  // Genre is in the chosen set although a reload leaves it alone, so choosing a field is not
  // enough to have it replaced. The title is offered by the response but not chosen.
  engine_->reloadFieldIds = {static_cast<std::int32_t>(KFIELD_PUBLISHER), static_cast<std::int32_t>(KFIELD_GENRE)};
  // For a reload the second argument is the id of the item to refresh, not a site. The item is
  // changed in place, so the count stays 1.
  engine_->Search(u"B000RELOAD", id, u"ReloadWithASIN", nullptr);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Task(0).state, IMPORTTASK_CLOSED);
  auto item = Item(id);
  ASSERT_TRUE(item);
  EXPECT_EQ(Text(item.get(), KFIELD_PUBLISHER), u"New publisher");
  EXPECT_EQ(Text(item.get(), KFIELD_TITLE), u"Old title") << "not in the chosen set";
  EXPECT_EQ(Text(item.get(), KFIELD_GENRE), u"Kept genre") << "never taken by a reload";
  EXPECT_EQ(ItemCount(), 1);
}

TEST_F(LibraryImportTest, ReloadBarSearchesEachSelectedItemOnItsSiteInChunks) {
  const std::int64_t first = InsertItem({{KFIELD_TITLE, u"One"}, {KFIELD_ASIN, u"B0000000A1"}});
  // The second item was found on site 2.
  std::int64_t second = 0;
  {
    // Built by hand because InsertItem takes text fields only and the site is a number.
    auto record = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
    record->SetType(1);
    record->SetString(KFIELD_TITLE, u"Two");
    record->SetString(KFIELD_ASIN, u"B0000000B2");
    record->SetInt(KFIELD_AMAZONSITE, 2);
    IKestruneDataWorker* worker = nullptr;
    layer_->AcquireDataWorker(&worker);
    IKestruneRecord* records[] = {record.get()};
    EXPECT_EQ(worker->InsertRecords(records, 1), S_OK);
    layer_->ReleaseDataWorker(&worker);
    record->GetInt64(KFIELD_ID, &second);
  }
  const std::int64_t third = InsertItem({{KFIELD_TITLE, u"Three"}, {KFIELD_ASIN, u"B0000000C3"}});
  InsertItem({{KFIELD_TITLE, u"No code"}});
  server_.SetResponder([](const QByteArray&) { return std::optional<QByteArray>(); });  // held: tasks stay running
  MakeEngine();
  kestrune::testing::SelectionItemList list;
  // 70,000 ids, of which the three items and the one without a code exist.
  for (std::int64_t id = 1; list.selection.size() < 70000; ++id) list.selection.push_back(id + 1000000);
  // The other ids run from 1,000,001 upwards. The real ones sit near the start, in the middle and
  // in the very last place, so a chunk that is dropped or cut short loses one of the expected
  // searches. 70,000 is also more than the 65,535 bind parameters one PostgreSQL statement can
  // carry.
  list.selection[10] = first;
  list.selection[35000] = second;
  list.selection[69999] = third;
  quor::Publish<IKestruneItemListController>(&list);
  IKestruneCtlPool* pool = nullptr;
  {
    // The pane takes the engine over, so from here on it is reached through pane.Engine() and no
    // longer through engine_.
    CCtlBottomPane pane(nullptr, &pool, std::move(engine_));
    pane.Engine().primarySite = 0;
    *Option(InfoIntOption::AmazonECSSite) = 4;
    SendMessageW(&pane, UWM_PANE_SETMODE, 2, 0);
    pane.OnReload();
    std::vector<std::pair<std::u16string, int>> searched;
    for (const auto& task : pane.Engine().Tasks()) searched.emplace_back(task->keyword, task->site);
    // Tasks come in selection order. The first and third items have no stored site and use site 4
    // from the option; the second keeps its own site 2.
    EXPECT_EQ(searched, (std::vector<std::pair<std::u16string, int>>{
                            {u"B0000000A1", 4}, {u"B0000000B2", 2}, {u"B0000000C3", 4}}));
    // The engine was set to 0 above, so the 4 comes from the option, and the search on site 2 must
    // not leave its own value behind.
    EXPECT_EQ(pane.Engine().primarySite, 4) << "the primary site is the same afterwards";
    EXPECT_EQ(pane.Engine().Tasks()[0]->parameter, first);
  }
  // The list is a local object, so it is withdrawn before it goes out of scope, and after the pane
  // has been destroyed at the end of its block.
  quor::Unpublish<IKestruneItemListController>();
  server_.Release();
}

}  // namespace
}  // namespace kestruneui::test
