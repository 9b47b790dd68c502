// The undo history against an in-memory data layer published as "IKestruneDataLayer".
#include <algorithm>

#include "IKestruneDataLayerHistory.h"
#include "KestruneAttachments.h"
#include "QuorPublished.h"
#include "memory_store.h"

using namespace dltest;

namespace {

using Texts = std::vector<std::u16string>;

// Publishes an in-memory layer for the history to find. The layer is declared before the history,
// so it is destroyed after it. Insert, Modify and Remove change the store and feed the history in
// the order a worker would; Stored and State then read back both sides.
class UndoHistory : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(QuorLoadResource(u"KestruneDLTestRes"), S_OK);
    ASSERT_EQ(quor::Publish<IKestruneDataLayer>(&layer), S_OK);
    history = Create<IKestruneDataLayerHistory>(u"IKestruneDataLayerHistory");
  }
  void TearDown() override {
    // The layer must leave the registry before this fixture is destroyed, as it is a member of it.
    quor::Unpublish<IKestruneDataLayer>();
    // Both counters must be back at zero, or the history kept a worker or a record set it had
    // taken.
    EXPECT_EQ(layer.workersOut, 0);
    EXPECT_EQ(layer.worker.setsOut, 0);
  }

  // The operations as a data worker feeds them: after inserting, before
  // modifying or removing.
  std::vector<std::int64_t> Insert(std::initializer_list<const char16_t*> titles) {
    // Keeps the records alive while the layer and the history work on the raw pointers.
    std::vector<RootPtr<IKestruneRecord>> owned;
    std::vector<IKestruneRecord*> records;
    for (const char16_t* title : titles) {
      owned.push_back(NewRecord(RECORD_TYPE_ITEM));
      owned.back()->SetString(KFIELD_TITLE, title);
      records.push_back(owned.back().get());
    }
    // Inserting comes first because it gives the records their ids, which the history needs to
    // find them again.
    layer.worker.InsertRecords(records.data(), static_cast<int>(records.size()));
    history->RecordOperation(records.data(), static_cast<int>(records.size()), HISTORY_INSERT);
    std::vector<std::int64_t> ids;
    for (IKestruneRecord* record : records) {
      ids.push_back(-1);
      record->GetInt64(KFIELD_ID, &ids.back());
    }
    // Clears the log of the setup's own writes, so a test sees just what the replay wrote.
    layer.worker.writes.clear();
    return ids;
  }
  void Modify(std::int64_t id, const char16_t* title) {
    auto record = NewRecord();
    // Works on a copy, so the store still holds the old values when the history is told of the
    // change. Editing the stored record directly would lose the state an undo has to restore.
    record->CopyFrom(layer.worker.items.at(id).get(), 1);
    record->SetString(KFIELD_TITLE, title);
    IKestruneRecord* records[] = {record.get()};
    history->RecordOperation(records, 1, HISTORY_MODIFY);
    layer.worker.ModifyRecords(records, 1);
    layer.worker.writes.clear();
  }
  void Remove(std::vector<std::int64_t> ids) {
    std::vector<RootPtr<IKestruneRecord>> owned;
    std::vector<IKestruneRecord*> records;
    for (const std::int64_t id : ids) {
      owned.push_back(NewRecord(RECORD_TYPE_ITEM));
      // The record carries nothing but its type and id, so the history has to fetch the remaining
      // fields from the layer. It must therefore be told before the items are removed.
      owned.back()->SetInt64(KFIELD_ID, id);
      records.push_back(owned.back().get());
    }
    history->RecordOperation(records.data(), static_cast<int>(records.size()), HISTORY_REMOVE);
    layer.worker.RemoveRecords(RECORD_TYPE_ITEM, ids.data(), static_cast<int>(ids.size()));
    layer.worker.writes.clear();
  }

  // The stored titles, sorted, and the id each stored record carries.
  Texts Stored() {
    Texts titles;
    for (const auto& [id, record] : layer.worker.items) {
      std::int64_t own = -2;
      record->GetInt64(KFIELD_ID, &own);
      EXPECT_EQ(own, id);
      titles.push_back(StringOf(record.get(), KFIELD_TITLE));
    }
    // Sorting by title makes the comparison independent of the ids the items are stored under.
    std::sort(titles.begin(), titles.end());
    return titles;
  }
  std::pair<Texts, Texts> State() {
    // The counts start at -1, so a call that doesn't set them can't pass for an empty history.
    int undoCount = -1, redoCount = -1;
    const char16_t** undo = nullptr;
    const char16_t** redo = nullptr;
    EXPECT_EQ(history->GetState(&undoCount, &undo, &redoCount, &redo), S_OK);
    // An array is null exactly when its count is 0, which also makes the empty pointer ranges
    // below valid. In both lists the last entry is the one replayed next.
    EXPECT_EQ(undo == nullptr, undoCount == 0);
    EXPECT_EQ(redo == nullptr, redoCount == 0);
    return {Texts(undo, undo + undoCount), Texts(redo, redo + redoCount)};
  }

  MemoryLayer layer;
  RootPtr<IKestruneDataLayerHistory> history;
};

