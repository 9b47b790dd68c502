// The controllers against the PostgreSQL store on the throwaway server: tag
// counts and tag loads, item searches, and the category table saved by
// difference with its orphans.
#include <optional>

#include "KestruneQueryIds.h"
#include "StoreCalls.h"
#include "store_scenarios.h"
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

  std::int64_t AddItem(const Row& row) { return uictest::AddItem(worker, row); }

  RootPtr<IKestruneSQL> builder;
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
  EXPECT_EQ(list, (std::vector<std::pair<std::u16string, int>>{
                      {u"All items", 3}, {u"Untagged", 1}, {u"a", 1}, {u"b", 2}}));

}

TEST_F(PgIntegrationTest, TagModeLoadsTheItemsCarryingEverySelectedTag) { CheckTagModeLoads(*c, worker); }

TEST_F(PgIntegrationTest, SearchFindsTheMatchingItem) {
  AddItem({T(KFIELD_TITLE, u"Blue River")});
  AddItem({T(KFIELD_TITLE, u"Green Lake")});
  ASSERT_EQ(QuorRegisterReference(u"IKestruneSQL", builder.get()), S_OK);
  ASSERT_EQ(c->items->Search(1, u"river"), S_OK);
  c->WaitIdle();
  QuorRemoveReference(u"IKestruneSQL");
  EXPECT_EQ(c->Column(KFIELD_TITLE), std::vector<std::u16string>{u"Blue River"});
}

TEST_F(PgIntegrationTest, CategoryTableSaveKeepsCategoriesOfOtherUsers) { CheckCategoryTableSave(*c, worker); }

TEST_F(PgIntegrationTest, AbortedManagedTransactionWritesNothing) { CheckAbortedTransaction(*c, worker); }

}  // namespace
}  // namespace uictest
