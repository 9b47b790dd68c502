// IKestruneRecord::CopyFrom over every record type and field of the vocabulary.
#include <algorithm>

#include "KestruneAttachments.h"
#include "dl_fixture.h"

using namespace dltest;

namespace {

// The id ranges each record type copies, written out as the copy rule states.
bool CopiedFor(RecordType type, FieldId id) {
  // Both ends of a range belong to it. Types -1, 7 and 8 have no entry, so nothing is expected to
  // be copied for them.
  struct Range {
    RecordType type;
    FieldId first, last;
  };
  static const Range ranges[] = {
      {1, 0x10000002, 0x10000058}, {2, 0x20000001, 0x2000000D}, {3, 0x90000001, 0x90000003},
      {4, 0x40000001, 0x40000009}, {5, 0x50000001, 0x50000007}, {6, 0x60000001, 0x60000009},
  };
  // Left out for every type, even where its id falls inside a range.
  if (id == KFIELD_CAT_DESCRIPTION) return false;
  return std::any_of(std::begin(ranges), std::end(ranges),
                     [&](const Range& r) { return r.type == type && id >= r.first && id <= r.last; });
}

// Fills every map of the record under `id`, so a copy by the wrong value
// type shows.
void FillAllMaps(IKestruneRecord* record, FieldId id) {
  // The same id goes into five maps, each with a value of its own. A copy that picks the wrong
  // map, or more than one, then leaves a trace that MapsHolding can see.
  const BYTE bytes[] = {0xAB, 0xCD};
  record->SetInt(id, 11);
  record->SetInt64(id, 22);
  record->SetDouble(id, 33.5);
  record->SetString(id, u"text");
  record->SetBlob(id, bytes, 2);
}

// Which maps hold `id`, as a set of value-type bits.
int MapsHolding(IKestruneRecord* record, FieldId id) {
  // Each map that answers for `id` sets the bit 1 << its value type. A correct copy leaves exactly
  // one bit, 1 << field.type, so an extra map fails the comparison just as a missing one does.
  std::int32_t i32;
  std::int64_t i64;
  double d;
  const char16_t* text;
  int maps = 0;
  if (SUCCEEDED(record->GetInt64(id, &i64))) maps |= 1 << FIELD_TYPE_INT64;
  if (SUCCEEDED(record->GetInt(id, &i32))) maps |= 1 << FIELD_TYPE_INT32;
  if (SUCCEEDED(record->GetDouble(id, &d))) maps |= 1 << FIELD_TYPE_DOUBLE;
  if (SUCCEEDED(record->GetString(id, &text))) maps |= 1 << FIELD_TYPE_STRING;
  if (HasBlob(record, id)) maps |= 1 << FIELD_TYPE_BLOB;
  return maps;
}

// Runs each record type against each field outside the attachment range, with and without clearing
// first. Types -1, 7 and 8 check the case where nothing is copied.
TEST(CopyFrom, EveryTypeCopiesExactlyItsFieldsByTheirValueType) {
  const RecordType types[] = {-1, 1, 2, 3, 4, 5, 6, 7, 8};
  for (const RecordType type : types) {
    for (const KestruneFieldInfo& field : kKestruneFields) {
      // The top byte of an id names its group: 0x10 for item fields, 0x11 for attachments.
      if (field.id >> 24 == 0x11) continue;  // attachments follow their own rule
      for (const int clearFirst : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "type " << type << " field " << field.name << " clear " << clearFirst);
        auto source = NewRecord(type);
        FillAllMaps(source.get(), field.id);
        // A field no type walks: kept beside the copy unless cleared first.
        const FieldId outside = 0x7F000001;
        // The target starts as a contact, so for the other types a type left uncopied shows.
        auto target = NewRecord(RECORD_TYPE_CONTACT);
        target->SetString(outside, u"kept");
        // Capture starts after the records are filled, so the lines counted below come from the
        // copy and the checks after it.
        DebugCapture capture;
        ASSERT_EQ(target->CopyFrom(source.get(), clearFirst), S_OK);
        int copiedType = 0;
        target->GetType(&copiedType);
        EXPECT_EQ(copiedType, type);
        // The target never had this field, so whatever is found there came from the copy; 0 means
        // the field was rightly left behind.
        EXPECT_EQ(MapsHolding(target.get(), field.id), CopiedFor(type, field.id) ? 1 << field.type : 0);
        EXPECT_EQ(StringOf(target.get(), outside), clearFirst ? u"<absent>" : u"kept");
        // A type with a field list copies silently; any other logs one line.
        const bool listed = type >= 1 && type <= 6;
        EXPECT_EQ(capture.lines.size(), listed ? 0u : 1u);
      }
    }
  }
}