TEST_F(UndoHistory, DescribesEachKindOfOperation) {
  Insert({u"One", u"Two", u"Three"});
  const std::vector<std::int64_t> ids = Insert({u"A title of twenty-five c"});
  Modify(ids[0], u"A title of twenty-five ch");
  Remove({ids[0]});
  // Titles of 24 and 25 characters are both cut to their first 20 plus three dots. A single insert
  // or change shows its title, while several inserts, or even one removal, show a number.
  EXPECT_EQ(State().first, (Texts{u"UNDO ins 3", u"UNDO ins1 <A title of twenty-fi...>",
                                  u"UNDO mod1 <A title of twenty-fi...>", u"UNDO rem 1"}));
}

TEST_F(UndoHistory, KeepsTheTwentyNewestEntries) {
  // Makes 21 titles from "Ta" to "Tu", one more than the history keeps, so "Ta" drops out at the
  // front.
  for (int i = 0; i < 21; ++i) {
    const std::u16string title = u"T" + std::u16string(1, static_cast<char16_t>(u'a' + i));
    Insert({title.c_str()});
  }
  const Texts undo = State().first;
  ASSERT_EQ(undo.size(), 20u);
  EXPECT_EQ(undo.front(), u"UNDO ins1 <Tb>");
  EXPECT_EQ(undo.back(), u"UNDO ins1 <Tu>");
}

// Insert, modify and remove, then undo all and redo all, with the store's
// content checked after every step.
TEST_F(UndoHistory, UndoAndRedoRestoreTheStoreStepByStep) {
  const std::vector<std::int64_t> ids = Insert({u"A", u"B"});
  Modify(ids[0], u"A2");
  Remove({ids[1]});
  ASSERT_EQ(Stored(), (Texts{u"A2"}));

  // The steps run backwards: B returns, then A2 becomes A again, then both inserted items go.
  const Texts afterUndo[] = {{u"A2", u"B"}, {u"A", u"B"}, {}};
  for (const Texts& expected : afterUndo) {
    ASSERT_EQ(history->UndoRedo(-1), S_OK);
    EXPECT_EQ(Stored(), expected);
    // Replayed writes have to run with this flag set, or a worker that feeds the history would
    // record an undo as a new operation.
    EXPECT_EQ(layer.worker.suppressFlags, SUPPRESS_HISTORY);
  }
  // The insert was undone last, so it stands at the end and is the first to be redone.
  EXPECT_EQ(State(), (std::pair<Texts, Texts>{{}, {u"REDO rem 1", u"REDO mod1 <A>", u"REDO ins 2"}}));

  const Texts afterRedo[] = {{u"A", u"B"}, {u"A2", u"B"}, {u"A2"}};
  for (const Texts& expected : afterRedo) {
    ASSERT_EQ(history->UndoRedo(1), S_OK);
    EXPECT_EQ(Stored(), expected);
  }
  EXPECT_EQ(State().second, Texts{});

  // Three steps in one call must end in the same store as three single calls.
  ASSERT_EQ(history->UndoRedo(-3), S_OK);
  EXPECT_EQ(Stored(), Texts{});
  ASSERT_EQ(history->UndoRedo(3), S_OK);
  EXPECT_EQ(Stored(), (Texts{u"A2"}));
}

// Attachments travel with the stored images of a removed item.
TEST_F(UndoHistory, ReinsertedItemsKeepTheirAttachments) {
  auto item = NewRecord(RECORD_TYPE_ITEM);
  const BYTE content[] = {1, 2, 3};
  item->SetString(KFIELD_TITLE, u"Pictured");
  item->SetInt(KFIELD_ATTACHMENTCOUNT, 1);
  item->SetBlob(kestrune::AttachmentContentField(0), content, 3);
  IKestruneRecord* records[] = {item.get()};
  // Inserted through the worker directly, so the history holds just the removal that follows. The
  // attachment's bytes can then reach it only from the stored item, since Remove passes an id
  // alone.
  layer.worker.InsertRecords(records, 1);
  std::int64_t id = -1;
  item->GetInt64(KFIELD_ID, &id);
  Remove({id});
  ASSERT_EQ(history->UndoRedo(-1), S_OK);
  ASSERT_EQ(layer.worker.items.size(), 1u);
  // Takes the single stored item without assuming that it came back under its old id.
  EXPECT_EQ(BlobOf(layer.worker.items.begin()->second.get(), kestrune::AttachmentContentField(0)),
            (std::vector<BYTE>{1, 2, 3}));
}

