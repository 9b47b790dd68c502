/*
 * Sets up, once for the whole test program, the objects the data server looks up by name, and
 * takes them down after the last test. SetUp fills the single World behind g_world, publishes its
 * objects and adds three items; the free functions then work on that World, so they may only be
 * called between SetUp and TearDown. Tests share the library: items added later are remembered in
 * extraItems until RemoveExtraItems deletes them, which leaves the first three in place.
 */
#include "ds_environment.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QWidget>

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>

#include "IKestruneDataWorker.h"
#include "IKestruneFrame.h"
#include "IKestruneItemListController.h"
#include "IKestruneRecordHelper.h"
#include "IKestruneRecordSet.h"
#include "IKestruneSQL.h"
#include "IKestruneTheme.h"
#include "KestruneQueryIds.h"
#include "platform/testing/postgres.h"
#include "platform/testing/temp_folder.h"
#include "platform/ui/message.h"
#include "platform/variant.h"

namespace dstest {
namespace {

// The main window stand-in: counts the data-changed messages posted to it.
class FrameWindow final : public plat::MessageWindow<QWidget> {
public:
  // False leaves a message to the window's usual handling; only the data-changed message is
  // counted and taken.
  bool ProcessWindowMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override {
    if (message != WM_FRAME_DATACHANGED) return false;
    ++dataChanged;
    result = 0;
    return true;
  }
  int dataChanged = 0;
};

// The frame as the data server sees it: only its window.
class Frame final : public IKestruneFrame {
public:
  // The reference counts are constant because World owns the frame through a unique_ptr; a Release
  // from outside must not delete it.
  explicit Frame(HWND window) : m_window(window) {}
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Create(const char16_t*, int) override { return E_NOTIMPL; }
  HRESULT GetWindowHandle(HWND* window) override {
    *window = m_window;
    return S_OK;
  }
  HRESULT GetClientPlacement(RECT*, WINDOWPLACEMENT*) override { return E_NOTIMPL; }
  HRESULT Initialize() override { return E_NOTIMPL; }
  HRESULT GetLoopHook(int, void**) override { return S_OK; }

private:
  HWND m_window;
};

std::string Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

// The store the tests run against: the SQLite library file, or with
// KESTRUNE_DS_STORE=pg a library in a database of its own on the PostgreSQL
// server that PGHOST names (the database is dropped at the end).
bool OnPostgres() {
  // Any other value, or none, means SQLite.
  const char* store = std::getenv("KESTRUNE_DS_STORE");
  return store && std::string_view(store) == "pg";
}

// Uses a connection of its own to the "postgres" database, because PostgreSQL cannot drop the
// database a session is connected to. Only statements that return no rows count as done; a failure
// is reported to the running test with the server's message.
bool ExecOnServer(const std::string& sql) {
  PGconn* connection = PQconnectdb("dbname=postgres");
  PGresult* result = PQstatus(connection) == CONNECTION_OK ? PQexec(connection, sql.c_str()) : nullptr;
  const bool done = result && PQresultStatus(result) == PGRES_COMMAND_OK;
  if (!done) ADD_FAILURE() << PQerrorMessage(connection) << sql;
  PQclear(result);
  PQfinish(connection);
  return done;
}

// Members are destroyed from last to first, so their order matters: the frame goes before its
// window, the window and the interfaces go before the QApplication, and the temp folder that holds
// the library file goes after all of them.
struct World {
  kestrune::testing::TempFolder home;
  std::string database;  // the PostgreSQL test database, when the tests run there
  std::vector<std::int64_t> extraItems;
  // QApplication keeps references to argc and argv, so they live here, declared before it, and not
  // on SetUp's stack.
  int argc = 1;
  char name[8] = "tests";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> app;
  RootPtr<IKestruneInfo> options;
  RootPtr<IKestruneTheme> theme;
  RootPtr<IKestruneSQL> sql;
  RootPtr<IKestruneDataLayer> layer;
  RootPtr<IKestruneItemListController> itemList;
  std::unique_ptr<FrameWindow> window;
  std::unique_ptr<Frame> frame;
  std::vector<LibraryItem> items;
  std::string backCover;
  IKestrunePipeServer* keptServer = nullptr;
};
// Null until SetUp has got past the store check, which TearDown uses to tell whether there is
// anything to take down.
World* g_world = nullptr;

// Same order as the `objects` array in SetUp, which pairs names and objects by index; a new name
// needs its object at the same place there.
constexpr const char16_t* kPublished[] = {u"IKestruneTheme", u"IKestruneSQL", u"IKestruneDataLayer",
                                          u"IKestruneFrame", u"IKestruneItemListController"};

class DsEnvironment final : public ::testing::Environment {
public:
  void SetUp() override {
    if (OnPostgres()) KESTRUNE_SKIP_WITHOUT_POSTGRES();
    g_world = new World;
    World& w = *g_world;
    // Set before the application and the objects are created, so that what they look up or store
    // goes to the temp folder and not to the real user's.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
      qputenv(name, QByteArray::fromStdString(w.home.Path().string()));
    w.app = std::make_unique<QApplication>(w.argc, w.argv);
    // A fixed locale keeps dates and numbers formatted through QLocale the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_EQ(QuorLoadResource(u"KestruneRes"), S_OK);
    w.options = CreateObject<IKestruneInfo>(u"KestruneCfg", u"IKestruneInfo");
    w.theme = CreateObject<IKestruneTheme>(u"KestruneSP", u"IKestruneTheme");
    const char16_t* store = OnPostgres() ? u"KestruneDLPG" : u"KestruneDL";
    w.sql = CreateObject<IKestruneSQL>(store, u"IKestruneSQL");
    w.layer = CreateObject<IKestruneDataLayer>(store, u"IKestruneDataLayer");
    w.itemList = CreateObject<IKestruneItemListController>(u"KestruneUIC", u"IKestruneItemListController");
    ASSERT_TRUE(w.options && w.theme && w.sql && w.layer && w.itemList);
    ASSERT_EQ(w.theme->LoadThemes(), S_OK);
    ASSERT_EQ(w.theme->SelectTheme(u"Brisal3.ktp", 0), S_OK);
    int result = -1;
    if (OnPostgres()) {
      // Created by the first open, logged in as the administrator by the second.
      w.database = "kds_" + std::to_string(getpid());
      ASSERT_TRUE(ExecOnServer("CREATE DATABASE " + w.database));
      const std::u16string connection = u"dbname=" + std::u16string(w.database.begin(), w.database.end()) +
                                        u"\tadmin\tadmin";
      ASSERT_EQ(w.layer->Open(connection.c_str(), &result), S_OK);
      ASSERT_EQ(w.layer->Open(connection.c_str(), &result), S_OK);
      ASSERT_EQ(result, OPEN_OK);
    } else {
      const std::u16string connection = u"N|" + (w.home / "library.kdb").u16string();
      ASSERT_EQ(w.layer->Open(connection.c_str(), &result), S_OK);
    }
    w.window = std::make_unique<FrameWindow>();
    w.frame = std::make_unique<Frame>(w.window.get());
    // These are stored as untyped pointers, so the compiler cannot notice an object standing at
    // the wrong index.
    void* const objects[] = {w.theme.get(), w.sql.get(), w.layer.get(), w.frame.get(), w.itemList.get()};
    for (std::size_t i = 0; i < std::size(kPublished); ++i) QuorRegisterReference(kPublished[i], objects[i]);

    QImage back(40, 60, QImage::Format_RGB32);
    back.fill(Qt::darkBlue);
    // Must come before the first AddItem, which attaches these bytes to each item with pictures.
    w.backCover = Encoded(back, "JPG");
    for (const char16_t* title : {u"First Book", u"Second Book", u"Third Book"})
      w.items.push_back({AddItem({{KFIELD_TITLE, title}, {KFIELD_MEDIA, u"Book"}}), title});
  }
  void TearDown() override {
    if (!g_world) return;
    // The kept server goes first: Stop waits for its connection threads, which may still be using
    // the published objects and the library.
    if (IKestrunePipeServer* server = g_world->keptServer) {
      server->Stop();
      server->Release();
    }
    for (const char16_t* name : kPublished) QuorRemoveReference(name);
    // The layer is closed before the database is dropped; FORCE then ends sessions that are still
    // connected, which would otherwise make the drop fail.
    g_world->layer->Close();
    if (!g_world->database.empty()) ExecOnServer("DROP DATABASE IF EXISTS " + g_world->database + " WITH (FORCE)");
    delete g_world;
  }
};

// Runs while the program's static objects are set up, so the environment is registered before the
// tests start. GoogleTest owns and deletes the object.
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new DsEnvironment);

}  // namespace

