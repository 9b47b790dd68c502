// The store client's toolkit on a real SQLite library: parameter arrays as
// the stores bind them, the worker lease, record sets, reading one item and
// writing changes into items.
#include <gtest/gtest.h>

#include "IKestruneRecordSet.h"
#include "KestruneFields.h"
#include "KestruneRecordType.h"
#include "KestruneStoreClient.h"
#include "platform/testing/temp_folder.h"
#include "platform/text.h"

namespace kestrune {
namespace {

// `make` is a plain function pointer, so each array is built only when its case runs and the loop
// can destroy it straight away.
struct ArrayCase {
  const char* name;
  SAFEARRAY* (*make)();
  std::vector<std::u16string> elements;
};

TEST(StoreClientParameters, ElementsAsTheStoresBindThem) {
  // Static, so the lambda can use it without a capture and still convert to a function pointer.
  // The second id is 2^32 + 5, which shows that the upper bits survive.
  static const std::int64_t ids[] = {7, 0x100000005};
  const ArrayCase cases[] = {
      {"ids", [] { return IdParameters(ids); }, {u"i8:7", u"i8:4294967301"}},
      {"one id", [] { return IdParameter(42); }, {u"i8:42"}},
      {"no ids", [] { return IdParameters({}); }, {}},
      {"numbers", [] { return IntParameters({3, -1}); }, {u"int:3", u"int:-1"}},
      {"texts", [] { return TextParameters({u"Book", u""}); }, {u"text:Book", u"text:"}},
      {"one text", [] { return TextParameter(u"AdminUsers"); }, {u"text:AdminUsers"}},
  };
  for (const ArrayCase& c : cases) {
    SAFEARRAY* array = c.make();
    // Holds for "no ids" too: an empty list gives an array of zero elements, not null.
    ASSERT_NE(array, nullptr) << c.name;
    EXPECT_EQ(DescribeParameters(array), c.elements) << c.name;
    SafeArrayDestroy(array);
  }
}

TEST(StoreClientParameters, ThirtyTwoBitIdsKeepTheLowBits) {
  // The second id is 2^32 + 9, whose low 32 bits are 9.
  const std::int64_t ids[] = {5, 0x100000009};
  SAFEARRAY* array = IdParameters(ids, VT_I4);
  ASSERT_NE(array, nullptr);
  VARIANT* elements = nullptr;
  // The elements are read directly because DescribeParameters would report VT_I4 as "other".
  ASSERT_EQ(SafeArrayAccessData(array, reinterpret_cast<void**>(&elements)), S_OK);
  EXPECT_EQ(elements[0].vt, VT_I4);
  EXPECT_EQ(elements[0].lVal, 5);
  EXPECT_EQ(elements[1].lVal, 9);
  // The data must be unlocked first, since SafeArrayDestroy refuses a locked array.
  SafeArrayUnaccessData(array);
  SafeArrayDestroy(array);
}

// SetUp creates the layer but leaves the library closed, so a test can look at the state before
// Open. Tests that need stored items call Open first, then lease a worker.
class StoreClientLibrary : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(folder.Path().empty());
    layer = quor::CreateObject<IKestruneDataLayer>(u"KestruneDL", u"IKestruneDataLayer");
    ASSERT_TRUE(layer);
  }
  // A failed ASSERT leaves only this helper, not the test, which is why the tests check their
  // worker after calling it.
  void Open() {
    int result = -1;
    const std::u16string connection = u"N|" + plat::Utf8ToUtf16((folder / "library.kdb").string());
    ASSERT_EQ(layer->Open(connection.c_str(), &result), S_OK);
  }
  // The id is read back from the inserted record, where InsertRecords puts it; -1 remains if it
  // cannot be read.
  std::int64_t AddItem(IKestruneDataWorker* worker, const char16_t* title) {
    auto record = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
    record->SetType(RECORD_TYPE_ITEM);
    record->SetString(KFIELD_TITLE, title);
    IKestruneRecord* records[] = {record.get()};
    EXPECT_EQ(worker->InsertRecords(records, 1), S_OK);
    std::int64_t id = -1;
    record->GetInt64(KFIELD_ID, &id);
    return id;
  }

  // The text is copied during the visit because the record is only borrowed. A missing item gives
  // an empty title.
  std::u16string Title(IKestruneDataWorker* worker, std::int64_t id) {
    std::u16string title;
    VisitItem(worker, id, [&](IKestruneRecord* record) {
      const char16_t* text = nullptr;
      record->GetString(KFIELD_TITLE, &text);
      title = text ? text : u"";
    });
    return title;
  }

  kestrune::testing::TempFolder folder;
  // Declared after the folder and so destroyed before it, which lets go of the layer while the
  // folder still exists.
  quor::RootPtr<IKestruneDataLayer> layer;
};

TEST_F(StoreClientLibrary, LeaseIsEmptyWithoutALayerOrAnOpenLibrary) {
  EXPECT_FALSE(WorkerLease(nullptr));
  // The layer exists here but its library is not open, so acquiring a worker fails and the lease
  // is empty.
  EXPECT_FALSE(WorkerLease(layer.get()));
  Open();
  const WorkerLease worker(layer.get());
  EXPECT_TRUE(worker);
  EXPECT_EQ(worker.get(), worker.operator->());
}

