// One record: its type and the five separate value maps.
#include "dl_fixture.h"

using namespace dltest;

namespace {

// The type is written as the bare numbers -1 and 1, so the test also pins the values behind the
// constants.
TEST(Record, TypeStartsUnsetAndClearResetsIt) {
  auto record = NewRecord();
  int type = 0;
  ASSERT_EQ(record->GetType(&type), S_OK);
  EXPECT_EQ(type, -1);
  record->SetType(RECORD_TYPE_ITEM);
  // A value is stored along with the type so that the GetInt at the end can show that Clear
  // empties the value maps too.
  record->SetInt(KFIELD_STATUS, 3);
  record->GetType(&type);
  EXPECT_EQ(type, 1);
  ASSERT_EQ(record->Clear(), S_OK);
  record->GetType(&type);
  EXPECT_EQ(type, -1);
  std::int32_t status = 0;
  EXPECT_EQ(record->GetInt(KFIELD_STATUS, &status), E_FAIL);
}

// One id holds a value in each map independently; removing one leaves the others.
TEST(Record, ValueMapsAreSeparate) {
  auto record = NewRecord();
  const FieldId id = KFIELD_TITLE;
  const BYTE bytes[] = {1, 2, 3};
  record->SetInt(id, 5);
  // Starts non-null on purpose: a failed GetString sets the pointer to null, while a failed GetInt
  // further down leaves the 77 in place.
  const char16_t* text = u"x";
  EXPECT_EQ(record->GetString(id, &text), E_FAIL);
  EXPECT_EQ(text, nullptr);

  // Bit 40 does not fit in 32 bits, so a value cut down to an int on the way in or out would fail
  // the comparison.
  record->SetInt64(id, 1LL << 40);
  record->SetDouble(id, 2.5);
  record->SetString(id, u"Title");
  record->SetBlob(id, bytes, 3);
  ASSERT_EQ(record->RemoveInt(id), S_OK);

  std::int32_t i32 = 77;
  std::int64_t i64 = 0;
  double d = 0;
  EXPECT_EQ(record->GetInt(id, &i32), E_FAIL);
  EXPECT_EQ(i32, 77);
  ASSERT_EQ(record->GetInt64(id, &i64), S_OK);
  EXPECT_EQ(i64, 1LL << 40);
  ASSERT_EQ(record->GetDouble(id, &d), S_OK);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(StringOf(record.get(), id), u"Title");
  EXPECT_EQ(BlobOf(record.get(), id), (std::vector<BYTE>{1, 2, 3}));
}

TEST(Record, RemoversAndGettersOnAbsentFieldsFail) {
  auto record = NewRecord();
  std::int64_t i64 = 9;
  double d = 9;
  // Each output starts with a recognisable value, because the getters must leave it alone when
  // they fail. For the blob that covers both the pointer and the size.
  const void* bytes = &d;
  int size = 9;
  EXPECT_EQ(record->GetInt64(KFIELD_ID, &i64), E_FAIL);
  EXPECT_EQ(record->GetDouble(KFIELD_DATEADDED, &d), E_FAIL);
  EXPECT_EQ(record->GetBlob(KFIELD_ATTACHMENTIDS, &bytes, &size), E_FAIL);
  EXPECT_EQ(i64, 9);
  EXPECT_EQ(d, 9);
  EXPECT_EQ(bytes, &d);
  EXPECT_EQ(size, 9);
  EXPECT_EQ(record->RemoveInt(KFIELD_STATUS), E_FAIL);
  EXPECT_EQ(record->RemoveInt64(KFIELD_ID), E_FAIL);
  EXPECT_EQ(record->RemoveDouble(KFIELD_DATEADDED), E_FAIL);
  EXPECT_EQ(record->RemoveString(KFIELD_TITLE), E_FAIL);
  EXPECT_EQ(record->RemoveBlob(KFIELD_ATTACHMENTIDS), E_FAIL);
}

TEST(Record, EmptyTextAndEmptyBlobArePresentValues) {
  auto record = NewRecord();
  ASSERT_EQ(record->SetString(KFIELD_NOTES, u""), S_OK);
  EXPECT_EQ(StringOf(record.get(), KFIELD_NOTES), u"");
  ASSERT_EQ(record->SetBlob(KFIELD_ATTACHMENTIDS, nullptr, 0), S_OK);
  const void* bytes = nullptr;
  // Starts at 5 so that the 0 read back must have come from GetBlob. Null with size 0 is a valid
  // empty blob, stored and reported with S_OK.
  int size = 5;
  ASSERT_EQ(record->GetBlob(KFIELD_ATTACHMENTIDS, &bytes, &size), S_OK);
  EXPECT_EQ(size, 0);
}

TEST(Record, UnreadableInputChangesNothing) {
  auto record = NewRecord();
  const BYTE kept[] = {7};
  record->SetString(KFIELD_TITLE, u"kept");
  record->SetBlob(KFIELD_ATTACHMENTIDS, kept, 1);
  EXPECT_EQ(record->SetString(KFIELD_TITLE, nullptr), E_FAIL);
  // A null pointer fails only together with a size above zero, and a negative size fails even with
  // readable bytes. The earlier values must survive each refused call.
  EXPECT_EQ(record->SetBlob(KFIELD_ATTACHMENTIDS, nullptr, 4), E_FAIL);
  EXPECT_EQ(record->SetBlob(KFIELD_ATTACHMENTIDS, kept, -1), E_FAIL);
  EXPECT_EQ(StringOf(record.get(), KFIELD_TITLE), u"kept");
  EXPECT_EQ(BlobOf(record.get(), KFIELD_ATTACHMENTIDS), (std::vector<BYTE>{7}));
}

// Texts and blobs are copies: the caller's buffers may change afterwards.
TEST(Record, StoresCopiesOfTextAndBytes) {
  auto record = NewRecord();
  std::u16string text = u"abc";
  std::vector<BYTE> bytes = {1, 2};
  record->SetString(KFIELD_TITLE, text.c_str());
  record->SetBlob(KFIELD_ATTACHMENTIDS, bytes.data(), 2);
  // Changes the sources after storing; a record that kept only pointers would now show "zbc" and
  // {9, 2}.
  text[0] = u'z';
  bytes[0] = 9;
  EXPECT_EQ(StringOf(record.get(), KFIELD_TITLE), u"abc");
  EXPECT_EQ(BlobOf(record.get(), KFIELD_ATTACHMENTIDS), (std::vector<BYTE>{1, 2}));
}

// A text read from a record stays readable while other fields are written,
// fields are kept in any order they arrive, and a record's own text can be
// copied into another of its fields.
TEST(Record, TextsStayReadableAsTheRecordGrows) {
  auto record = NewRecord();
  record->SetString(KFIELD_TITLE, u"kept");
  const char16_t* title = nullptr;
  ASSERT_EQ(record->GetString(KFIELD_TITLE, &title), S_OK);
  const std::u16string longText(1000, u'l');
  // Runs downwards, so each new id sorts before the ones just added, and 1000 characters a field
  // make the record's storage grow while title still points into it.
  for (FieldId id = KFIELD_PLOT; id > KFIELD_TITLE; --id) record->SetString(id, longText.c_str());
  EXPECT_EQ(std::u16string(title), u"kept");
  // The source text lies inside the record being written, so SetString must still be able to read
  // it while it makes room for the copy.
  record->SetString(KFIELD_AUTHORS, title);
  EXPECT_EQ(StringOf(record.get(), KFIELD_AUTHORS), u"kept");
  EXPECT_EQ(StringOf(record.get(), KFIELD_PLOT), longText);
  record->SetString(KFIELD_TITLE, u"changed");
  EXPECT_EQ(StringOf(record.get(), KFIELD_TITLE), u"changed");
}

}  // namespace
