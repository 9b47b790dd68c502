// The controllers against the real SQLite store and SQL builder: the tag
// fixture, tag edits, item loads and searches, category writes shared with
// another user of the library.
#include <optional>

#include "KestruneQueryIds.h"
#include "QuorPublished.h"
#include "StoreCalls.h"
#include "store_scenarios.h"
#include "platform/text.h"

namespace uictest {
namespace {

// Runs the controllers against a SQLite library created in a temporary folder, one for each test.
// Items are written through a data worker of the fixture's own, loaded and edited through the
// controllers, and stored tags are read back from the store instead of from the controllers'
// lists. The layer must be open before the worker is acquired and the controllers are wired to it,
// and TearDown undoes this in reverse. Searches need the builder published until they are idle.
class SQLiteIntegrationTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetOptions();
    layer = quor::CreateObject<IKestruneDataLayer>(u"KestruneDL", u"IKestruneDataLayer");
    builder = quor::CreateObject<IKestruneSQL>(u"KestruneDL", u"IKestruneSQL");
    ASSERT_TRUE(layer && builder);
    int result = -1;
    // The path follows the "N|" prefix and is converted to UTF-16, the form the layer's Open
    // takes.
    const std::u16string connection = u"N|" + plat::Utf8ToUtf16((folder.Path() / "library.kdb").string());
    ASSERT_EQ(layer->Open(connection.c_str(), &result), S_OK);
    ASSERT_EQ(layer->AcquireDataWorker(&writer), S_OK);
    c.emplace();
    c->Rewire(layer.get(), builder.get());
  }
  void TearDown() override {
    // The controllers are destroyed before the worker is released and the layer closed, since they
    // are wired to that layer.
    c.reset();
    layer->ReleaseDataWorker(&writer);
    layer->Close();
  }

  std::int64_t AddItem(const Row& row) { return uictest::AddItem(writer, row); }
  std::u16string StoredTags(std::int64_t id) {
    kestruneuic::RecordSetLease set(writer, QUERY_ITEM_ATTACHMENTS, nullptr, kestruneuic::IdParameter(id));
    const char16_t* text = kestruneuic::TextField(set.At(0), KFIELD_TAG);
    return text ? text : u"<none>";
  }
  // Kind 1 is the full list, kind 2 the tags found together with the selected ones, and kind 3 the
  // tags of the selected items.
  std::vector<std::pair<std::u16string, int>> TagList(int kind = 1) {
    const char16_t* const* names = nullptr;
    const int* counts = nullptr;
    int count = 0;
    EXPECT_EQ(c->tags->GetTags(kind, &names, &counts, &count), S_OK);
    std::vector<std::pair<std::u16string, int>> list;
    for (int i = 0; i < count; ++i) list.emplace_back(names[i], counts[i]);
    return list;
  }
  void SelectItems(std::vector<std::int64_t> ids) {
    ASSERT_EQ(c->items->SetSelection(1, ids.data(), static_cast<int>(ids.size())), S_OK);
  }

  // Declared first and so destroyed last, after the layer that has its file in the folder.
  TempFolder folder;
  RootPtr<IKestruneDataLayer> layer;
  RootPtr<IKestruneSQL> builder;
  IKestruneDataWorker* writer = nullptr;
  std::optional<Controllers> c;
};

