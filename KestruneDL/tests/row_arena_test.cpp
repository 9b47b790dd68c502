// Records made in the row arena of one result, as the stores read rows: they
// outlive the reader's hold on the arena, grow past the room their row gave
// them, and each goes on its own.
#include <string>
#include <vector>

#include "Record.h"
#include "dl_fixture.h"

using namespace dltest;

namespace {

using kestrunedl::CKestruneRecord;
using kestrunedl::RowArena;
using kestrunedl::RowArenaHold;

// A row of the list's kind: two values and two short texts.
CKestruneRecord* ReadRow(RowArena& arena, int n) {
  CKestruneRecord* record = kestrunedl::NewRecord(arena, 4, 24);
  record->SetType(RECORD_TYPE_ITEM);
  record->SetInt64(KFIELD_ID, n);
  record->SetInt(KFIELD_RATING, n % 100);
  const std::string title = "Item " + std::to_string(n);
  record->SetUtf8(KFIELD_TITLE, title);
  record->SetUtf8(KFIELD_MEDIA, "B\xc3\xbc" "cher");
  return record;
}

TEST(RowArena, RecordsOutliveTheReaderAndGoOneByOne) {
  std::vector<CKestruneRecord*> rows;
  {
    const RowArenaHold arena(RowArena::Create());
    // Enough rows that the arena takes its large blocks too.
    for (int n = 0; n < 20000; ++n) rows.push_back(ReadRow(*arena, n));
  }
  for (int n : {0, 9999, 19999}) {
    std::int64_t id = 0;
    ASSERT_EQ(rows[static_cast<std::size_t>(n)]->GetInt64(KFIELD_ID, &id), S_OK);
    EXPECT_EQ(id, n);
    const std::string title = "Item " + std::to_string(n);
    EXPECT_EQ(StringOf(rows[static_cast<std::size_t>(n)], KFIELD_TITLE), std::u16string(title.begin(), title.end()));
    EXPECT_EQ(StringOf(rows[static_cast<std::size_t>(n)], KFIELD_MEDIA), u"B\u00fccher");
  }
  // Released from both ends towards the middle: the arena goes with the last.
  for (std::size_t i = 0, j = rows.size() - 1; i < j; ++i, --j) {
    rows[i]->Release();
    rows[j]->Release();
  }
  if (rows.size() % 2) rows[rows.size() / 2]->Release();
}

// Past its row's room a record keeps growing: more fields of every kind,
// longer texts, blobs replaced by their own bytes and removed, and a clear.
TEST(RowArena, RecordGrowsPastItsRowsRoom) {
  const RowArenaHold arena(RowArena::Create());
  CKestruneRecord* record = ReadRow(*arena, 7);
  const char16_t* title = nullptr;
  ASSERT_EQ(record->GetString(KFIELD_TITLE, &title), S_OK);
  const std::u16string longText(500, u'x');
  for (FieldId id = KFIELD_PLOT; id > KFIELD_TITLE; --id) {
    record->SetString(id, longText.c_str());
    record->SetDouble(id, 1.5);
  }
  EXPECT_EQ(std::u16string(title), u"Item 7");  // earlier texts stay where they are
  record->SetString(KFIELD_AUTHORS, title);
  EXPECT_EQ(StringOf(record, KFIELD_AUTHORS), u"Item 7");
  EXPECT_EQ(StringOf(record, KFIELD_PLOT), longText);

  const BYTE bytes[] = {1, 2, 3};
  record->SetBlob(KFIELD_ATTACHMENTIDS, bytes, 3);
  const void* own = nullptr;
  int size = 0;
  ASSERT_EQ(record->GetBlob(KFIELD_ATTACHMENTIDS, &own, &size), S_OK);
  ASSERT_EQ(record->SetBlob(KFIELD_ATTACHMENTIDS, own, size), S_OK);
  EXPECT_EQ(BlobOf(record, KFIELD_ATTACHMENTIDS), (std::vector<BYTE>{1, 2, 3}));
  record->SetBlob(KFIELD_ATTACHMENTTYPES, bytes, 1);
  ASSERT_EQ(record->RemoveBlob(KFIELD_ATTACHMENTTYPES), S_OK);
  EXPECT_FALSE(HasBlob(record, KFIELD_ATTACHMENTTYPES));

  ASSERT_EQ(record->Clear(), S_OK);
  EXPECT_EQ(StringOf(record, KFIELD_TITLE), u"<absent>");
  record->SetString(KFIELD_TITLE, u"again");
  record->SetBlob(KFIELD_ATTACHMENTIDS, bytes, 2);
  EXPECT_EQ(StringOf(record, KFIELD_TITLE), u"again");
  record->Release();
}

}  // namespace
