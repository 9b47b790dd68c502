#include "command_rig.h"

#include <sqlite3.h>

#include "IKestruneDataWorker.h"
#include "IKestruneRecord.h"
#include "QuorPublished.h"
#include "platform/text.h"
#include "platform/ui/modal.h"

namespace kestrunefrm::test {

// IRoot of the stand-ins: not counted, owned by the rig.
#define KESTRUNE_UNCOUNTED                                                       \
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; } \
  ULONG AddRef() override { return 1; }                                          \
  ULONG Release() override { return 1; }

// Records what the commands send to the controls and answers the few queries whose result they
// need. No control window exists, so GetControlWindow fails.
class RecordingPool final : public IKestruneCtlPool {
public:
  KESTRUNE_UNCOUNTED
  HRESULT CreateControl(HWND, CtlKind, UINT) override { return S_OK; }
  HRESULT AttachControl(HWND, CtlKind, UINT, int) override { return S_OK; }
  HRESULT GetControlWindow(CtlKind, UINT, HWND*) override { return E_FAIL; }
  HRESULT SendControlMessage(CtlKind kind, UINT, UINT msg, WPARAM wParam, LPARAM lParam) override {
    // The parameters are kept as plain numbers. Where lParam was a pointer, its target may be gone
    // when a test looks at the record.
    sent.push_back({kind, msg, wParam, lParam});
    if (kind == CTLKIND_BOTTOMPANE && msg == UWM_PANE_GETMODE) *reinterpret_cast<int*>(lParam) = paneMode;
    // Without a drop node set, the caller's variable keeps its own starting value, as if the tree
    // had not answered.
    if (kind == CTLKIND_TREE && msg == UWM_TREE_GETDROPNODE && dropNode) *reinterpret_cast<int*>(lParam) = *dropNode;
    // Copied into a string here, because the caller's text need not outlive the call.
    if (kind == CTLKIND_LIST && msg == UWM_LIST_SEARCH) searched = reinterpret_cast<const char16_t*>(lParam);
    return S_OK;
  }
  HRESULT BroadcastMessage(UINT, WPARAM, LPARAM) override { return S_OK; }
  HRESULT Lock() override { return S_OK; }
  HRESULT Unlock() override { return S_OK; }

  std::vector<Sent> sent;
  int paneMode = 0;
  std::optional<int> dropNode;
  std::u16string searched;
};

// A list whose content is just its selection; Select fills it. Loading and sorting succeed without
// doing anything, and no records can be fetched from it.
class FakeList final : public IKestruneItemListController {
public:
  KESTRUNE_UNCOUNTED
  HRESULT AttachLibrary() override { return S_OK; }
  HRESULT Load() override { return S_OK; }
  HRESULT LoadSelection() override { return S_OK; }
  HRESULT Search(int, const char16_t*) override { return S_OK; }
  HRESULT StopLoad() override { return S_OK; }
  HRESULT RestartIconGeneration() override { return S_OK; }
  HRESULT StopIconGeneration() override { return S_OK; }
  HRESULT GetBusyState(int* bits, int*) override { return *bits = 0, S_OK; }
  // The item count is the size of the selection, so every item in this list counts as selected.
  HRESULT GetItemCount(int* count) override { return *count = static_cast<int>(selection.size()), S_OK; }
  HRESULT GetRecordAt(int, IKestruneRecord**) override { return E_FAIL; }
  HRESULT GetRecordById(std::int64_t, IKestruneRecord**) override { return E_FAIL; }
  HRESULT Sort() override { return S_OK; }
  HRESULT GetInfo(int, int*) override { return E_FAIL; }
  HRESULT Reserved() override { return E_NOTIMPL; }
  // Hands out a pointer into the vector, good only until the next Select. An empty selection gives
  // null and 0.
  HRESULT GetSelection(int, const std::int64_t** ids, int* count) override {
    *ids = selection.empty() ? nullptr : selection.data();
    *count = static_cast<int>(selection.size());
    return S_OK;
  }
  HRESULT SetSelection(int, const std::int64_t*, int) override { return S_OK; }
  HRESULT GetColumns(int**, int**, int*) override { return E_FAIL; }
  HRESULT GetGroupCounts(int, const char16_t* const**, const int**, int* count) override { return *count = 0, S_OK; }
  HRESULT Reset() override { return S_OK; }
  // Reports nothing whatever is selected; only GetSelection gives the ids set by Select.
  HRESULT CopySelection(int, std::int64_t**, int* count) override { return *count = 0, S_OK; }

