// The controllers against the PostgreSQL store on the throwaway server: tag
// counts and tag loads, item searches, and the category table saved by
// difference with its orphans.
#include <optional>

#include "KestruneQueryIds.h"
#include "StoreCalls.h"
#include "controllers.h"
#include "pg_support.h"

namespace uictest {
namespace {

class PgIntegrationTest : public pgtest::PgLibraryTest {
protected:
  void SetUp() override {
    pgtest::PgLibraryTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetOptions();
    builder = kestruneuic::CreateObject<IKestruneSQL>(u"KestruneDLPG", u"IKestruneSQL");
    ASSERT_NE(builder, nullptr);
    c.emplace();
    c->Rewire(layer_, builder.get());
  }
  void TearDown() override {
    c.reset();
    if (worker_) layer_->ReleaseDataWorker(&worker_);
    pgtest::PgLibraryTest::TearDown();
  }

  std::int64_t AddItem(const Row& row) {
    RootPtr<IKestruneRecord> item = MakeRecord(row);
    IKestruneRecord* records[] = {item.get()};
    EXPECT_EQ(worker->InsertRecords(records, 1), S_OK);
    std::int64_t id = -1;
    item->GetInt64(KFIELD_ID, &id);
    return id;
  }
  int StoredItems(std::int64_t id) {
    kestruneuic::SetLease set(worker, QUERY_ITEM_ATTACHMENTS, nullptr, kestruneuic::Int64Parameter(id));
    return set.Count();
  }

  RootPtr<IKestruneSQL> builder;
  std::optional<Controllers> c;
};

TEST_F(PgIntegrationTest, TagCountsAndTagLoads) {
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
  EXPECT_EQ(list, (std::vector<std::pair<std::u16string, int>>{
                      {u"All items", 3}, {u"Untagged", 1}, {u"a", 1}, {u"b", 2}}));

  IntOption(InfoIntOption::OrganizeMode) = 2;
  const std::vector<std::pair<std::vector<int>, std::vector<std::u16string>>> cases = {
      {{0}, {u"one", u"three", u"two"}}, {{1}, {u"three"}}, {{3}, {u"one", u"two"}}, {{2, 3}, {u"one"}}};
  for (const auto& [selection, titles] : cases) {
    ASSERT_EQ(c->tags->SelectTags(1, selection.data(), static_cast<int>(selection.size())), S_OK);
    c->LoadAndWait();
    EXPECT_EQ(c->Column(KFIELD_TITLE), titles);
  }
}

TEST_F(PgIntegrationTest, SearchFindsTheMatchingItem) {
  AddItem({T(KFIELD_TITLE, u"Blue River")});
  AddItem({T(KFIELD_TITLE, u"Green Lake")});
  ASSERT_EQ(QuorRegisterReference(u"IKestruneSQL", builder.get()), S_OK);
  ASSERT_EQ(c->items->Search(1, u"river"), S_OK);
  c->WaitIdle();
  QuorRemoveReference(u"IKestruneSQL");
  EXPECT_EQ(c->Column(KFIELD_TITLE), std::vector<std::u16string>{u"Blue River"});
}

TEST_F(PgIntegrationTest, CategoryTableSaveKeepsCategoriesOfOtherUsers) {
  ASSERT_EQ(c->tree->Load(0, 0, nullptr), S_OK);
  int count = 0;
  ASSERT_EQ(c->tree->GetNodeCount(TREEKIND_CATEGORY, &count), S_OK);
  ASSERT_GE(count, 3);
  std::vector<std::u16string> names;
  std::vector<int> ids, parents, icons;
  for (int i = 0; i < count; ++i) {
    int id = 0;
    const char16_t* name = nullptr;
    TREENODEINFO* info = nullptr;
    c->tree->GetNodeIdAt(TREEKIND_CATEGORY, i, &id);
    c->tree->GetNode(TREEKIND_CATEGORY, id, &name, &info);
    names.emplace_back(name);
    ids.push_back(id);
    parents.push_back(info->parent);
    icons.push_back(info->icon);
  }
  const int deleted = ids.back();
  RootPtr<IKestruneRecord> theirs =
      MakeRecord({I(KFIELD_CAT_ID, 500), I(KFIELD_CAT_PARENTID, 0), T(KFIELD_CAT_NAME, u"Theirs")},
                 RECORD_TYPE_CATEGORY);
  IKestruneRecord* records[] = {theirs.get()};
  ASSERT_EQ(worker->InsertRecords(records, 1), S_OK);
  const std::int64_t inDeleted = AddItem({T(KFIELD_TITLE, u"gone"), I(KFIELD_SUBID, deleted)});
  const std::int64_t inTheirs = AddItem({T(KFIELD_TITLE, u"theirs"), I(KFIELD_SUBID, 500)});

  names.pop_back();
  ids.pop_back();
  parents.pop_back();
  icons.pop_back();
  names[1] = u"Renamed";
  std::vector<const char16_t*> namePointers;
  for (const auto& name : names) namePointers.push_back(name.c_str());
  ASSERT_EQ(c->tree->SaveCategories(2, namePointers.data(), ids.data(), parents.data(), icons.data(),
                                    static_cast<int>(ids.size())),
            S_OK);
  const char16_t* name = nullptr;
  TREENODEINFO* info = nullptr;
  EXPECT_EQ(c->tree->GetNode(TREEKIND_CATEGORY, 500, &name, &info), S_OK);
  EXPECT_EQ(c->tree->GetNode(TREEKIND_CATEGORY, deleted, &name, &info), E_FAIL);
  ASSERT_EQ(c->tree->GetNode(TREEKIND_CATEGORY, ids[1], &name, &info), S_OK);
  EXPECT_EQ(std::u16string(name), u"Renamed");

  ASSERT_EQ(c->tree->DeleteOrphans(1, 0, 0), S_OK);
  EXPECT_EQ(StoredItems(inDeleted), 0);
  EXPECT_EQ(StoredItems(inTheirs), 1);
}

TEST_F(PgIntegrationTest, AbortedManagedTransactionWritesNothing) {
  ASSERT_EQ(worker->BeginManagedTransaction(), S_OK);
  RootPtr<IKestruneRecord> category =
      MakeRecord({I(KFIELD_CAT_ID, 700), I(KFIELD_CAT_PARENTID, 0), T(KFIELD_CAT_NAME, u"Never")},
                 RECORD_TYPE_CATEGORY);
  IKestruneRecord* records[] = {category.get()};
  ASSERT_EQ(worker->InsertRecords(records, 1), S_OK);
  ASSERT_EQ(worker->AbortManagedTransaction(), S_OK);
  EXPECT_EQ(worker->AbortManagedTransaction(), E_FAIL);
  ASSERT_EQ(c->tree->Load(0, 0, nullptr), S_OK);
  const char16_t* name = nullptr;
  TREENODEINFO* info = nullptr;
  EXPECT_EQ(c->tree->GetNode(TREEKIND_CATEGORY, 700, &name, &info), E_FAIL);
}

}  // namespace
}  // namespace uictest
