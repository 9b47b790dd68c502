// The control pool over a table of recording controls: the result codes of
// every operation by kind, the broadcast order, and the reuse rule of
// CreateControl; then the program's table.
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "QuorPublished.h"
#include "shell/ControlTable.h"
#include "component/ProgramTables.h"
#include "shell/CtlPool.h"
#include "shell/PoolControl.h"
#include "QuorPtr.h"

namespace kestruneui {
namespace {

// Drives the pool through a table whose windows write down each message they get in the global
// deliveries and answer 1. The fixture builds one pool per test, and tests create or attach
// windows under its parent widget. Where messages matter, the whole of deliveries is compared, so
// a wrong receiver, a wrong order and an extra delivery all show. The list is shared by all pools
// of a test and has to be empty when the measured step begins. The last test swaps in the
// program's own table.
struct Delivery {
  CtlKind kind;
  UINT id;
  UINT message;
  friend bool operator==(const Delivery&, const Delivery&) = default;
};
std::vector<Delivery> deliveries;

class RecordingWindow final : public plat::MessageWindow<QWidget> {
public:
  RecordingWindow(QWidget* parent, CtlKind kind, UINT id) : MessageWindow(parent), m_kind(kind), m_id(id) {}
  // Answering true claims the message. The result 1 sets a recording window apart from a plain
  // widget, for which SendMessageW answers 0.
  bool ProcessWindowMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override {
    deliveries.push_back({m_kind, m_id, message});
    result = 1;
    return true;
  }

private:
  CtlKind m_kind;
  UINT m_id;
};

// The kind is a template parameter because a table row holds a bare function pointer, which can
// carry no data; each kind therefore needs its own instance.
template <CtlKind Kind>
class RecordingControl final : public CPoolControl {
protected:
  QWidget* CreateControlWindow(HWND parent, UINT id, const ControlClass&) override {
    return new RecordingWindow(parent, Kind, id);
  }
};

// A maker gets the parent and no id, so this window records id 0 whatever id the pool keeps it
// under.
QWidget* MakeListView(QWidget* parent) { return new RecordingWindow(parent, CTLKIND_LIST, 0); }

template <CtlKind Kind>
constexpr ControlClass Row() {
  return {Kind, u"Recording", 0x56000000, &MakeControl<RecordingControl<Kind>>};
}
// Kinds 9 and 10 have no row, yet the result table expects S_OK for creating them and E_FAIL for
// getting their window.
const ControlClass kRecordingClasses[] = {Row<1>(),  Row<2>(),  Row<3>(),  Row<4>(),  Row<5>(),
                                          Row<6>(),  Row<7>(),  Row<8>(),  Row<11>(), Row<12>(),
                                          Row<13>(), Row<14>(), Row<15>()};

class ControlPool : public ::testing::Test {
protected:
  ControlPool() : pool(MakePool(kRecordingClasses)) { deliveries.clear(); }
  // The name must be withdrawn by hand: the first publication stays, so the next test's pool could
  // not publish itself while the old one was still listed.
  ~ControlPool() override {
    pool.reset();
    quor::Unpublish<IKestruneCtlPool>();
  }
  static quor::RootPtr<IKestruneCtlPool> MakePool(std::span<const ControlClass> classes) {
    // The RootPtr takes over the one reference counted here. With a second one, reset() would
    // leave the pool alive, and the release test expects its windows to be gone after it.
    auto* object = new CQuorObject<CKestruneCtlPool>(classes);
    object->AddRef();
    return quor::RootPtr<IKestruneCtlPool>(object);
  }
  // The result code is dropped on purpose. A failing call leaves the null in place, so null stands
  // for an unknown id as well as for a destroyed window.
  HWND WindowOf(CtlKind kind, UINT id) {
    HWND window = nullptr;
    pool->GetControlWindow(kind, id, &window);
    return window;
  }