  std::vector<std::int64_t> selection;
};

// A tree with a single node, a category named "Films" whose id is the one in `info`. Other kinds
// and ids fail, as do the queries for paths, arrays and date ranges.
class FakeTree final : public IKestruneTreeController {
public:
  KESTRUNE_UNCOUNTED
  HRESULT AttachLibrary() override { return S_OK; }
  HRESULT Load(int, int, int*) override { return S_OK; }
  HRESULT RefreshCounts(int, int, int*) override { return S_OK; }
  HRESULT GetNodeCount(TREEKIND, int* count) override { return *count = 0, S_OK; }
  HRESULT GetNodeIdAt(TREEKIND, int, int*) override { return E_FAIL; }
  HRESULT GetNode(TREEKIND kind, int id, const char16_t** name, TREENODEINFO** found) override {
    if (kind != TREEKIND_CATEGORY || id != info.id) return E_FAIL;
    *name = u"Films";
    *found = &info;
    return S_OK;
  }
  HRESULT GetNodeNamePath(TREEKIND, int, int, const char16_t* const**, int*) override { return E_FAIL; }
  HRESULT GetNodeArray(TREEKIND, int, int, const int**, int*) override { return E_FAIL; }
  HRESULT GetDateRange(TREEKIND, int, int, const double**, int*) override { return E_FAIL; }
  // Gives the address of the selection itself, so a caller may set it as well as read it.
  HRESULT GetSelection(int, int** selected) override { return *selected = &selection, S_OK; }
  HRESULT UpdateNode(TREEKIND, int, const char16_t*, const TREENODEINFO*) override { return S_OK; }
  HRESULT SetNodeArray(TREEKIND, int, int, const int*, int) override { return S_OK; }
  // The categories passed in are dropped; a test can only tell how often they were saved.
  HRESULT SaveCategories(int, const char16_t* const*, const int*, const int*, const int*, int) override {
    ++saves;
    return S_OK;
  }
  HRESULT DeleteOrphans(int, int, int) override { return S_OK; }

  int selection = 0;
  TREENODEINFO info{0, 7, 0, 0, 0, 0, 0};
  int saves = 0;
};

// Serves the tag names and selected indexes given by SetTags. Calls that would change tags succeed
// without any effect.
class FakeTags final : public IKestruneTagController {
public:
  KESTRUNE_UNCOUNTED
  HRESULT AttachLibrary() override { return S_OK; }
  HRESULT Load() override { return S_OK; }
  HRESULT GetTags(int, const char16_t* const** names, const int**, int* count) override {
    // Rebuilt on each call, as SetTags may have replaced the strings the old pointers led to. The
    // array handed out is good until the next GetTags or SetTags.
    pointers.clear();
    for (const auto& name : tagNames) pointers.push_back(name.c_str());
    *count = static_cast<int>(pointers.size());
    // With no tags `names` is left as the caller had it, so the count must be looked at first.
    if (*count > 0) *names = pointers.data();
    return S_OK;
  }
  HRESULT GetSelectedTagIndexes(int, const int** indexes, int* count) override {
    *indexes = selected.empty() ? nullptr : selected.data();
    *count = static_cast<int>(selected.size());
    return S_OK;
  }
  HRESULT GetSelectedTagNames(int, const char16_t* const**, int* count) override { return *count = 0, S_OK; }
  HRESULT SelectTags(int, const int*, int) override { return S_OK; }
  HRESULT AddTagToSelectedItems(int) override { return S_OK; }
  HRESULT SetSelectedItemsTags(const std::int64_t*, int, const char16_t*) override { return S_OK; }

