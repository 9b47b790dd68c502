/*
 * Checks a real store from two sides: rows go in directly through the data worker, and the
 * controllers wired to the same store then load, select or save. Results are read back from the
 * tree, the tag lists or a fresh query. The scenarios leave their rows behind and count on exact
 * contents, so the store must hold no other items for the tag check, and the ids 500, 600 and 700
 * must be free.
 */
#include "store_scenarios.h"

#include "KestruneQueryIds.h"
#include "StoreCalls.h"

namespace uictest {

// The id is read from the same record that was passed in, so this relies on InsertRecords writing
// the new id back into it.
std::int64_t AddItem(IKestruneDataWorker* writer, const Row& row) {
  RootPtr<IKestruneRecord> item = MakeRecord(row);
  IKestruneRecord* records[] = {item.get()};
  EXPECT_EQ(writer->InsertRecords(records, 1), S_OK);
  std::int64_t id = -1;
  item->GetInt64(KFIELD_ID, &id);
  return id;
}

// Asks the store itself through a new query, so nothing a controller still holds in memory can
// affect the answer.
int StoredItems(IKestruneDataWorker* writer, std::int64_t id) {
  kestruneuic::RecordSetLease set(writer, QUERY_ITEM_ATTACHMENTS, nullptr, kestruneuic::IdParameter(id));
  return set.Count();
}

void CheckTagModeLoads(Controllers& c, IKestruneDataWorker* writer) {
  AddItem(writer, {T(KFIELD_TITLE, u"one"), T(KFIELD_TAG, u"a\r\nb")});
  AddItem(writer, {T(KFIELD_TITLE, u"two"), T(KFIELD_TAG, u"b")});
  AddItem(writer, {T(KFIELD_TITLE, u"three")});
  // The mode has to be set before the load.
  IntOption(InfoIntOption::OrganizeMode) = 2;
  ASSERT_EQ(c.tags->Load(), S_OK);
  // Entry 0 lists everything, 1 the untagged items, 2 is tag "a" and 3 is tag "b". Several entries
  // narrow the list: {2, 3} leaves "one", which has both tags, and drops "two", which has just
  // "b". Titles are expected in alphabetical order.
  const std::vector<std::pair<std::vector<int>, std::vector<std::u16string>>> cases = {
      {{0}, {u"one", u"three", u"two"}}, {{1}, {u"three"}}, {{3}, {u"one", u"two"}}, {{2, 3}, {u"one"}}};
  const char16_t* const* names = nullptr;
  const int* counts = nullptr;
  int entries = 0;
  ASSERT_EQ(c.tags->GetTags(1, &names, &counts, &entries), S_OK);
  ASSERT_EQ(entries, 4);
  for (const auto& [selection, titles] : cases) {
    ASSERT_EQ(c.tags->SelectTags(1, selection.data(), static_cast<int>(selection.size())), S_OK);
    c.LoadAndWait();
    EXPECT_EQ(c.Column(KFIELD_TITLE), titles);
    // The number beside one entry is the number of items its list shows.
    if (selection.size() == 1) {
      EXPECT_EQ(counts[selection[0]], static_cast<int>(titles.size())) << selection[0];
    }
  }
}

namespace {
// The category table as the tree holds it, in the shape SaveCategories takes.
struct CategoryTable {
  // Parallel columns: index i describes one category in all four, and Save passes a single length
  // for them, so Add and DropLast must change them together.
  std::vector<std::u16string> names;
  std::vector<int> ids, parents, icons;
  void Add(std::u16string name, int id, int parent, int icon) {
    names.push_back(std::move(name));
    ids.push_back(id);
    parents.push_back(parent);
    icons.push_back(icon);
  }
  void DropLast() {
    names.pop_back();
    ids.pop_back();
    parents.pop_back();
    icons.pop_back();
  }
  HRESULT Save(kestruneuic::CKestruneTreeController* tree) const {
    // The pointers refer to the strings in names, which must stay unchanged until SaveCategories
    // returns.
    std::vector<const char16_t*> pointers;
    for (const auto& name : names) pointers.push_back(name.c_str());
    return tree->SaveCategories(2, pointers.data(), ids.data(), parents.data(), icons.data(),
                                static_cast<int>(ids.size()));
  }
};

bool HasCategory(kestruneuic::CKestruneTreeController* tree, int id, std::u16string* name = nullptr) {
  const char16_t* text = nullptr;
  TREENODEINFO* info = nullptr;
  if (FAILED(tree->GetNode(TREEKIND_CATEGORY, id, &text, &info))) return false;
  if (name) *name = text;
  return true;
}
}  // namespace

void CheckCategoryTableSave(Controllers& c, IKestruneDataWorker* writer) {
  ASSERT_EQ(c.tree->Load(0, 0, nullptr), S_OK);
  int count = 0;
  ASSERT_EQ(c.tree->GetNodeCount(TREEKIND_CATEGORY, &count), S_OK);
  // With three rows or more, index 1 and the last index are different categories, and neither is
  // the first row.
  ASSERT_GE(count, 3);
  CategoryTable table;
  for (int i = 0; i < count; ++i) {
    int id = 0;
    const char16_t* name = nullptr;
    TREENODEINFO* info = nullptr;
    c.tree->GetNodeIdAt(TREEKIND_CATEGORY, i, &id);
    c.tree->GetNode(TREEKIND_CATEGORY, id, &name, &info);
    table.Add(name, id, info->parent, info->icon);
  }
  const int deleted = table.ids.back();
  const int kept = table.ids[1];

  // Inserted through the worker after the tree was loaded, so the tree does not know category 500,
  // just as if another client had added it.
  RootPtr<IKestruneRecord> theirs =
      MakeRecord({I(KFIELD_CAT_ID, 500), I(KFIELD_CAT_PARENTID, 0), T(KFIELD_CAT_NAME, u"Theirs")},
                 RECORD_TYPE_CATEGORY);
  IKestruneRecord* records[] = {theirs.get()};
  ASSERT_EQ(writer->InsertRecords(records, 1), S_OK);
  const std::int64_t inDeleted = AddItem(writer, {T(KFIELD_TITLE, u"gone"), I(KFIELD_SUBID, deleted)});
  const std::int64_t inTheirs = AddItem(writer, {T(KFIELD_TITLE, u"theirs"), I(KFIELD_SUBID, 500)});
  const std::int64_t inKept = AddItem(writer, {T(KFIELD_TITLE, u"kept"), I(KFIELD_SUBID, kept)});

  // The table now differs from the loaded one by a deletion, a rename and an addition. It lacks
  // 500 as well, but that id was never loaded, so its absence must not count as a deletion.
  table.DropLast();
  table.names[1] = u"Renamed";
  table.Add(u"Fresh", 600, 0, 2);
  ASSERT_EQ(table.Save(c.tree.get()), S_OK);

  std::u16string name;
  // No Load is called in between: finding 500 here shows that saving also brought the store's
  // current rows into the tree.
  EXPECT_TRUE(HasCategory(c.tree.get(), 500));
  EXPECT_TRUE(HasCategory(c.tree.get(), 600));
  EXPECT_FALSE(HasCategory(c.tree.get(), deleted));
  ASSERT_TRUE(HasCategory(c.tree.get(), kept, &name));
  EXPECT_EQ(name, u"Renamed");

  // The item in 500 survives because its category still exists; the one in the deleted category
  // has lost its parent and goes.
  ASSERT_EQ(c.tree->DeleteOrphans(1, 0, 0), S_OK);
  EXPECT_EQ(StoredItems(writer, inDeleted), 0);
  EXPECT_EQ(StoredItems(writer, inTheirs), 1);
  EXPECT_EQ(StoredItems(writer, inKept), 1);
}

void CheckAbortedTransaction(Controllers& c, IKestruneDataWorker* writer) {
  ASSERT_EQ(writer->BeginManagedTransaction(), S_OK);
  RootPtr<IKestruneRecord> category =
      MakeRecord({I(KFIELD_CAT_ID, 700), I(KFIELD_CAT_PARENTID, 0), T(KFIELD_CAT_NAME, u"Never")},
                 RECORD_TYPE_CATEGORY);
  IKestruneRecord* records[] = {category.get()};
  ASSERT_EQ(writer->InsertRecords(records, 1), S_OK);
  ASSERT_EQ(writer->AbortManagedTransaction(), S_OK);
  // The first abort closed the transaction, so a second abort and an end both have nothing to act
  // on and must fail.
  EXPECT_EQ(writer->AbortManagedTransaction(), E_FAIL);
  EXPECT_EQ(writer->EndManagedTransaction(), E_FAIL);
  // HasCategory looks at the tree, so the tree has to be reloaded before it can say anything about
  // the store.
  ASSERT_EQ(c.tree->Load(0, 0, nullptr), S_OK);
  EXPECT_FALSE(HasCategory(c.tree.get(), 700));
}

}  // namespace uictest