TEST_F(UndoHistory, UndoneInsertIsDescribedFromItsIdImage) {
  for (const char16_t* title : {u"a", u"b", u"c", u"d", u"e"}) Insert({title});
  ASSERT_EQ(history->UndoRedo(-1), S_OK);
  const auto [undo, redo] = State();
  EXPECT_EQ(undo.size(), 4u);
  // The title is empty because an undone insert keeps an image with the id but no title.
  EXPECT_EQ(redo, Texts{u"REDO ins1 <>"});

  // A new operation clears the redo list.
  Insert({u"f"});
  EXPECT_EQ(State().second, Texts{});
}

TEST_F(UndoHistory, StepsBeyondTheStackOrZeroChangeNothing) {
  Insert({u"a"});
  Insert({u"b"});
  EXPECT_EQ(history->UndoRedo(0), S_OK);
  // Two entries can't satisfy three steps, so the call fails as a whole instead of undoing the two
  // it has.
  EXPECT_EQ(history->UndoRedo(-3), E_FAIL);
  EXPECT_EQ(history->UndoRedo(1), E_FAIL);
  EXPECT_EQ(layer.worker.writes, std::vector<std::string>{});
  EXPECT_EQ(State().first.size(), 2u);
  EXPECT_EQ(Stored(), (Texts{u"a", u"b"}));
}

// A failing worker call stops the replay; that entry and the older ones stay.
TEST_F(UndoHistory, StopsAtTheFirstFailedWorkerCall) {
  Insert({u"a"});
  Insert({u"b"});
  Insert({u"c"});
  // The write index counts from 0: removing "c" succeeds and removing "b" fails. The log shows
  // both attempts, but only the entry for "c" moves to the redo list.
  layer.worker.failAtWrite = 1;
  EXPECT_EQ(history->UndoRedo(-3), E_FAIL);
  EXPECT_EQ(layer.worker.writes, (std::vector<std::string>{"remove", "remove"}));
  EXPECT_EQ(Stored(), (Texts{u"a", u"b"}));
  EXPECT_EQ(State(), (std::pair<Texts, Texts>{{u"UNDO ins1 <a>", u"UNDO ins1 <b>"}, {u"REDO ins1 <>"}}));
}

TEST_F(UndoHistory, WithoutAPublishedLayerNothingIsRecorded) {
  quor::Unpublish<IKestruneDataLayer>();
  auto record = NewRecord(RECORD_TYPE_ITEM);
  IKestruneRecord* records[] = {record.get()};
  EXPECT_EQ(history->RecordOperation(records, 1, HISTORY_INSERT), S_OK);
  EXPECT_EQ(State().first, Texts{});
  // Zero steps succeed while a layer is published; without one even this call fails, although
  // recording still reports S_OK.
  EXPECT_EQ(history->UndoRedo(0), E_FAIL);
}

// Records without item ids (categories) are never written on the strength of empty images.
TEST_F(UndoHistory, EntriesOfOtherRecordTypesWriteNothing) {
  auto category = NewRecord(RECORD_TYPE_CATEGORY);
  category->SetString(KFIELD_CAT_NAME, u"Shelf");
  IKestruneRecord* records[] = {category.get()};
  for (const HistoryKind kind : {HISTORY_INSERT, HISTORY_MODIFY, HISTORY_REMOVE})
    history->RecordOperation(records, 1, kind);
  // Puts an insert on top of the stack, so undo, redo and undo again cover both directions of an
  // entry that has no item id to act on.
  history->RecordOperation(records, 1, HISTORY_INSERT);
  ASSERT_EQ(history->UndoRedo(-1), S_OK);
  ASSERT_EQ(history->UndoRedo(1), S_OK);
  ASSERT_EQ(history->UndoRedo(-1), S_OK);
  EXPECT_EQ(layer.worker.writes, std::vector<std::string>{});
  ASSERT_EQ(history->Clear(), S_OK);
  EXPECT_EQ(State(), (std::pair<Texts, Texts>{}));
}

}  // namespace