  std::vector<std::u16string> tagNames;
  std::vector<const char16_t*> pointers;
  std::vector<int> selected;
};

// A navigation history with fixed entries: Move changes only the position, and RecordLocation and
// Clear leave everything as it was.
class FakeNav final : public IKestruneFrameNav {
public:
  KESTRUNE_UNCOUNTED
  HRESULT RecordLocation() override { return S_OK; }
  HRESULT Move(int delta) override {
    // Stops at the ends of the history: with three entries and position 1, a move by 5 gives 2 and
    // a move by -4 gives 0.
    position = std::clamp(position + delta, 0, static_cast<int>(modes.size()) - 1);
    return S_OK;
  }
  HRESULT GetHistory(int* count, int* at, const int** m, const int** i) override {
    *count = static_cast<int>(modes.size());
    *at = position;
    // Without entries the two array pointers stay unset and only count and position are written.
    if (*count > 0) {
      *m = modes.data();
      *i = ids.data();
    }
    return S_OK;
  }
  HRESULT Clear() override { return S_OK; }

  std::vector<int> modes;
  std::vector<int> ids;
  int position = -1;
};

std::vector<Sent>& PoolSent(RecordingPool& pool) { return pool.sent; }
void SetPaneMode(RecordingPool& pool, int mode) { pool.paneMode = mode; }
void SetDropNode(RecordingPool& pool, int node) { pool.dropNode = node; }
void SetTreeSelection(FakeTree& tree, int node) { tree.selection = node; }
TREENODEINFO& CategoryInfo(FakeTree& tree) { return tree.info; }
int CategorySaves(const FakeTree& tree) { return tree.saves; }
// Replacing the strings ends the life of pointers handed out by an earlier GetTags.
void SetTags(FakeTags& tags, std::vector<std::u16string> names, std::vector<int> selected) {
  tags.tagNames = std::move(names);
  tags.selected = std::move(selected);
}
// Both lists run in parallel and GetHistory takes its count from the modes, so there must be at
// least as many ids.
void SetHistory(FakeNav& nav, std::vector<int> modes, std::vector<int> ids, int position) {
  nav.modes = std::move(modes);
  nav.ids = std::move(ids);
  nav.position = position;
}
int NavPosition(const FakeNav& nav) { return nav.position; }

// Routes commands and other frame messages to CFrameCommands. While `commands` is null, before
// SetUp links it and after TearDown cuts it, messages are left unhandled.
bool TestFrame::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  if (!commands) return false;
  if (message == WM_COMMAND) {
    // Noted before it is run, so a command that sends another one comes first in the list.
    commandsSeen.push_back(LOWORD(wParam));
    return commands->OnCommand(wParam, lParam);
  }
  return commands->OnFrameMessage(message, wParam, lParam);
}

// Shared by the tests of the process, so state left in them reaches the next test unless SetUp
// resets it.
IKestruneInfo* CommandRig::info = nullptr;
IKestruneDataLayer* CommandRig::layer = nullptr;
IKestruneDataLayerHistory* CommandRig::history = nullptr;
IKestruneDataLayerInfo* CommandRig::fields = nullptr;

CommandRig::CommandRig() = default;
CommandRig::~CommandRig() = default;

void CommandRig::SetUpTestSuite() {
  if (info) return;  // published once for the process; kept until it ends
  UsePrivateFolders();
  // release() takes the reference out of the smart pointer, and the static pointer holds it from
  // then on.
  info = quor::CreateObject<IKestruneInfo>(u"KestruneCfg", u"IKestruneInfo").release();
  layer = quor::CreateObject<IKestruneDataLayer>(u"KestruneDL", u"IKestruneDataLayer").release();
  history = quor::CreateObject<IKestruneDataLayerHistory>(u"KestruneDL", u"IKestruneDataLayerHistory").release();
  fields = quor::CreateObject<IKestruneDataLayerInfo>(u"KestruneDL", u"IKestruneDataLayerInfo").release();
  quor::Publish<IKestruneDataLayer>(layer);
  quor::Publish<IKestruneDataLayerHistory>(history);
}