TEST_F(StoreClientLibrary, ReadsTheOneItemOfAnId) {
  Open();
  const WorkerLease worker(layer.get());
  ASSERT_TRUE(worker);
  const std::int64_t id = AddItem(worker.get(), u"Dune");
  const auto copy = ReadItem(worker.get(), id);
  ASSERT_TRUE(copy);
  const char16_t* title = nullptr;
  ASSERT_EQ(copy->GetString(KFIELD_TITLE, &title), S_OK);
  EXPECT_EQ(std::u16string(title), u"Dune");
  // The copy is the caller's: changing it leaves the stored item as it was.
  copy->SetString(KFIELD_TITLE, u"Changed");
  std::u16string stored;
  // Queries the item again, so the check sees what the store holds and not the changed copy.
  EXPECT_TRUE(VisitItem(worker.get(), id, [&](IKestruneRecord* record) {
    const char16_t* text = nullptr;
    record->GetString(KFIELD_TITLE, &text);
    stored = text ? text : u"";
  }));
  EXPECT_EQ(stored, u"Dune");
}

TEST_F(StoreClientLibrary, NothingIsReadForAMissingItemOrWorker) {
  Open();
  const WorkerLease worker(layer.get());
  ASSERT_TRUE(worker);
  // Shared by both calls below, to prove that a false result also means the callback never ran.
  int visits = 0;
  EXPECT_FALSE(VisitItem(worker.get(), 999, [&](IKestruneRecord*) { ++visits; }));
  EXPECT_FALSE(VisitItem(nullptr, 1, [&](IKestruneRecord*) { ++visits; }));
  EXPECT_EQ(visits, 0);
  EXPECT_FALSE(ReadItem(worker.get(), 999));
}

TEST_F(StoreClientLibrary, ARefusedParameterArrayIsFreedAndTheQueryFails) {
  Open();
  const WorkerLease worker(layer.get());
  ASSERT_TRUE(worker);
  const std::int64_t id = AddItem(worker.get(), u"Dune");
  // An array of plain numbers rather than VARIANTs is refused by the store
  // and left to the caller; the leak check sees it unless it is freed here.
  IKestruneRecordSet* set = nullptr;
  const HRESULT hr = AcquireSet(worker.get(), &set, QUERY_ITEM_ATTACHMENTS, nullptr, SafeArrayCreateVector(VT_I4, 0, 1));
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(set, nullptr);
  // The same refusal through the constructor, which cannot return an HRESULT: the lease tests
  // false, counts 0 rows and gives no record.
  const RecordSetLease refused(worker.get(), QUERY_ITEM_ATTACHMENTS, nullptr, SafeArrayCreateVector(VT_I4, 0, 1));
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.Count(), 0);
  EXPECT_EQ(refused.At(0), nullptr);
  // Without a worker the array is freed as well.
  EXPECT_TRUE(FAILED(AcquireSet(nullptr, &set, QUERY_ITEM_ATTACHMENTS, nullptr, IdParameter(1))));
  EXPECT_FALSE(RecordSetLease(nullptr, QUERY_ITEM_ATTACHMENTS, nullptr, IdParameter(1)));
  // An accepted query gives its set.
  const RecordSetLease item(worker.get(), QUERY_ITEM_ATTACHMENTS, std::span(&id, 1));
  EXPECT_TRUE(item);
  EXPECT_EQ(item.Count(), 1);
}

TEST_F(StoreClientLibrary, ModifyItemsChangesEveryStoredItemAndSkipsVanishedOnes) {
  Open();
  const WorkerLease worker(layer.get());
  ASSERT_TRUE(worker);
  // The missing id stands between two real ones, so the test shows that it does not stop the items
  // after it. A new library with two items does not reach id 999.
  const std::int64_t ids[] = {AddItem(worker.get(), u"Dune"), 999, AddItem(worker.get(), u"Emma")};
  // Appends to the title it finds, so a second write would show as "Dune!!".
  const auto rename = [](IKestruneRecord* item) {
    const char16_t* title = nullptr;
    item->GetString(KFIELD_TITLE, &title);
    item->SetString(KFIELD_TITLE, (std::u16string(title) + u"!").c_str());
  };
  EXPECT_TRUE(ModifyItems(layer.get(), ids, rename));
  EXPECT_EQ(Title(worker.get(), ids[0]), u"Dune!");
  EXPECT_EQ(Title(worker.get(), ids[2]), u"Emma!");
  EXPECT_FALSE(ReadItem(worker.get(), 999));
  // No ids is nothing to do; no layer is a failure.
  EXPECT_TRUE(ModifyItems(layer.get(), {}, rename));
  EXPECT_FALSE(ModifyItems(nullptr, ids, rename));
  // Still a single "!", so neither of the two calls above wrote to the item.
  EXPECT_EQ(Title(worker.get(), ids[0]), u"Dune!");
}

}  // namespace
}  // namespace kestrune