const std::vector<LibraryItem>& Items() { return g_world->items; }
const std::string& BackCoverBytes() { return g_world->backCover; }
IKestruneDataLayer* DataLayer() { return g_world->layer.get(); }
void KeepServerUntilTheEnd(IKestrunePipeServer* server) { g_world->keptServer = server; }
IKestruneInfo* Options() { return g_world->options.get(); }

// The reference leads to the option's own cell, so assigning to it changes the option at once and
// the value stays for later tests until it is set back.
int& IntOption(InfoIntOption id) {
  int* cell = nullptr;
  g_world->options->GetIntPtr(id, &cell);
  return *cell;
}

void SetSelection(const std::vector<std::int64_t>& ids) {
  g_world->itemList->SetSelection(1, ids.data(), static_cast<int>(ids.size()));
}

// The count runs on through the whole program, so a test has to compare it with an earlier
// reading. Posted messages only arrive when events are processed, which is why that comes first.
int DataChangedCount() {
  QCoreApplication::processEvents();
  return g_world->window->dataChanged;
}

std::int64_t AddItem(const std::vector<std::pair<FieldId, std::u16string>>& texts,
                     const std::vector<std::pair<FieldId, double>>& dates, bool pictures) {
  // The record and helper come from KestruneDL on either store; only the layer that inserts them
  // differs.
  auto record = CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  auto helper = CreateObject<IKestruneRecordHelper>(u"KestruneDL", u"IKestruneRecordHelper");
  record->SetType(RECORD_TYPE_ITEM);
  for (const auto& [field, text] : texts) record->SetString(field, text.c_str());
  for (const auto& [field, date] : dates) record->SetDouble(field, date);
  if (pictures) {
    QImage cover(60, 90, QImage::Format_ARGB32);
    cover.fill(Qt::darkRed);
    const std::string png = Encoded(cover, "PNG");
    helper->SetAttachmentByType(record.get(), 1, png.data(), static_cast<int>(png.size()));
    helper->SetAttachmentByType(record.get(), 2, g_world->backCover.data(), static_cast<int>(g_world->backCover.size()));
  }
  IKestruneDataWorker* worker = nullptr;
  g_world->layer->AcquireDataWorker(&worker);
  IKestruneRecord* records[] = {record.get()};
  EXPECT_EQ(worker->InsertRecords(records, 1), S_OK);
  g_world->layer->ReleaseDataWorker(&worker);
  // The insert has put the new id into the record, so it is read from there without a query.
  std::int64_t id = 0;
  record->GetInt64(KFIELD_ID, &id);
  // SetUp's own three items are not extras: during its third call the list still holds only 2, as
  // an item is listed after its AddItem returns. From the fourth call on, the id is noted for
  // removal.
  if (g_world->items.size() >= 3) g_world->extraItems.push_back(id);
  return id;
}

