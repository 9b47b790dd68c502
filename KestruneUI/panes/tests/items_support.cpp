/*
 * Builds a fresh library for each test, opens it through the data layer of the chosen store and
 * publishes that layer, its SQL builder and the fakes, which is how the code under test finds
 * them. Items are inserted through the worker and read back through a new query each time, so
 * tests see what is stored. TearDown withdraws the published objects before it releases the worker
 * and closes the layer, and a PostgreSQL database is dropped last.
 */
#include "items_support.h"

#include <unistd.h>

#include "IKestruneRecordHelper.h"
#include "KestruneQueryIds.h"
#include "KestruneRecordType.h"
#include "QuorPublished.h"
#include "panes/LendingStore.h"
#include "lending_support.h"
#include "platform/testing/postgres.h"
#include "platform/text.h"

namespace kestruneui::panes::test {

// GoogleTest accepts only letters, digits and underscores here, and the names must differ between
// parameters.
std::string StoreName(const ::testing::TestParamInfo<Store>& info) {
  return info.param == Store::SQLite ? "SQLite" : "PostgreSQL";
}

void ItemsTest::SetUp() {
  PaneTest::SetUp();
  std::u16string connection;
  const char16_t* module = u"KestruneDL";
  if (GetParam() == Store::PostgreSQL) {
    KESTRUNE_SKIP_WITHOUT_POSTGRES();
    // Process id and counter together keep database names apart between parallel runs and between
    // tests of one run. A skip leaves before the name is set, so TearDown then has nothing to
    // drop.
    static int counter = 0;
    database_ = "ki_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    ExecOnDatabase("postgres", "CREATE DATABASE " + database_ + ";");
    module = u"KestruneDLPG";
    connection = u"dbname=" + plat::Utf8ToUtf16(database_) + u"\tadmin\tadmin";
  } else {
    connection = u"N|" + root_.filePath(QStringLiteral("library.kdb")).toStdU16String();
  }
  layer_ = quor::CreateObject<IKestruneDataLayer>(module, u"IKestruneDataLayer");
  builder_ = quor::CreateObject<IKestruneSQL>(module, u"IKestruneSQL");
  ASSERT_TRUE(layer_ && builder_);
  int result = -1;
  ASSERT_EQ(layer_->Open(connection.c_str(), &result), S_OK);
  // The first open of a new library only creates it and says so; a second one is needed to reach
  // OPEN_OK.
  if (result == OPEN_CREATED) {
    ASSERT_EQ(layer_->Open(connection.c_str(), &result), S_OK);
  }
  ASSERT_EQ(result, OPEN_OK);
  ASSERT_EQ(layer_->AcquireDataWorker(&worker_), S_OK);
  quor::Publish<IKestruneDataLayer>(layer_.get());
  quor::Publish<IKestruneSQL>(builder_.get());
  quor::Publish<IKestruneItemListController>(&list_);
  quor::Publish<IKestruneFrame>(&frame_);
  quor::Publish<IKestruneCtlPool>(&pool_);
  // The setting outlives a test, and some tests leave it on, so it is reset for each one.
  Int(InfoIntOption::ReadOnly) = 0;
}

void ItemsTest::TearDown() {
  quor::Unpublish<IKestruneDataLayer>();
  quor::Unpublish<IKestruneSQL>();
  quor::Unpublish<IKestruneItemListController>();
  quor::Unpublish<IKestruneFrame>();
  quor::Unpublish<IKestruneCtlPool>();
  // The worker belongs to the layer and goes back before the layer closes. Both checks matter
  // after a skipped or failed SetUp, when either can be null.
  if (worker_) layer_->ReleaseDataWorker(&worker_);
  if (layer_) layer_->Close();
  layer_ = {};
  builder_ = {};
  if (!database_.empty()) ExecOnDatabase("postgres", "DROP DATABASE " + database_ + " WITH (FORCE);");
  PaneTest::TearDown();
}

std::int64_t ItemsTest::InsertItem(const char16_t* title) {
  auto item = NewRecord(RECORD_TYPE_ITEM);
  item->SetString(KFIELD_TITLE, title);
  item->SetInt(KFIELD_SUBID, 1);
  item->SetString(KFIELD_CRRATING, u"4");
  item->SetString(KFIELD_CRSUMMARY, u"Good");
  item->SetString(KFIELD_CRCOMMENT, u"A fine one");
  auto helper = quor::CreateObject<IKestruneRecordHelper>(u"KestruneDL", u"IKestruneRecordHelper");
  // The contents include the title, so attachments mixed up between items would differ.
  const std::string picture = "picture of " + plat::Utf16ToUtf8(title);
  const std::string booklet = "booklet of " + plat::Utf16ToUtf8(title);
  helper->SetAttachmentByType(item.get(), 1, picture.data(), static_cast<int>(picture.size()));
  helper->SetAttachmentByType(item.get(), 5, booklet.data(), static_cast<int>(booklet.size()));
  IKestruneRecord* records[] = {item.get()};
  EXPECT_EQ(worker_->InsertRecords(records, 1), S_OK);
  std::int64_t id = -1;
  item->GetInt64(KFIELD_ID, &id);
  // Two contents plus one blob of checksums and one of types make four parts.
  EXPECT_EQ(Attachments(id).size(), 4u);
  return id;
}

quor::RootPtr<IKestruneRecord> ItemsTest::Load(std::int64_t id) {
  RecordSetLease set(worker_, QUERY_ITEM_ATTACHMENTS, std::span(&id, 1));
  if (set.Count() != 1) return {};
  // The record belongs to the leased set, which ends with this function, so the caller gets a copy
  // of its own.
  auto copy = NewRecord(RECORD_TYPE_ITEM);
  copy->CopyFrom(set.At(0), 1);
  return copy;
}

std::u16string ItemsTest::StringOf(std::int64_t id, FieldId field) {
  // This text remains when the field is not there, which sets an absent field apart from an empty
  // string.
  std::u16string text = u"<absent>";
  ReadString(Load(id).get(), field, text);
  return text;
}

std::vector<QByteArray> ItemsTest::Attachments(std::int64_t id) {
  std::vector<QByteArray> parts;
  auto item = Load(id);
  int count = 0;
  // An empty result means the item is gone or has no attachment count.
  if (!item || FAILED(item->GetInt(KFIELD_ATTACHMENTCOUNT, &count))) return parts;
  const void* bytes = nullptr;
  int size = 0;
  if (SUCCEEDED(item->GetBlob(KFIELD_ATTACHMENTCHECKSUMS, &bytes, &size)))
    parts.emplace_back(static_cast<const char*>(bytes), size);
  for (int i = 0; i < count; ++i)
    if (SUCCEEDED(item->GetBlob(static_cast<FieldId>(KFIELD_ATTACHMENTCONTENT_BASE + i), &bytes, &size)))
      parts.emplace_back(static_cast<const char*>(bytes), size);
  if (SUCCEEDED(item->GetBlob(KFIELD_ATTACHMENTTYPES, &bytes, &size)))
    parts.emplace_back(static_cast<const char*>(bytes), size);
  return parts;
}

}  // namespace kestruneui::panes::test