TEST_F(SQLiteIntegrationTest, TagFixtureCountsEveryTagOnce) {
  AddItem({T(KFIELD_TITLE, u"one"), T(KFIELD_TAG, u"a\r\nb")});
  AddItem({T(KFIELD_TITLE, u"two"), T(KFIELD_TAG, u"b")});
  AddItem({T(KFIELD_TITLE, u"three")});
  AddItem({T(KFIELD_TITLE, u"four"), T(KFIELD_TAG, u"B")});
  ASSERT_EQ(c->tags->Load(), S_OK);
  // "B" and "b" are separate tags, and the upper-case one sorts first. The two fixed entries stay
  // in front of the sorted tags.
  EXPECT_EQ(TagList(), (std::vector<std::pair<std::u16string, int>>{
                           {u"All items", 4}, {u"Untagged", 1}, {u"B", 1}, {u"a", 1}, {u"b", 2}}));
  const int* indexes = nullptr;
  int count = 0;
  ASSERT_EQ(c->tags->GetSelectedTagIndexes(1, &indexes, &count), S_OK);
  ASSERT_EQ(count, 1);
  // A load without an earlier choice leaves "All items" selected.
  EXPECT_EQ(indexes[0], 0);

  // The all-items entry alone asks nothing of the store.
  const int all[] = {0};
  ASSERT_EQ(c->tags->SelectTags(1, all, 1), S_OK);
  EXPECT_TRUE(TagList(2).empty());
  // Index 3 is a, after "All items", "Untagged" and "B". The one item carrying a also carries b,
  // which is therefore listed, with a count of 0.
  const int a[] = {3};
  ASSERT_EQ(c->tags->SelectTags(1, a, 1), S_OK);
  EXPECT_EQ(TagList(2), (std::vector<std::pair<std::u16string, int>>{{u"b", 0}}));
  const char16_t* const* names = nullptr;
  // A null array with count 0 clears the selection. Asking for the names of kind 2 then succeeds
  // with nothing, while kind 1 is refused.
  ASSERT_EQ(c->tags->SelectTags(1, nullptr, 0), S_OK);
  ASSERT_EQ(c->tags->GetSelectedTagNames(2, &names, &count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(c->tags->GetSelectedTagNames(1, &names, &count), E_FAIL);
  EXPECT_EQ(c->tags->SelectTags(2, a, 1), E_FAIL);
  // The list has five entries, so 9 is past its end.
  const int outside[] = {9};
  EXPECT_EQ(c->tags->SelectTags(1, outside, 1), E_FAIL);
}

TEST_F(SQLiteIntegrationTest, TagModeLoadsTheItemsCarryingEverySelectedTag) { CheckTagModeLoads(*c, writer); }

TEST_F(SQLiteIntegrationTest, TagEditsWriteTheSelectedItems) {
  const std::int64_t first = AddItem({T(KFIELD_TITLE, u"one"), T(KFIELD_TAG, u"b")});
  const std::int64_t second = AddItem({T(KFIELD_TITLE, u"two"), T(KFIELD_TAG, u" A \r\nc")});
  const std::int64_t third = AddItem({T(KFIELD_TITLE, u"three")});
  AddItem({T(KFIELD_TITLE, u"four"), T(KFIELD_TAG, u"a")});
  ASSERT_EQ(c->tags->Load(), S_OK);  // all, untagged, " A \r\nc" pieces..., a, b, c
  const auto list = TagList();
  // The index is looked up by name, because it depends on how the other tags sort.
  const auto a = std::find_if(list.begin(), list.end(), [](const auto& entry) { return entry.first == u"a"; });
  ASSERT_NE(a, list.end());
  const int aIndex = static_cast<int>(a - list.begin());

  SelectItems({first, second, third});
  ASSERT_EQ(c->tags->AddTagToSelectedItems(aIndex), S_OK);
  // The new tag is appended after a line break and the old text is kept.
  EXPECT_EQ(StoredTags(first), u"b\r\na");
  EXPECT_EQ(StoredTags(second), u" A \r\nc");  // already carried in another case
  EXPECT_EQ(StoredTags(third), u"a");
  // Index 0, "All items", is no real tag: adding it succeeds and changes nothing.
  ASSERT_EQ(c->tags->AddTagToSelectedItems(0), S_OK);
  EXPECT_EQ(StoredTags(first), u"b\r\na");

  // Both edits must fail while read-only is set, and the stored text shows that nothing was
  // written.
  IntOption(InfoIntOption::ReadOnly) = 1;
  EXPECT_EQ(c->tags->SetSelectedItemsTags(nullptr, 0, u"x"), E_FAIL);
  EXPECT_EQ(c->tags->AddTagToSelectedItems(1), E_FAIL);
  EXPECT_EQ(StoredTags(first), u"b\r\na");
  IntOption(InfoIntOption::ReadOnly) = 0;

  // Replaces the whole tag text of the selected items, unlike the adding call above.
  ASSERT_EQ(c->tags->SetSelectedItemsTags(nullptr, 0, u"x\r\ny"), S_OK);
  EXPECT_EQ(StoredTags(second), u"x\r\ny");
  // Adding index 1, "Untagged", removes every tag from the selected items.
  ASSERT_EQ(c->tags->AddTagToSelectedItems(1), S_OK);
  EXPECT_EQ(StoredTags(first), u"<none>");
  EXPECT_EQ(StoredTags(second), u"<none>");
}

TEST_F(SQLiteIntegrationTest, SelectionTagsCountTheLoadedRecordsOfTheSelectedItems) {
  const std::int64_t first = AddItem({T(KFIELD_TITLE, u"one"), T(KFIELD_TAG, u"a\r\nb")});
  const std::int64_t second = AddItem({T(KFIELD_TITLE, u"two"), T(KFIELD_TAG, u"b")});
  const std::int64_t third = AddItem({T(KFIELD_TITLE, u"three")});
  IntOption(InfoIntOption::OrganizeMode) = 2;
  ASSERT_EQ(c->tags->Load(), S_OK);
  c->LoadAndWait();
  // Id 999 belongs to no loaded record and adds nothing to the counts. The item without tags is
  // counted under the empty name.
  SelectItems({first, second, third, 999});
  EXPECT_EQ(TagList(3), (std::vector<std::pair<std::u16string, int>>{{u"", 1}, {u"a", 1}, {u"b", 2}}));
}

TEST_F(SQLiteIntegrationTest, CategoryAndSearchLoads) {
  ASSERT_EQ(c->tree->Load(0, 0, nullptr), S_OK);
  int categories = 0;
  ASSERT_EQ(c->tree->GetNodeCount(TREEKIND_CATEGORY, &categories), S_OK);
  // The category at index 1 is used below, so at least two must exist.
  ASSERT_GT(categories, 1);
  int category = -1;
  ASSERT_EQ(c->tree->GetNodeIdAt(TREEKIND_CATEGORY, 1, &category), S_OK);
  AddItem({T(KFIELD_TITLE, u"Blue River"), I(KFIELD_SUBID, category), T(KFIELD_GENRE, u"Drama\r\nCrime")});
  AddItem({T(KFIELD_TITLE, u"Red Hill"), I(KFIELD_SUBID, category), I(KFIELD_RATING, 80)});
  AddItem({T(KFIELD_TITLE, u"Green Lake")});

  int* selection = nullptr;
  c->tree->GetSelection(1, &selection);
  *selection = category;
  c->LoadAndWait();
  EXPECT_EQ(c->Column(KFIELD_TITLE), (std::vector<std::u16string>{u"Blue River", u"Red Hill"}));
  // A genre text of several lines is joined with " / " for display, and a missing one shows as
  // "-".
  EXPECT_EQ(c->Column(KFIELD_GENRE), (std::vector<std::u16string>{u"Drama / Crime", u"-"}));
  const char16_t* name = nullptr;
  TREENODEINFO* info = nullptr;
  ASSERT_EQ(c->tree->GetNode(TREEKIND_CATEGORY, category, &name, &info), S_OK);
  // The list shows the category's name in place of the stored id.
  EXPECT_EQ(c->Column(KFIELD_SUBID), (std::vector<std::u16string>{name, name}));

  *selection = NODE_UNFILED;
  c->LoadAndWait();
  EXPECT_EQ(c->Column(KFIELD_TITLE), std::vector<std::u16string>{u"Green Lake"});
  *selection = NODE_FAVORITES;
  c->LoadAndWait();
  // Red Hill, with its rating of 80, is the only item of the three that has a rating.
  EXPECT_EQ(c->Column(KFIELD_TITLE), std::vector<std::u16string>{u"Red Hill"});

  ASSERT_EQ(quor::Publish<IKestruneSQL>(builder.get()), S_OK);
  // The selection still points at the favourites, which do not hold Blue River, so the search is
  // not limited to the selected node.
  ASSERT_EQ(c->items->Search(1, u"river"), S_OK);
  c->WaitIdle();
  quor::Unpublish<IKestruneSQL>();
  EXPECT_EQ(c->Column(KFIELD_TITLE), std::vector<std::u16string>{u"Blue River"});
}

TEST_F(SQLiteIntegrationTest, CategoryTableSaveKeepsCategoriesOfOtherUsers) { CheckCategoryTableSave(*c, writer); }

TEST_F(SQLiteIntegrationTest, AbortedManagedTransactionWritesNothing) { CheckAbortedTransaction(*c, writer); }

}  // namespace
}  // namespace uictest
