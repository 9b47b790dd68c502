// The navigation history over small controllers and a control pool published
// under their reference names, and a real options store.
#include <QApplication>
#include <QWidget>
#include <set>

#include "IKestruneCtlPool.h"
#include "IKestruneFrameNav.h"
#include "IKestruneTagController.h"
#include "IKestruneTreeController.h"
#include "QuorPublished.h"
#include "store_fixture.h"

namespace cfgtest {
namespace {

// The fakes live on the test's stack: counting is not needed.
template <class Interface>
class Unowned : public Interface {
public:
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  // A constant count means that Release never deletes, so the fixture alone decides how long a
  // fake lives.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
};

// Stands in for the pool with a set of the controls that have a window, and counts lock calls so
// that tests can see whether each Lock is matched by an Unlock.
class FakePool : public Unowned<IKestruneCtlPool> {
public:
  HRESULT CreateControl(HWND, CtlKind, UINT) override { return E_NOTIMPL; }
  HRESULT AttachControl(HWND, CtlKind, UINT, int) override { return E_NOTIMPL; }
  HRESULT GetControlWindow(CtlKind kind, UINT id, HWND* window) override {
    // A control erased from the set fails here, which is how a test takes a window away.
    if (!controls.contains({kind, id})) return E_FAIL;
    *window = &widget;
    return S_OK;
  }
  HRESULT SendControlMessage(CtlKind, UINT, UINT, WPARAM, LPARAM) override { return E_NOTIMPL; }
  HRESULT BroadcastMessage(UINT, WPARAM, LPARAM) override { return E_NOTIMPL; }
  HRESULT Lock() override { ++lockDepth; return S_OK; }
  HRESULT Unlock() override { --lockDepth; return S_OK; }

  std::set<std::pair<CtlKind, UINT>> controls = {{CTLKIND_TREE, IDC_TREE}, {CTLKIND_TAG, IDC_TAG}};
  // A QWidget may only be constructed once a QApplication exists, so the fixture creates the pool
  // on the heap after calling App().
  QWidget widget;
  int lockDepth = 0;
};

// Gives out one selection number and notes whether it was ever asked for while the pool was
// unlocked.
class FakeTree : public Unowned<IKestruneTreeController> {
public:
  explicit FakeTree(const FakePool& pool) : m_pool(pool) {}
  HRESULT AttachLibrary() override { return E_NOTIMPL; }
  HRESULT Load(int, int, int*) override { return E_NOTIMPL; }
  HRESULT RefreshCounts(int, int, int*) override { return E_NOTIMPL; }
  HRESULT GetNodeCount(TREEKIND, int*) override { return E_NOTIMPL; }
  HRESULT GetNodeIdAt(TREEKIND, int, int*) override { return E_NOTIMPL; }
  HRESULT GetNode(TREEKIND, int, const char16_t**, TREENODEINFO**) override { return E_NOTIMPL; }
  HRESULT GetNodeNamePath(TREEKIND, int, int, const char16_t* const**, int*) override { return E_NOTIMPL; }
  HRESULT GetNodeArray(TREEKIND, int, int, const int**, int*) override { return E_NOTIMPL; }
  HRESULT GetDateRange(TREEKIND, int, int, const double**, int*) override { return E_NOTIMPL; }
  HRESULT GetSelection(int kind, int** out) override {
    // Only the kind the history asks for is answered; with another one it would record 0 and the
    // expected ids would not match.
    if (kind != 1) return E_FAIL;
    // The flag is only ever set, never reset, so one unlocked call anywhere in a test stays
    // visible until the end.
    askedUnlocked |= m_pool.lockDepth == 0;
    *out = &selection;
    return S_OK;
  }
  HRESULT UpdateNode(TREEKIND, int, const char16_t*, const TREENODEINFO*) override { return E_NOTIMPL; }
  HRESULT SetNodeArray(TREEKIND, int, int, const int*, int) override { return E_NOTIMPL; }
  HRESULT SaveCategories(int, const char16_t* const*, const int*, const int*, const int*, int) override { return E_NOTIMPL; }
  HRESULT DeleteOrphans(int, int, int) override { return E_NOTIMPL; }