  QWidget parent;
  quor::RootPtr<IKestruneCtlPool> pool;
};

TEST_F(ControlPool, PublishesItselfOnce) {
  IKestruneCtlPool* published = nullptr;
  ASSERT_EQ(QuorFind(u"IKestruneCtlPool", &published), S_OK);
  EXPECT_EQ(published, pool.get());
  auto second = MakePool(kRecordingClasses);
  ASSERT_EQ(QuorFind(u"IKestruneCtlPool", &published), S_OK);
  EXPECT_EQ(published, pool.get()) << "the first publication stays";
}

// Each kind is created at 0x100 and attached at 0x200, while 0x999 stays unknown. Kinds 0 and 16
// lie outside the range and fail everywhere; 11, 12, 13 and 15 can be created but not attached.
TEST_F(ControlPool, ResultCodesByOperationAndKind) {
  struct Case {
    CtlKind kind;
    HRESULT create, attach, getKnown, getUnknown, send;
  } cases[] = {
      {0, E_FAIL, E_FAIL, E_FAIL, E_FAIL, E_FAIL},   {1, S_OK, S_OK, S_OK, E_FAIL, S_OK},
      {4, S_OK, S_OK, S_OK, E_FAIL, S_OK},           {8, S_OK, S_OK, S_OK, E_FAIL, S_OK},
      {9, S_OK, S_OK, E_FAIL, E_FAIL, S_OK},         {10, S_OK, S_OK, E_FAIL, E_FAIL, S_OK},
      {11, S_OK, E_FAIL, S_OK, E_FAIL, S_OK},        {12, S_OK, E_FAIL, S_OK, E_FAIL, S_OK},
      {13, S_OK, E_FAIL, S_OK, E_FAIL, S_OK},        {15, S_OK, E_FAIL, S_OK, E_FAIL, S_OK},
      {16, E_FAIL, E_FAIL, E_FAIL, E_FAIL, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(pool->CreateControl(&parent, c.kind, 0x100), c.create);
    QWidget plain(&parent);
    EXPECT_EQ(pool->AttachControl(&plain, c.kind, 0x200, 1), c.attach);
    // The parent serves as a marker value: a successful get must replace it, a failing one must
    // leave it.
    HWND window = reinterpret_cast<HWND>(&parent);
    EXPECT_EQ(pool->GetControlWindow(c.kind, 0x100, &window), c.getKnown);
    if (c.getKnown == S_OK) {
      EXPECT_NE(window, &parent);
    }
    window = reinterpret_cast<HWND>(&parent);
    EXPECT_EQ(pool->GetControlWindow(c.kind, 0x999, &window), c.getUnknown);
    EXPECT_EQ(window, &parent) << "untouched on failure";
    deliveries.clear();
    EXPECT_EQ(pool->SendControlMessage(c.kind, 0x999, 0x1401, 0, 0), c.send) << "unknown id";
    EXPECT_EQ(pool->SendControlMessage(c.kind, 0x100, 0x1402, 0, 0), c.send);
    const bool known = c.getKnown == S_OK;
    // Only the second send can arrive. Kind 1 answers S_OK to both but records just {1, 0x100,
    // 0x1402}; kind 9 answers S_OK to both and records nothing.
    const std::vector<Delivery> expected = known ? std::vector<Delivery>{{c.kind, 0x100, 0x1402}} : std::vector<Delivery>{};
    EXPECT_EQ(deliveries, expected);
    pool->CreateControl(&parent, c.kind, 0x200);  // an attached widget is not replaced while it lives
  }
}

TEST_F(ControlPool, BroadcastOrderSkipsBandsAndButtons) {
  // The id tells the kind, 0x9005 being kind 5. The windows are made in falling order of kind, so
  // the expected order cannot come from the order of creation.
  for (CtlKind kind : {15, 14, 13, 12, 11, 8, 7, 6, 5, 4, 1}) pool->CreateControl(&parent, kind, 0x9000 + kind);
  pool->CreateControl(&parent, CTLKIND_TOOLBARHTML, IDC_TOOLBARHTML);
  pool->CreateControl(&parent, CTLKIND_TOOLBARTREE, IDC_TOOLBARTREE);
  pool->CreateControl(&parent, CTLKIND_LIST, 0x8000);
  deliveries.clear();
  EXPECT_EQ(pool->BroadcastMessage(UWM_THEMECHANGE, 0, 0), S_OK);
  // Within kind 5 the id 0x8000 comes before 0x9005 although it was made last. Kinds 13, 14 and 15
  // were made too and are absent.
  const std::vector<Delivery> expected = {
      {5, 0x8000, UWM_THEMECHANGE}, {5, 0x9005, UWM_THEMECHANGE},  {7, 0x9007, UWM_THEMECHANGE},
      {4, 0x9004, UWM_THEMECHANGE}, {1, 0x9001, UWM_THEMECHANGE},  {2, IDC_TOOLBARTREE, UWM_THEMECHANGE},
      {3, IDC_TOOLBARHTML, UWM_THEMECHANGE}, {6, 0x9006, UWM_THEMECHANGE}, {8, 0x9008, UWM_THEMECHANGE},
      {11, 0x900B, UWM_THEMECHANGE}, {12, 0x900C, UWM_THEMECHANGE}};
  EXPECT_EQ(deliveries, expected);
}

TEST_F(ControlPool, KindsTwoAndThreeShareOneMap) {
  // Made as kind 2 and found as kind 3, so an id has to be unique across both kinds.
  pool->CreateControl(&parent, CTLKIND_TOOLBARTREE, 0x9002);
  HWND window = nullptr;
  EXPECT_EQ(pool->GetControlWindow(CTLKIND_TOOLBARHTML, 0x9002, &window), S_OK);
  EXPECT_NE(window, nullptr);
}

TEST_F(ControlPool, RecreatesOnlyAfterTheWindowIsGone) {
  pool->CreateControl(&parent, CTLKIND_LIST, IDC_LIST);
  HWND first = WindowOf(CTLKIND_LIST, IDC_LIST);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(pool->CreateControl(&parent, CTLKIND_LIST, IDC_LIST), S_OK);
  EXPECT_EQ(WindowOf(CTLKIND_LIST, IDC_LIST), first) << "a live window is kept, no second one is made";
  EXPECT_EQ(parent.findChildren<RecordingWindow*>().size(), 1);

  // Deleting the window directly also takes it off the parent's child list, which is why one child
  // is counted again after the second creation.
  delete first;
  EXPECT_EQ(WindowOf(CTLKIND_LIST, IDC_LIST), nullptr) << "a destroyed window reads as none";
  EXPECT_EQ(pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, 0x1401, 0, 0), S_OK);
  EXPECT_EQ(pool->CreateControl(&parent, CTLKIND_LIST, IDC_LIST), S_OK);
  HWND second = WindowOf(CTLKIND_LIST, IDC_LIST);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(parent.findChildren<RecordingWindow*>().size(), 1);
  EXPECT_EQ(second->property(kControlIdProperty).toUInt(), IDC_LIST);
}

TEST_F(ControlPool, ReleaseDestroysMadeWindowsAndGivesBackAttachedOnes) {
  pool->CreateControl(&parent, CTLKIND_TREE, IDC_TREE);
  // A QPointer turns null when its widget is deleted, so it can still be read after the pool is
  // gone.
  QPointer<QWidget> made = WindowOf(CTLKIND_TREE, IDC_TREE);
  // This widget lives on the stack, so the pool must not delete it on release.
  QWidget plain(&parent);
  pool->AttachControl(&plain, CTLKIND_TREE, 1001, 2);
  EXPECT_EQ(WindowOf(CTLKIND_TREE, 1001), &plain);
  pool.reset();
  EXPECT_TRUE(made.isNull());
  EXPECT_EQ(SendMessageW(&plain, 0x1401, 0, 0), 0) << "the attached widget is plain again";
}

TEST_F(ControlPool, ViewsThatAreTheirWindowPlugInByTheirMaker) {
  const ControlClass classes[] = {{CTLKIND_LIST, u"Kestrune_List", 0x56001048,
                                   &MakeControl<CMadeWindowControl<&MakeListView>>}};
  // A second pool beside the fixture's, with a single row. It is used through its own pointer,
  // since the published name still leads to the first pool.
  auto views = MakePool(classes);
  EXPECT_EQ(views->CreateControl(&parent, CTLKIND_LIST, IDC_LIST), S_OK);
  EXPECT_EQ(views->CreateControl(&parent, CTLKIND_TREE, IDC_TREE), E_FAIL) << "a kind without a row";
  HWND window = nullptr;
  ASSERT_EQ(views->GetControlWindow(CTLKIND_LIST, IDC_LIST, &window), S_OK);
  EXPECT_EQ(window->parentWidget(), &parent);
  EXPECT_EQ(window->objectName(), "Kestrune_List");
  views->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_RELOAD, 0, 0);
  // The pool finds the window under IDC_LIST, but the record shows 0, the id MakeListView gave it.
  EXPECT_EQ(deliveries, (std::vector<Delivery>{{CTLKIND_LIST, 0, UWM_LIST_RELOAD}}));
}

// The program's table: every kind makes its window under the parent, hidden
// where the style says so.
TEST_F(ControlPool, ProgramTableMakesEveryKind) {
  auto program = MakePool(ControlClasses());
  for (CtlKind kind : {1, 2, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15}) {
    ASSERT_EQ(program->CreateControl(&parent, kind, 0x500 + kind), S_OK);
    HWND window = nullptr;
    ASSERT_EQ(program->GetControlWindow(kind, 0x500 + kind, &window), S_OK);
    ASSERT_NE(window, nullptr) << kind;
    EXPECT_EQ(window->parentWidget(), &parent);
    EXPECT_EQ(window->isHidden(), kind == CTLKIND_TAG) << "the tag cloud is created hidden";
    // There is no frame behind these windows, so a command must be answered with 0 even under a
    // bare parent.
    EXPECT_EQ(SendMessageW(window, WM_COMMAND, 40084, 0), 0);
  }
  HWND tree = nullptr;
  // The loop made this one: 0x500 plus kind 4 gives 0x504.
  program->GetControlWindow(CTLKIND_TREE, 0x504, &tree);
  EXPECT_EQ(tree->objectName(), "Kestrune_Tree");
}

}  // namespace
}  // namespace kestruneui
