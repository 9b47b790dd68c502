// Update requests over the socket against the SQLite library: item fields by
// their kind, what stays untouched, the refusals, and the library notes.
#include <gtest/gtest.h>

#include "IKestruneDataWorker.h"
#include "IKestruneRecord.h"
#include "IKestruneRecordSet.h"
#include "IStringUtil.h"
#include "KestruneQueryIds.h"
#include "ds_environment.h"
#include "platform/taskmem.h"
#include "platform/text.h"
#include "server_fixture.h"

namespace dstest {
namespace {

constexpr std::string_view kSuccessful = "<Operation>Successful</Operation>";
constexpr std::string_view kFailed = "<Operation>Failed</Operation>";
constexpr double kFirstOf2001 = 36892;  // 1 January 2001 as an automation date

class UpdateTest : public ServerTest {
protected:
  void TearDown() override {
    RemoveExtraItems();
    ServerTest::TearDown();
  }
};

// Gives an x and eight hex digits, such as x10000006 for the title; with the closing null that
// takes 10 of the 16 characters.
std::string FieldName(FieldId id) {
  char name[16];
  std::snprintf(name, sizeof name, "x%08x", id);
  return name;
}

// The value goes into the XML as it is, so a caller writes an ampersand or a less-than sign as an
// entity.
std::string Field(FieldId id, std::string_view value) {
  return "<field id='" + FieldName(id) + "'>" + std::string(value) + "</field>";
}

// The status reply with its field reports, each "x1000000c stored" or
// "x1000000c refused=date", say.
std::string Status(bool done, const std::vector<std::string>& fields = {}) {
  std::string body = done ? "<Operation>Successful" : "<Operation>Failed";
  for (const std::string& field : fields) {
    const std::size_t space = field.find(' ');
    const std::string outcome = field.substr(space + 1);
    // An outcome other than "stored" gives stored="false". The outcome "not" adds no reason: the
    // field wasn't written, but its own value wasn't what was refused.
    body += "<Field id=\"" + field.substr(0, space) + "\" stored=\"" + (outcome == "stored" ? "true" : "false") + "\"";
    if (outcome.starts_with("refused=")) {
      // In "refused=length limit=1024" the blank before limit is at 14, so the reason is the 6
      // characters from 8 on and the limit starts at 21.
      const std::size_t limit = outcome.find(" limit=");
      body += " refused=\"" + outcome.substr(8, limit == std::string::npos ? std::string::npos : limit - 8) + "\"";
      if (limit != std::string::npos) body += " limit=\"" + outcome.substr(limit + 7) + "\"";
    }
    body += "/>";
  }
  return body + "</Operation>";
}

// The ids travel as the value of the item's id field, several of them separated by commas. An
// empty list still sends the field, only without a value.
Reply UpdateItems(std::string_view ids, const std::string& fields) {
  return Post("update/?recordtype=item",
              "<kestrunelw><items><item>" + Field(KFIELD_ID, ids) + fields + "</item></items></kestrunelw>");
}

// A failed read and a null pointer both give the marker. The result is a copy, so it can outlive
// the record.
std::u16string Text(IKestruneRecord* record, FieldId id) {
  const char16_t* text = nullptr;
  return SUCCEEDED(record->GetString(id, &text)) && text ? text : u"<none>";
}

// Every stored value of an item except `skip`, attachments as MD5 digests.
std::map<FieldId, std::string> Snapshot(IKestruneRecord* record, FieldId skip) {
  const auto strings = CreateObject<IStringUtil>(u"QuorRTU", u"IStringUtil");
  std::map<FieldId, std::string> values;
  for (const KestruneFieldInfo& field : kKestruneFields) {
    // Fields whose id has a top byte above 0x11 are left out; the title, x10000006, has 0x10 and
    // stays. A caller that wants nothing skipped passes 0.
    if (field.id == skip || (field.id >> 24) > 0x11) continue;
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    double d = 0;
    const void* blob = nullptr;
    int size = 0;
    // Each getter is tried and adds its own letter, so a snapshot shows a change of type as well
    // as of value. An expected "i42" therefore also means that no other getter answers for the
    // field.
    if (SUCCEEDED(record->GetInt(field.id, &i32))) values[field.id] += "i" + std::to_string(i32);
    if (SUCCEEDED(record->GetInt64(field.id, &i64))) values[field.id] += "l" + std::to_string(i64);
    if (SUCCEEDED(record->GetDouble(field.id, &d))) values[field.id] += "d" + std::to_string(d);
    if (Text(record, field.id) != u"<none>") values[field.id] += "s" + plat::Utf16ToUtf8(Text(record, field.id));
    if (SUCCEEDED(record->GetBlob(field.id, &blob, &size))) values[field.id] += "b" + std::string(static_cast<const char*>(blob), size);
  }
  std::int32_t count = 0;
  record->GetInt(KFIELD_ATTACHMENTCOUNT, &count);
  for (std::int32_t i = 0; i < count; ++i) {
    const void* content = nullptr;
    int size = 0;
    BYTE* digest = nullptr;
    int digestSize = 0;
    record->GetBlob(KFIELD_ATTACHMENTCONTENT_BASE + i, &content, &size);
    strings->MD5(static_cast<const BYTE*>(content), size, &digest, &digestSize);
    // The digest's bytes are copied into the map first, as the buffer that MD5 handed out is freed
    // on the next line.
    values[KFIELD_ATTACHMENTCONTENT_BASE + i] = std::string(reinterpret_cast<char*>(digest), digestSize);
    CoTaskMemFree(digest);
  }
  return values;
}

TEST_F(UpdateTest, TitleChangeLeavesEverythingElseAndAnnouncesItOnce) {
  const std::int64_t id = AddItem({{KFIELD_TITLE, u"Old"}, {KFIELD_MEDIA, u"Disc"}, {KFIELD_NOTES, u"a\r\nb"}},
                                  {{KFIELD_RELEASEDATE, kFirstOf2001}});
  // The record is read before the update but its snapshot is taken after it, so the comparison
  // counts on the record keeping the values it was read with.
  const auto before = ReadItem(id);
  const auto othersBefore = Snapshot(ReadItem(Items()[0].id).get(), 0);
  const int changes = DataChangedCount();

  const Reply reply = UpdateItems(std::to_string(id), Field(KFIELD_TITLE, "New title"));
  EXPECT_EQ(reply.type, "text/xml");
  EXPECT_EQ(reply.body, Status(true, {"x10000006 stored"}));
  const auto after = ReadItem(id);
  EXPECT_EQ(Text(after.get(), KFIELD_TITLE), u"New title");
  EXPECT_EQ(Snapshot(after.get(), KFIELD_TITLE), Snapshot(before.get(), KFIELD_TITLE));
  EXPECT_EQ(Snapshot(ReadItem(Items()[0].id).get(), 0), othersBefore);
  EXPECT_EQ(DataChangedCount(), changes + 1);
}

TEST_F(UpdateTest, OneRequestChangesEveryNamedItemAndNoOther) {
  const std::int64_t a = AddItem({{KFIELD_TITLE, u"A"}, {KFIELD_PUBLISHER, u"P1"}});
  const std::int64_t b = AddItem({{KFIELD_TITLE, u"B"}, {KFIELD_PUBLISHER, u"P2"}});
  const auto before = Snapshot(ReadItem(b).get(), KFIELD_PUBLISHER);
  const auto others = Snapshot(ReadItem(Items()[0].id).get(), 0);
  const int changes = DataChangedCount();
  const std::string text = "\"Quoted\" &lt;b&gt; \\ \xD0\x96\xD1\x83\xD0\xBA \xF0\x9F\x98\x80";
  EXPECT_EQ(UpdateItems(std::to_string(a) + "," + std::to_string(b), Field(KFIELD_PUBLISHER, text)).body,
            Status(true, {"x1000000b stored"}));
  for (const std::int64_t id : {a, b})
    EXPECT_EQ(Text(ReadItem(id).get(), KFIELD_PUBLISHER), u"\"Quoted\" <b> \\ \u0416\u0443\u043a \U0001F600");
  EXPECT_EQ(Text(ReadItem(a).get(), KFIELD_TITLE), u"A");
  EXPECT_EQ(Snapshot(ReadItem(b).get(), KFIELD_PUBLISHER), before);
  EXPECT_EQ(Snapshot(ReadItem(Items()[0].id).get(), 0), others);
  // Two items were changed but the count goes up by one: the announcement is for the request, not
  // for the item.
  EXPECT_EQ(DataChangedCount(), changes + 1);
}

TEST_F(UpdateTest, ValuesAreStoredByTheirFieldsKind) {
  // Integers are read from their leading part: 42abc gives 42 and abc gives 0, and both are
  // stored. 99999999999 is above 2147483647 and is refused instead of being cut down. A bare year
  // means its first day, and an empty date is refused rather than clearing the old one.
  const struct {
    const char* name;
    FieldId field;
    const char* text;
    std::string stored;  // as Snapshot writes it; empty: unchanged
    std::string refused;  // the reason the value was refused; empty: stored
  } cases[] = {
      {"integer with trailing text", KFIELD_RATING, "42abc", "i42", ""},
      {"integer without digits", KFIELD_RATING, "abc", "i0", ""},
      {"integer after blanks and a sign", KFIELD_RATING, " +7", "i7", ""},
      {"negative integer", KFIELD_STATUS, "-1", "i-1", ""},
      {"integer beyond 32 bits", KFIELD_RATING, "99999999999", "", "number"},
      {"bare year", KFIELD_PUBLICATIONDATE, "2001", "d" + std::to_string(kFirstOf2001), ""},
      {"empty date", KFIELD_RELEASEDATE, "", "", "date"},
      {"unreadable date", KFIELD_RELEASEDATE, "someday", "", "date"},
      {"impossible date with a month name", KFIELD_RELEASEDATE, "31 Feb 2025", "", "date"},
      {"impossible ISO date", KFIELD_RELEASEDATE, "2025-02-31", "", "date"},
      {"text", KFIELD_PUBLISHER, "Small &amp; Co", "sSmall & Co", ""},
      {"the id is never written", KFIELD_ID, "12345", "", "field"},
      {"nor the copy counts", KFIELD_NUMCOPIESTOTAL, "3", "", "field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new item with a release date, so a refused date has an old value to keep
    // and no case sees what another one stored.
    const std::int64_t id = AddItem({{KFIELD_TITLE, u"Kinds"}}, {{KFIELD_RELEASEDATE, kFirstOf2001}});
    const auto before = Snapshot(ReadItem(id).get(), 0);
    // The id is written without its x here, since UpdateItems already sends the usual spelling to
    // name the item. The reply must still report it with the x.
    const std::string attribute = c.field == KFIELD_ID ? "10000002" : "";
    const std::string field = attribute.empty() ? Field(c.field, c.text)
                                                : "<field id='" + attribute + "'>" + c.text + "</field>";
    const std::string report = FieldName(c.field) + (c.refused.empty() ? " stored" : " refused=" + c.refused);
    EXPECT_EQ(UpdateItems(std::to_string(id), field).body, Status(c.refused.empty(), {report}));
    const auto after = Snapshot(ReadItem(id).get(), 0);
    // An empty stored column means the value from before must still be there. A field that is
    // absent counts as an empty string on both sides.
    EXPECT_EQ(after.count(c.field) ? after.at(c.field) : "", c.stored.empty() ? (before.count(c.field) ? before.at(c.field) : "") : c.stored);
  }
}

TEST_F(UpdateTest, LocationChangeNoteFollowsTheNewNotes) {
  const std::int64_t id = AddItem({{KFIELD_TITLE, u"Moved"}});
  EXPECT_EQ(UpdateItems(std::to_string(id), Field(KFIELD_LOCATION, "Shelf 2") + Field(KFIELD_NOTES, "Fresh notes")).body,
            Status(true, {"x1000003e stored", "x1000004a stored"}));
  const auto after = ReadItem(id);
  EXPECT_EQ(Text(after.get(), KFIELD_LOCATION), u"Shelf 2");
  const std::u16string notes = Text(after.get(), KFIELD_NOTES);
  EXPECT_TRUE(notes.starts_with(u"Fresh notes")) << plat::Utf16ToUtf8(notes);
  // Something must follow the new notes, but its wording is left open here.
  EXPECT_GT(notes.size(), std::u16string_view(u"Fresh notes").size());
}

TEST_F(UpdateTest, RefusedUpdatesWriteNothing) {
  const std::int64_t id = AddItem({{KFIELD_TITLE, u"Kept"}});
  const auto before = Snapshot(ReadItem(id).get(), 0);
  const auto first = Snapshot(ReadItem(Items()[0].id).get(), 0);
  // Without record ids the update would reach every item.
  EXPECT_EQ(Post("update/?recordtype=item",
                 "<kestrunelw><items><item>" + Field(KFIELD_TITLE, "All") + "</item></items></kestrunelw>")
                .body,
            Status(false, {"x10000006 not"}));
  EXPECT_EQ(UpdateItems("", Field(KFIELD_TITLE, "All")).body, Status(false, {"x10000006 not"}));
  // The broken markup makes the whole request unreadable, so the reply carries no field reports.
  EXPECT_EQ(UpdateItems(std::to_string(id), "<broken").body, kFailed);

  // Both kinds of update must be refused while the option is set. It is reset before the teardown,
  // which has to remove the added item.
  IntOption(InfoIntOption::ReadOnly) = 1;
  EXPECT_EQ(UpdateItems(std::to_string(id), Field(KFIELD_TITLE, "Read-only")).body, Status(false, {"x10000006 not"}));
  EXPECT_EQ(Post("update/?recordtype=collectionnotes", "<notes>Read-only</notes>").body, kFailed);
  IntOption(InfoIntOption::ReadOnly) = 0;

  EXPECT_EQ(Snapshot(ReadItem(id).get(), 0), before);
  EXPECT_EQ(Snapshot(ReadItem(Items()[0].id).get(), 0), first);
}

// A value the library cannot hold is refused, naming why, and with it the
// whole request: nothing of it is written, the page learns which field.
TEST_F(UpdateTest, RefusedValuesWriteNothingAndNameTheirReason) {
  const std::int64_t id = AddItem({{KFIELD_TITLE, u"Kept"}, {KFIELD_VOLUME, u"1"}});
  const auto before = Snapshot(ReadItem(id).get(), 0);
  const std::string emoji = "\xF0\x9F\x98\x80";  // one character in two UTF-16 units
  const std::string title1024(1024, 't');
  std::string volume64;
  // 64 emoji are 64 characters but 128 UTF-16 units, so a limit that counted units would refuse
  // them.
  for (int i = 0; i < 64; ++i) volume64 += emoji;
  const struct {
    const char* name;
    std::string fields;
    std::vector<std::string> reports;
  } refusals[] = {
      {"a title one character too long", Field(KFIELD_TITLE, title1024 + "t"),
       {"x10000006 refused=length limit=1024"}},
      {"a volume of 65 characters", Field(KFIELD_VOLUME, volume64 + "v"), {"x1000004d refused=length limit=64"}},
      {"a good title beside an impossible date", Field(KFIELD_TITLE, "New") + Field(KFIELD_RELEASEDATE, "31 Feb 2025"),
       {"x10000006 not", "x1000000c refused=date"}},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UpdateItems(std::to_string(id), c.fields).body, Status(false, c.reports));
    // Compared after each refusal with the state before the first one, so the good title sent
    // beside the impossible date must not have been written either.
    EXPECT_EQ(Snapshot(ReadItem(id).get(), 0), before);
  }
  // At the limit, counted in characters, the values are stored.
  EXPECT_EQ(UpdateItems(std::to_string(id), Field(KFIELD_TITLE, title1024) + Field(KFIELD_VOLUME, volume64)).body,
            Status(true, {"x10000006 stored", "x1000004d stored"}));
  EXPECT_EQ(Text(ReadItem(id).get(), KFIELD_TITLE).size(), 1024u);
  EXPECT_EQ(Text(ReadItem(id).get(), KFIELD_VOLUME).size(), 128u);
}

// A location change adds a note to the notes of every item it moves; the
// reply names the notes as stored too, so the page can say so.
TEST_F(UpdateTest, LocationNoteIsReported) {
  const std::int64_t a = AddItem({{KFIELD_TITLE, u"A"}});
  const std::int64_t b = AddItem({{KFIELD_TITLE, u"B"}, {KFIELD_NOTES, u"Old notes"}});
  // The request names only the location, yet the notes are reported as well, and ahead of it. When
  // a request brings its own notes after the location, as in LocationChangeNoteFollowsTheNewNotes,
  // they are reported in that order.
  EXPECT_EQ(UpdateItems(std::to_string(a) + "," + std::to_string(b), Field(KFIELD_LOCATION, "Shelf 3")).body,
            Status(true, {"x1000004a stored", "x1000003e stored"}));
  // Item A starts without notes and must gain the shelf's name; B keeps its old notes, and the
  // addition begins on a new line.
  EXPECT_NE(Text(ReadItem(a).get(), KFIELD_NOTES).find(u"Shelf 3"), std::u16string::npos);
  EXPECT_TRUE(Text(ReadItem(b).get(), KFIELD_NOTES).starts_with(u"Old notes\r\n"));
}

// Reads the notes from the data layer directly, not through the server that is being tested.
std::u16string LibraryNotes() {
  IKestruneDataWorker* worker = nullptr;
  DataLayer()->AcquireDataWorker(&worker);
  IKestruneRecordSet* set = nullptr;
  worker->AcquireRecordSet(&set, QUERY_COLLECTIONNOTES, nullptr, nullptr);
  IKestruneRecord* record = nullptr;
  // The text is copied here, before the set that gave the record is released, and the set goes
  // back before the worker it came from. A missing row and a row without text give different
  // markers.
  std::u16string notes = set && SUCCEEDED(set->GetRecord(0, &record)) ? Text(record, KFIELD_NOTES) : u"<no row>";
  worker->ReleaseRecordSet(&set);
  DataLayer()->ReleaseDataWorker(&worker);
  return notes;
}

TEST_F(UpdateTest, NotesUpdateIsNotAnnounced) {
  const int changes = DataChangedCount();
  EXPECT_EQ(Post("update/?recordtype=CollectionNotes", "<notes>Library notes \xE2\x9C\x93</notes>").body, kSuccessful);
  EXPECT_EQ(LibraryNotes(), u"Library notes \u2713");
  EXPECT_EQ(Post("update/?recordtype=collectionnotes", "<notes/>").body, kSuccessful);
  // An empty element succeeds and the old notes are gone; whether an empty text or none remains is
  // left open.
  EXPECT_NE(LibraryNotes(), u"Library notes \u2713");
  EXPECT_EQ(DataChangedCount(), changes);
}

}  // namespace
}  // namespace dstest