  int selection = 0;
  bool askedUnlocked = false;

private:
  const FakePool& m_pool;
};

class FakeTags : public Unowned<IKestruneTagController> {
public:
  HRESULT AttachLibrary() override { return E_NOTIMPL; }
  HRESULT Load() override { return E_NOTIMPL; }
  HRESULT GetTags(int, const char16_t* const**, const int**, int*) override { return E_NOTIMPL; }
  // With nothing selected the call succeeds with count 0 and a null pointer, the case that the
  // history must turn into id 0.
  HRESULT GetSelectedTagIndexes(int kind, const int** indexes, int* count) override {
    if (kind != 1) return E_FAIL;
    *count = static_cast<int>(selected.size());
    *indexes = selected.empty() ? nullptr : selected.data();
    return S_OK;
  }
  HRESULT GetSelectedTagNames(int, const char16_t* const**, int*) override { return E_NOTIMPL; }
  HRESULT SelectTags(int, const int*, int) override { return E_NOTIMPL; }
  HRESULT AddTagToSelectedItems(int) override { return E_NOTIMPL; }
  HRESULT SetSelectedItemsTags(const std::int64_t*, int, const char16_t*) override { return E_NOTIMPL; }

  std::vector<int> selected;
};

// Qt allows one application object per process, so it is created on the first call and shared by
// the tests. The arguments are static because QApplication keeps referring to argc and argv for
// its whole life.
QApplication& App() {
  static int argc = 1;
  static char name[] = "KestruneCfgTests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

using Entry = std::pair<int, int>;  // mode, id

// Builds a history over the fakes and a real store. Tests steer it by changing the mode cell, the
// selections and the set of controls, and read the result back through GetHistory.
class FrameNav : public UserFoldersTest {
protected:
  void SetUp() override {
    UserFoldersTest::SetUp();
    App();
    pool = std::make_unique<FakePool>();
    tree = std::make_unique<FakeTree>(*pool);
    // The fakes and the store have to be published before NewHistory, since the history looks up
    // the pool and the mode cell only in its constructor.
    quor::Publish<IKestruneCtlPool>(pool.get());
    quor::Publish<IKestruneTreeController>(tree.get());
    quor::Publish<IKestruneTagController>(&tags);
    store = NewStore();
    // The history reads this same cell, so writing to it changes the view's mode without any call.
    organizeMode = &Cell(store.get(), InfoIntOption::OrganizeMode);
    nav = NewHistory();
  }
  void TearDown() override {
    // The history goes before the store because it holds a pointer into it.
    nav.reset();
    store.reset();
    // The names are removed while the fakes still exist; they are members and are destroyed only
    // after TearDown.
    for (const char16_t* name : {u"IKestruneCtlPool", u"IKestruneTreeController", u"IKestruneTagController"}) {
      QuorRemoveReference(name);
    }
    UserFoldersTest::TearDown();
  }

  static quor::RootPtr<IKestruneFrameNav> NewHistory() {
    IKestruneFrameNav* history = nullptr;
    EXPECT_EQ(QuorCreate(u"KestruneCfg", u"IKestruneFrameNav", &history), S_OK);
    return quor::RootPtr<IKestruneFrameNav>(history);
  }

  std::vector<Entry> Entries(int* position) const {
    // If the call fails, the count stays at -1 and the loop does not run. For an empty history the
    // pointers remain null and are not read either.
    int count = -1;
    const int* modes = nullptr;
    const int* ids = nullptr;
    EXPECT_EQ(nav->GetHistory(&count, position, &modes, &ids), S_OK);
    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i) entries.emplace_back(modes[i], ids[i]);
    return entries;
  }

  std::unique_ptr<FakePool> pool;
  // Declared after the pool, which it refers to, so it is destroyed first.
  std::unique_ptr<FakeTree> tree;
  FakeTags tags;
  RootPtr<IKestruneInfo> store;
  int* organizeMode = nullptr;
  quor::RootPtr<IKestruneFrameNav> nav;
};

// One action of a sequence. Tags takes its whole argument list as the selection, Mode, Node and
// Move read one number, and the others use none.
struct Step {
  enum Kind { Mode, Node, Tags, NoTree, NoTag, Record, Move, Clear } kind;
  std::vector<int> args = {};
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<Entry> entries;
  int position;
};

// Plays each list of steps on the same history and compares the entries and position left at the
// end.
TEST_F(FrameNav, OperationSequences) {
  using enum Step::Kind;
  // In the second case three records put the position at 2 and two moves bring it to 0; the record
  // of 4 then keeps one entry and appends, giving 1, 4. In the third case the selection 2 equals
  // the last entry, but the position is 0, so the list is cut to 1 and 2 is appended again.
  const Case cases[] = {
      {"the same location twice keeps one entry", {{Node, {5}}, {Record}, {Record}}, {{0, 5}}, 0},
      {"two steps back then a record drops the forward entries",
       {{Node, {1}}, {Record}, {Node, {2}}, {Record}, {Node, {3}}, {Record}, {Move, {-1}}, {Move, {-1}}, {Node, {4}}, {Record}},
       {{0, 1}, {0, 4}},
       1},
      {"the last entry again away from the end is appended again",
       {{Node, {1}}, {Record}, {Node, {2}}, {Record}, {Move, {-1}}, {Record}},
       {{0, 1}, {0, 2}},
       1},
      {"status mode takes the tree selection", {{Mode, {1}}, {Node, {-1610608637}}, {Record}}, {{1, -1610608637}}, 0},
      {"tag mode without a selected tag records 0", {{Mode, {2}}, {Tags, {}}, {Record}}, {{2, 0}}, 0},
      {"tag mode records the first selected tag", {{Mode, {2}}, {Tags, {7, 3}}, {Record}}, {{2, 7}}, 0},
      {"modes mix in one history",
       {{Node, {4}}, {Record}, {Mode, {2}}, {Tags, {1}}, {Record}, {Mode, {0}}, {Record}},
       {{0, 4}, {2, 1}, {0, 4}},
       2},
      {"no tree window records nothing", {{NoTree}, {Node, {5}}, {Record}}, {}, -1},
      {"no tag window records nothing", {{NoTag}, {Mode, {2}}, {Tags, {3}}, {Record}}, {}, -1},
      {"another mode records 0 without asking for windows", {{NoTree}, {NoTag}, {Mode, {7}}, {Node, {9}}, {Record}}, {{7, 0}}, 0},
      {"clear then record gives one entry",
       {{Node, {1}}, {Record}, {Node, {2}}, {Record}, {Clear}, {Node, {3}}, {Record}},
       {{0, 3}},
       0},
      {"moves stop at the first entry", {{Node, {1}}, {Record}, {Node, {2}}, {Record}, {Move, {-5}}}, {{0, 1}, {0, 2}}, 0},
      {"moves stop at the last entry",
       {{Node, {1}}, {Record}, {Node, {2}}, {Record}, {Move, {-1}}, {Move, {9}}},
       {{0, 1}, {0, 2}},
       1},
      {"moves in an empty history change nothing", {{Move, {1}}, {Move, {-1}}}, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // History, mode and controls are reset because the cases share one fixture. The selections are
    // not, so a case sets the one it records.
    nav->Clear();
    *organizeMode = 0;
    pool->controls = {{CTLKIND_TREE, IDC_TREE}, {CTLKIND_TAG, IDC_TAG}};
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Mode: *organizeMode = step.args[0]; break;
        case Node: tree->selection = step.args[0]; break;
        case Tags: tags.selected = step.args; break;
        case NoTree: pool->controls.erase({CTLKIND_TREE, IDC_TREE}); break;
        case NoTag: pool->controls.erase({CTLKIND_TAG, IDC_TAG}); break;
        case Record: EXPECT_EQ(nav->RecordLocation(), S_OK); break;
        case Move: EXPECT_EQ(nav->Move(step.args[0]), S_OK); break;
        case Clear: EXPECT_EQ(nav->Clear(), S_OK); break;
      }
      // Checked after every step, so a lock left behind is reported at the step that took it.
      EXPECT_EQ(pool->lockDepth, 0);
    }
    // Neither an empty history nor a filled one gives -2, so a position that was never written
    // shows up in the comparison.
    int position = -2;
    EXPECT_EQ(Entries(&position), c.entries);
    EXPECT_EQ(position, c.position);
  }
  // One check is enough for all the cases because the flag keeps its value between them.
  EXPECT_FALSE(tree->askedUnlocked);
}

TEST_F(FrameNav, AnEmptyHistoryLeavesTheArrayPointersAlone) {
  int count = -1;
  int position = 0;
  // The address of a local marks both pointers; had the call stored anything, even null, the
  // comparison below would fail.
  const int marker = 0;
  const int* modes = &marker;
  const int* ids = &marker;
  EXPECT_EQ(nav->GetHistory(&count, &position, &modes, &ids), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(position, -1);
  EXPECT_EQ(modes, &marker);
  EXPECT_EQ(ids, &marker);
}

TEST_F(FrameNav, WithoutTheOptionsStoreNothingIsRecorded) {
  // Destroying the store withdraws its name, so the new history finds no mode cell. The fixture's
  // own history still points into the old store and is therefore not used from here on.
  store.reset();
  auto orphan = NewHistory();
  // Having no mode is not an error: the call reports success and adds nothing.
  EXPECT_EQ(orphan->RecordLocation(), S_OK);
  int count = -1;
  int position = 0;
  const int* modes = nullptr;
  const int* ids = nullptr;
  orphan->GetHistory(&count, &position, &modes, &ids);
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace cfgtest