void CommandRig::SetUp() {
  ASSERT_TRUE(info && layer && history && fields);
  int result = -1;
  // The library file lies in the test's own folder, where Dump and ItemCount look for it under the
  // same name.
  const std::u16string connection = u"N|" + plat::Utf8ToUtf16((folder / "library.kdb").string());
  ASSERT_EQ(layer->Open(connection.c_str(), &result), S_OK);
  ASSERT_EQ(layer->AcquireDataWorker(&worker), S_OK);
  // The history object outlives a single test, so steps of an earlier one are dropped here.
  history->Clear();

  pool = std::make_unique<RecordingPool>();
  list = std::make_unique<FakeList>();
  tree = std::make_unique<FakeTree>();
  tags = std::make_unique<FakeTags>();
  nav = std::make_unique<FakeNav>();
  parts.resources = Resources();
  // reset takes over a reference without adding one. The AddRef supplies it, so that when `parts`
  // lets go, the static pointer's own reference remains; the same goes for the three objects
  // below.
  parts.info.reset(info);
  info->AddRef();
  parts.layer.reset(layer);
  layer->AddRef();
  parts.history.reset(history);
  history->AddRef();
  parts.fields.reset(fields);
  fields->AddRef();
  // The dialogs and the navigation belong to the rig and are not counted. They are only lent to
  // the smart pointers, and TearDown takes them back with release().
  parts.dialogs.reset(&dialogs);
  parts.navigation.reset(nav.get());
  parts.pool = pool.get();
  parts.listController = list.get();
  parts.treeController = tree.get();
  parts.tagController = tags.get();
  const std::pair<InfoIntOption, int**> cells[] = {
      {InfoIntOption::OrganizeMode, &parts.cells.organizeMode},   {InfoIntOption::ViewType, &parts.cells.viewType},
      {InfoIntOption::TagModeSort, &parts.cells.tagModeSort},     {InfoIntOption::StatusModeSort, &parts.cells.statusModeSort},
      {InfoIntOption::QuickviewSort, &parts.cells.quickviewSort}, {InfoIntOption::ImageSizePixels, &parts.cells.imageSizePixels},
      {InfoIntOption::DetailMode, &parts.cells.detailMode},       {InfoIntOption::ShowItemsInSub, &parts.cells.showItemsInSub},
      {InfoIntOption::Edition, &parts.cells.edition},             {InfoIntOption::FullScreen, &parts.cells.fullScreen},
      {InfoIntOption::DoubleClickBehavior, &parts.cells.doubleClickBehavior},
      {InfoIntOption::ReadOnly, &parts.cells.readOnly},           {InfoIntOption::LibraryOpen, &parts.cells.libraryOpen}};
  // Each cell pointer now leads to the info object's own integer, so a value set through Cell is
  // what the commands read.
  for (const auto& [option, cell] : cells) ASSERT_EQ(info->GetIntPtr(option, cell), S_OK);
  // The integers live as long as the process, so a test could otherwise start with the modes of
  // the one before. A cell that is neither in this list nor set just below keeps the value it had.
  for (InfoIntOption option : {InfoIntOption::OrganizeMode, InfoIntOption::ReadOnly, InfoIntOption::DetailMode,
                               InfoIntOption::DoubleClickBehavior, InfoIntOption::ViewType, InfoIntOption::TagModeSort,
                               InfoIntOption::QuickviewSort, InfoIntOption::StatusModeSort}) {
    Cell(option) = 0;
  }
  Cell(InfoIntOption::ImageSizePixels) = 240000;
  Cell(InfoIntOption::Edition) = 2;
  // The login is shared in the same way and is emptied for each test.
  SetBufferText(info, InfoBufferOption::LoginCredentials, u"");

  // The frame has to exist first, as the commands are given its pointer; the link back is set
  // last, and only then does the frame pass messages on.
  frame = std::make_unique<TestFrame>();
  commands = std::make_unique<CFrameCommands>(parts, frame.get());
  frame->commands = commands.get();
}