// The value types of the item fields that are not texts, as the copy rule lists them.
TEST(CopyFrom, VocabularyValueTypesMatchTheItemCopyList) {
  // Item fields in neither list are expected to be texts, apart from KFIELD_ID, which is a 64-bit
  // integer.
  const FieldId int32s[] = {0x10000003, 0x10000004, 0x10000005, 0x10000007, 0x1000003F,
                            0x10000049, 0x1000004F, 0x10000054, 0x10000057, 0x10000058};
  const FieldId doubles[] = {0x1000000C, 0x1000001C, 0x10000022, 0x10000038, 0x10000047, 0x10000048};
  int items = 0;
  for (const KestruneFieldInfo& field : kKestruneFields) {
    if (field.id >> 24 != 0x10) continue;
    ++items;
    FieldValueType expected = FIELD_TYPE_STRING;
    if (field.id == KFIELD_ID) expected = FIELD_TYPE_INT64;
    if (std::find(std::begin(int32s), std::end(int32s), field.id) != std::end(int32s)) expected = FIELD_TYPE_INT32;
    if (std::find(std::begin(doubles), std::end(doubles), field.id) != std::end(doubles)) expected = FIELD_TYPE_DOUBLE;
    EXPECT_EQ(field.type, expected) << field.name;
    // Item ids have to run without gaps in table order, because the copy rule names them as a
    // range. The range 0x10000002 to 0x10000058 in CopiedFor spans the same 87 ids.
    EXPECT_EQ(field.id, KFIELD_ITEM_FIRST + items - 1) << field.name;
  }
  EXPECT_EQ(items, 87);
}

// The type is taken over even though no field is. The expected warning is the one for a type that
// is not set, although the source does have type 7.
TEST(CopyFrom, NotesRecordGivesTypeSevenWithoutFieldsAndAWarning) {
  auto source = NewRecord(RECORD_TYPE_COLLECTIONNOTES);
  source->SetString(KFIELD_NOTES, u"library notes");
  auto target = NewRecord();
  DebugCapture capture;
  target->CopyFrom(source.get(), 1);
  int type = 0;
  target->GetType(&type);
  EXPECT_EQ(type, 7);
  EXPECT_EQ(StringOf(target.get(), KFIELD_NOTES), u"<absent>");
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.lines[0], u"Warning: CKestruneRecord::CopyFrom, record type is not set, result empty.");
}

// An item source with the four lists, three contents and the
// concatenated-contents id filled.
RootPtr<IKestruneRecord> ItemWithAttachmentBlobs() {
  // Sets no count, which is left to the caller. Content i has i + 1 bytes, so the contents differ
  // in length, and KFIELD_ATTACHMENTCONTENTS is filled to show that the copy leaves it out.
  auto item = NewRecord(RECORD_TYPE_ITEM);
  const BYTE b[] = {1, 2, 3, 4};
  for (const FieldId id : {KFIELD_ATTACHMENTIDS, KFIELD_ATTACHMENTTYPES, KFIELD_ATTACHMENTSIZES,
                           KFIELD_ATTACHMENTCHECKSUMS, KFIELD_ATTACHMENTCONTENTS})
    item->SetBlob(id, b, 4);
  for (int i = 0; i < 3; ++i) item->SetBlob(kestrune::AttachmentContentField(i), b, i + 1);
  return item;
}