void RemoveExtraItems() {
  if (g_world->extraItems.empty()) return;
  IKestruneDataWorker* worker = nullptr;
  g_world->layer->AcquireDataWorker(&worker);
  EXPECT_EQ(worker->RemoveRecords(RECORD_TYPE_ITEM, g_world->extraItems.data(),
                                  static_cast<int>(g_world->extraItems.size())),
            S_OK);
  g_world->layer->ReleaseDataWorker(&worker);
  // Forgotten even when the removal failed, so one failure is not reported again by each later
  // call.
  g_world->extraItems.clear();
}

// Asks the store through a query instead of relying on a record in memory, so a test sees what was
// really saved. An id that is not found gives a newly created record, not null.
RootPtr<IKestruneRecord> ReadItem(std::int64_t id) {
  // The query takes its parameters as an array of variants, here a single one holding the 64-bit
  // id. The data may only be written between the access and unaccess calls.
  SAFEARRAY* parameters = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  VARIANT* value = nullptr;
  SafeArrayAccessData(parameters, reinterpret_cast<void**>(&value));
  value->vt = VT_I8;
  value->llVal = id;
  SafeArrayUnaccessData(parameters);
  IKestruneDataWorker* worker = nullptr;
  g_world->layer->AcquireDataWorker(&worker);
  IKestruneRecordSet* set = nullptr;
  worker->AcquireRecordSet(&set, QUERY_ITEM_ATTACHMENTS, nullptr, parameters);
  auto copy = CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  IKestruneRecord* found = nullptr;
  // Copied while the record set is still held, so the result does not depend on the set or the
  // worker, which are both given back next.
  if (set && SUCCEEDED(set->GetRecord(0, &found))) copy->CopyFrom(found, 1);
  worker->ReleaseRecordSet(&set);
  g_world->layer->ReleaseDataWorker(&worker);
  return copy;
}

}  // namespace dstest