void CommandRig::TearDown() {
  // Cut first, so a message that arrives during the clean-up finds no half-destroyed commands. The
  // commands go before the frame whose pointer they hold.
  frame->commands = nullptr;
  commands.reset();
  frame.reset();
  (void)parts.dialogs.release();
  (void)parts.navigation.release();
  // Drops the hooks a test may have set, so they do not answer the dialogs of the next one.
  plat::SetModalHooks({});
  // The worker comes from this layer and is handed back before the layer closes.
  layer->ReleaseDataWorker(&worker);
  layer->Close();
}

// The high word 0 makes the command look like a menu choice. SendMessageW returns only after the
// handler has run, so a test can look at the effects right away.
void CommandRig::Command(UINT id) { SendMessageW(frame.get(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0); }

void CommandRig::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  SendMessageW(frame.get(), message, wParam, lParam);
}

// Writes a real item record through the worker. A category of 0 leaves the field unset rather than
// storing 0.
std::int64_t CommandRig::AddItem(const char16_t* title, int category) {
  auto record = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  record->SetType(RECORD_TYPE_ITEM);
  record->SetString(KFIELD_TITLE, title);
  if (category) record->SetInt(KFIELD_SUBID, category);
  IKestruneRecord* records[] = {record.get()};
  EXPECT_EQ(worker->InsertRecords(records, 1), S_OK);
  std::int64_t id = 0;
  // The id is read back from the record that was inserted; it stays 0 if the record has none to
  // give.
  record->GetInt64(KFIELD_ID, &id);
  return id;
}

void CommandRig::Select(std::vector<std::int64_t> ids) { list->selection = std::move(ids); }

namespace {
// Writes each value followed by a bar and each row by a line feed: a row of 3, NULL and x gives
// "3|NULL|x|" and the line end. SQL that cannot be prepared gives "?".
std::string Rows(sqlite3* db, const char* sql) {
  std::string out;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return "?";
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      // SQLite converts numbers to text for this call. The pointer is fetched before the length,
      // as the conversion decides the length, and using the length keeps zero bytes inside a
      // value.
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
      out += bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, i))) : "NULL";
      out += '|';
    }
    out += '\n';
  }
  sqlite3_finalize(statement);
  return out;
}
}  // namespace

// Gives the content of every table as one text, so a test can compare the library before and after
// a command. The tables are sorted by name to keep their order steady. It reads through a
// connection of its own and so sees only what has been committed.
std::string CommandRig::Dump() const {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((folder / "library.kdb").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return "?";
  std::string dump;
  std::string tables = Rows(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  // Takes the names out of the one-column result: for "A|\nB|\n" the first bar is at 1, the name
  // is "A" and the search goes on at 3.
  for (std::size_t at = 0, end; (end = tables.find("|\n", at)) != std::string::npos; at = end + 2) {
    const std::string table = tables.substr(at, end - at);
    dump += table + ":\n" + Rows(db, ("SELECT * FROM \"" + table + "\"").c_str());
  }
  sqlite3_close(db);
  return dump;
}

// Counts all rows of the record table, of whatever type.
int CommandRig::ItemCount() const {
  sqlite3* db = nullptr;
  sqlite3_open_v2((folder / "library.kdb").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  const std::string rows = Rows(db, "SELECT count(*) FROM KESTRUNE_RECORDS");
  sqlite3_close(db);
  // atoi stops at the bar, so "5|" gives 5, and the "?" of a failed query gives 0.
  return std::atoi(rows.c_str());
}

// Returns copies in the order of sending. The pool is new for each test, so the messages reach
// back to the test's start unless the test clears the list.
std::vector<Sent> CommandRig::SentOf(CtlKind kind, UINT message) const {
  std::vector<Sent> found;
  for (const Sent& sent : pool->sent) {
    if (sent.kind == kind && sent.message == message) found.push_back(sent);
  }
  return found;
}

}  // namespace kestrunefrm::test