// The count governs the whole group: missing, 0 or negative, it leaves lists and contents behind.
// With 2, contents 0 and 1 are copied and the third stays, although the source holds it.
TEST(CopyFrom, AttachmentsCopyOnlyWithAPositiveCount) {
  struct Case {
    const char* name;
    bool hasCount;
    std::int32_t count;
    std::vector<FieldId> copied;
  };
  const Case cases[] = {
      {"no count", false, 0, {}},
      {"count 0", true, 0, {}},
      {"negative count", true, -2, {}},
      {"count 2 copies lists and the first two contents", true, 2,
       {KFIELD_ATTACHMENTIDS, KFIELD_ATTACHMENTTYPES, KFIELD_ATTACHMENTSIZES, KFIELD_ATTACHMENTCHECKSUMS,
        kestrune::AttachmentContentField(0), kestrune::AttachmentContentField(1)}},
  };
  const FieldId candidates[] = {KFIELD_ATTACHMENTIDS, KFIELD_ATTACHMENTTYPES, KFIELD_ATTACHMENTSIZES,
                                KFIELD_ATTACHMENTCHECKSUMS, KFIELD_ATTACHMENTCONTENTS,
                                kestrune::AttachmentContentField(0), kestrune::AttachmentContentField(1),
                                kestrune::AttachmentContentField(2)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = ItemWithAttachmentBlobs();
    if (c.hasCount) source->SetInt(KFIELD_ATTACHMENTCOUNT, c.count);
    auto target = NewRecord();
    target->CopyFrom(source.get(), 1);
    for (const FieldId id : candidates) {
      const bool expected = std::find(c.copied.begin(), c.copied.end(), id) != c.copied.end();
      EXPECT_EQ(HasBlob(target.get(), id), expected) << std::hex << id;
    }
    // The count itself arrives only together with the lists, so a target never shows a count of 0
    // or -2.
    std::int32_t count = 0;
    EXPECT_EQ(SUCCEEDED(target->GetInt(KFIELD_ATTACHMENTCOUNT, &count)), !c.copied.empty());
  }
}

// The source claims two attachments but has an empty id list and just the first content. The copy
// takes what is there and passes the count on as it stands, so count and blobs can disagree in the
// target.
TEST(CopyFrom, MissingOrEmptyAttachmentBlobsAreSkippedButTheCountIsKept) {
  auto source = NewRecord(RECORD_TYPE_ITEM);
  const BYTE b[] = {5, 6};
  source->SetInt(KFIELD_ATTACHMENTCOUNT, 2);
  source->SetBlob(KFIELD_ATTACHMENTIDS, b, 0);
  source->SetBlob(kestrune::AttachmentContentField(0), b, 2);
  auto target = NewRecord();
  target->CopyFrom(source.get(), 1);
  EXPECT_FALSE(HasBlob(target.get(), KFIELD_ATTACHMENTIDS));
  EXPECT_EQ(BlobOf(target.get(), kestrune::AttachmentContentField(0)), (std::vector<BYTE>{5, 6}));
  EXPECT_FALSE(HasBlob(target.get(), kestrune::AttachmentContentField(1)));
  std::int32_t count = 0;
  ASSERT_EQ(target->GetInt(KFIELD_ATTACHMENTCOUNT, &count), S_OK);
  EXPECT_EQ(count, 2);
}

// With clearing asked for, a plain copy would empty the record before reading from it. The contact
// name is not an item field, so its survival shows that the record was left alone, not rebuilt
// from its item fields.
TEST(CopyFrom, CopyOntoItselfKeepsTheRecord) {
  auto record = NewRecord(RECORD_TYPE_ITEM);
  record->SetString(KFIELD_TITLE, u"Same");
  record->SetString(KFIELD_CONTACT_NAME, u"other kind");
  ASSERT_EQ(record->CopyFrom(record.get(), 1), S_OK);
  EXPECT_EQ(StringOf(record.get(), KFIELD_TITLE), u"Same");
  EXPECT_EQ(StringOf(record.get(), KFIELD_CONTACT_NAME), u"other kind");
}

}  // namespace
