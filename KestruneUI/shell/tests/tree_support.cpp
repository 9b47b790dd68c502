/*
 * Drives the tree control with window messages and made-up mouse, key and drag events, and
 * collects what it sends to its surroundings in one global list. TreeRig publishes the store, a
 * dialog pool and a controller, creates the pool's controls under a recording client, then
 * initialises and fills the tree and empties the list, so a test starts with no deliveries.
 * Recording windows add their kind, the message and wParam; the dialog pool adds entries of kind
 * -3. The fixture and the shared category scenario check results both in the shown items and in
 * the controller's nodes after a fresh load.
 */
#include "tree_support.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "QuorPublished.h"
#include "shell/ComponentState.h"
#include "shell/ControlTable.h"
#include "shell/CtlDrag.h"
#include "shell/CtlPool.h"
#include "shell/CtlTag.h"
#include "shell/PoolControl.h"
#include "TreeController.h"
#include "controllers.h"
#include "platform/text.h"
#include "platform/ui/modal.h"
#include "store_scenarios.h"

namespace treetest {

using namespace kestruneui;

// Shared by all rigs of the process and kept in order of arrival. A new rig clears it at the end
// of its constructor; between steps the tests clear it themselves.
std::vector<Delivery> deliveries;

// Swallows each message with result 0. lParam is not recorded, so a pointer passed in it is never
// kept beyond the call.
bool Recorder::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  deliveries.push_back({m_kind, message, wParam});
  result = 0;
  return true;
}

namespace {

// The kind is a template argument because a table row names a control type, not an instance; this
// is how the Recorder learns which kind to write down.
template <CtlKind Kind>
class RecordingControl final : public CPoolControl {
protected:
  QWidget* CreateControlWindow(HWND parent, UINT, const ControlClass&) override { return new Recorder(parent, Kind); }
};
template <CtlKind Kind>
constexpr ControlClass Row() {
  return {Kind, u"Recording", 0x56000000, &MakeControl<RecordingControl<Kind>>};
}
// The tree and the tag control are the working ones; toolbar, list, HTML and bottom pane only
// record.
const ControlClass kViews[] = {{CTLKIND_TREE, u"Kestrune_Tree", 0x5600022D, &MakeControl<CCtlTree>},
                               Row<CTLKIND_TOOLBAR>(), Row<CTLKIND_LIST>(), Row<CTLKIND_HTML>(),
                               Row<CTLKIND_BOTTOMPANE>(),
                               {CTLKIND_TAG, u"Kestrune_Tag", 0x46000000, &MakeControl<CTagControl>}};

// The destructor withdraws these names. An interface newly published in the constructor needs its
// name here too, or it stays published after the rig is gone.
const char16_t* const kPublished[] = {u"IKestruneDataLayer", u"IKestruneSQL", u"IKestruneTreeController",
                                      u"IKestruneCtlPool", u"IKestruneDlgPool"};

}  // namespace

// Answers modal dialogs without showing one. AddRef and Release count nothing, so the rig alone
// decides how long the object lives.
class TreeRig::Dialogs final : public IKestruneDlgPool {
public:
  explicit Dialogs(TreeRig& rig) : m_rig(rig) {}
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT DoModal(HWND, UINT id, INT_PTR, int* result) override {
    // The dialog id goes into the message field, so a test finds the delete question as {-3,
    // IDD_DELETECATEGORY, 0}. The answer is read at each call, so a test can change dialogAnswer
    // between steps.
    deliveries.push_back({-3, id, 0});
    *result = m_rig.dialogAnswer;
    return S_OK;
  }
  HRESULT CreateModeless(HWND, UINT, INT_PTR, HWND*) override { return E_NOTIMPL; }

private:
  TreeRig& m_rig;
};

TreeRig::TreeRig(IKestruneDataLayer* layer, IKestruneSQL* builder) : m_dialogs(new Dialogs(*this)) {
  uictest::ResetOptions();
  // Makes the first reload select the category root, whatever an earlier test left in the option.
  uictest::IntOption(InfoIntOption::LastCollectionCategory) = 0;
  TakeResourceInstance();
  quor::Publish<IKestruneDataLayer>(layer);
  quor::Publish<IKestruneSQL>(builder);
  quor::Publish<IKestruneDlgPool>(m_dialogs);
  auto controller = uictest::MakeObject<kestruneuic::CKestruneTreeController>();
  m_controller = quor::RootPtr<IKestruneTreeController>(controller.get());
  // This reference is for m_controller; the local pointer drops its own when the constructor
  // returns.
  controller->AddRef();
  quor::Publish<IKestruneTreeController>(m_controller.get());
  auto* pool = new CQuorObject<CKestruneCtlPool>(kViews);
  pool->AddRef();
  m_pool = quor::RootPtr<IKestruneCtlPool>(pool);

  m_client = new Recorder(&m_frame, -1);
  m_client->setGeometry(0, 0, 400, 700);
  m_frame.resize(400, 700);
  for (const auto& [kind, id] : {std::pair{CTLKIND_TREE, IDC_TREE}, {CTLKIND_TOOLBAR, IDC_TOOLBAR},
                                 {CTLKIND_LIST, IDC_LIST}, {CTLKIND_HTML, IDC_HTML},
                                 {CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE}})
    m_pool->CreateControl(m_client, kind, id);
  // Clicks and drags are aimed at row rectangles, so the tree needs a size and must be visible
  // before any test uses it.
  view()->setGeometry(0, 0, 400, 700);
  view()->show();
  m_frame.show();
  m_frame.activateWindow();
  // Keys and label editors depend on an active window. EXPECT is used because a fatal assertion
  // cannot stand in a constructor.
  EXPECT_TRUE(QTest::qWaitForWindowActive(&m_frame));
  Send(UWM_TREE_INIT);
  Send(UWM_TREE_RELOAD);
  deliveries.clear();
}

// The dialog pool goes last: its Release frees nothing, and its published pointer must be
// withdrawn before the object is deleted.
TreeRig::~TreeRig() {
  SetCtlDragExec({});
  m_pool.reset();
  m_controller.reset();
  for (const char16_t* name : kPublished) QuorRemoveReference(name);
  delete m_dialogs;
}

QTreeWidget* TreeRig::view() const {
  HWND window = nullptr;
  m_pool->GetControlWindow(CTLKIND_TREE, IDC_TREE, &window);
  return qobject_cast<QTreeWidget*>(window);
}

// Searches collapsed branches too and answers the first match from the top. For an id shown twice,
// such as NODE_PLACEHOLDER in status mode, that is the upper row.
QTreeWidgetItem* TreeRig::Item(int id) const {
  for (QTreeWidgetItemIterator it(view()); *it; ++it)
    if ((*it)->data(0, kNodeIdRole).toInt() == id) return *it;
  return nullptr;
}

LRESULT TreeRig::Send(UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(view(), message, wParam, lParam);
}

void TreeRig::Click(int id) {
  QTreeWidgetItem* item = Item(id);
  ASSERT_NE(item, nullptr);
  // The row must lie inside the viewport to be hit; its rectangle is in viewport coordinates,
  // hence the click on the viewport.
  view()->scrollToItem(item);
  QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualItemRect(item).center());
}

void TreeRig::ProcessPosted() { QCoreApplication::processEvents(); }

// The selected node must be one that accepts children. Answers -1 when no label editor opens. The
// old editor is deleted first, so that findChild cannot return it instead of the new one.
int TreeRig::NewCategory(const QString& name) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the last label editor
  Send(UWM_TREE_NEWCATEGORY);
  auto* editor = view()->findChild<QLineEdit*>();
  EXPECT_NE(editor, nullptr) << "the new category's label is open for editing";
  if (!editor) return -1;
  const int id = view()->currentItem()->data(0, kNodeIdRole).toInt();
  editor->setText(name);
  QTest::keyClick(editor, Qt::Key_Return);
  ProcessPosted();
  return id;
}

// The hook replaces the blocking drag loop and delivers enter, move and drop itself. Nothing is
// scrolled, so both rows must already be in view.
void TreeRig::DragOnto(int dragged, int target) {
  QTreeWidget* tree = view();
  QWidget* viewport = tree->viewport();
  SetCtlDragExec([&](QDrag& drag) {
    const QPoint at = tree->visualItemRect(Item(target)).center();
    QDragEnterEvent enter(at, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(at, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.dropAction();
  });
  const QPoint from = tree->visualItemRect(Item(dragged)).center();
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  // Just past the distance that starts a drag: with a start distance of 10 the pointer moves 15
  // pixels down.
  const QPoint to = from + QPoint(0, QApplication::startDragDistance() + 5);
  QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
  // The hook refers to locals of this call and must not outlive it.
  SetCtlDragExec({});
}

void TreeOnSQLiteLibrary::SetUp() {
  uictest::ResetOptions();
  layer = quor::CreateObject<IKestruneDataLayer>(u"KestruneDL", u"IKestruneDataLayer");
  builder = quor::CreateObject<IKestruneSQL>(u"KestruneDL", u"IKestruneSQL");
  ASSERT_TRUE(layer && builder);
  int result = -1;
  const std::u16string connection = u"N|" + plat::Utf8ToUtf16((folder.Path() / "library.kdb").string());
  ASSERT_EQ(layer->Open(connection.c_str(), &result), S_OK);
  ASSERT_EQ(layer->AcquireDataWorker(&writer), S_OK);
  rig.emplace(layer.get(), builder.get());
}

// The rig goes before the store its controller uses, and the worker before the layer is closed.
// Resetting the modal hooks drops any that refer to a finished test's locals.
void TreeOnSQLiteLibrary::TearDown() {
  rig.reset();
  plat::SetModalHooks({});
  layer->ReleaseDataWorker(&writer);
  layer->Close();
}

int TreeOnSQLiteLibrary::Make(int parent, const char* name) {
  rig->Send(UWM_TREE_SELECTNODE, static_cast<WPARAM>(parent));
  return rig->NewCategory(QString::fromLatin1(name));
}

// Loads first, so the answer comes from the store and not from what the tree shows. The outputs
// stay untouched when it answers false.
bool TreeRig::HasCategory(int id, std::u16string* name, int* parent) {
  m_controller->Load(0, 0, nullptr);
  const char16_t* text = nullptr;
  TREENODEINFO* info = nullptr;
  if (FAILED(m_controller->GetNode(TREEKIND_CATEGORY, id, &text, &info)) || !info) return false;
  if (name) *name = text ? text : u"";
  if (parent) *parent = info->parent;
  return true;
}

}  // namespace treetest

namespace treetest {

void CheckCategoriesThroughTheTree(TreeRig& rig, IKestruneDataWorker* writer) {
  using uictest::I;
  using uictest::T;
  // A category whose parent is gone shows under the root and keeps its parent.
  auto stray = uictest::MakeRecord({I(KFIELD_CAT_ID, 700), I(KFIELD_CAT_PARENTID, 999), T(KFIELD_CAT_NAME, u"Stray")},
                                   RECORD_TYPE_CATEGORY);
  IKestruneRecord* records[] = {stray.get()};
  ASSERT_EQ(writer->InsertRecords(records, 1), S_OK);
  rig.Send(UWM_TREE_RELOAD);
  ASSERT_NE(rig.Item(700), nullptr);
  EXPECT_EQ(rig.Item(700)->parent(), rig.Item(0));

  rig.Send(UWM_TREE_SELECTNODE, 0);
  const int a = rig.NewCategory(QStringLiteral("A"));
  // A is selected after its creation; without going back to the root, B would become its child.
  rig.Send(UWM_TREE_SELECTNODE, 0);
  const int b = rig.NewCategory(QStringLiteral("B"));
  EXPECT_EQ(a, 701) << "one more than the largest id";
  EXPECT_EQ(b, 702);
  std::u16string name;
  int parent = -5;
  ASSERT_TRUE(rig.HasCategory(a, &name, &parent));
  EXPECT_EQ(name, u"A");
  EXPECT_EQ(parent, 0);
  // Stays in A until the end, to show that deleting C below A leaves A's items alone.
  const std::int64_t inA = uictest::AddItem(writer, {T(KFIELD_TITLE, u"in A"), I(KFIELD_SUBID, a)});

  QTreeWidgetItem* aItem = rig.Item(a);
  rig.DragOnto(a, b);
  EXPECT_EQ(rig.Item(a), aItem) << "the dragged item itself moved";
  EXPECT_EQ(aItem->parent(), rig.Item(b));
  EXPECT_EQ(rig.view()->currentItem(), aItem);
  // The message leaves the variable alone when there is no drop node, so -5 must survive.
  int dropNode = -5;
  rig.Send(UWM_TREE_GETDROPNODE, 0, reinterpret_cast<LPARAM>(&dropNode));
  EXPECT_EQ(dropNode, -5) << "the drop highlight is cleared after the drop";
  ASSERT_TRUE(rig.HasCategory(a, &name, &parent));
  EXPECT_EQ(parent, b);

  // Rebuilds the rows from the store, so the move is shown to be saved; aItem is not used after
  // this.
  rig.Send(UWM_TREE_RELOAD);
  ASSERT_NE(rig.Item(a), nullptr);
  EXPECT_EQ(rig.Item(a)->parent(), rig.Item(b));
  rig.Send(UWM_TREE_SELECTNODE, a);
  const int c = rig.NewCategory(QStringLiteral("C"));
  EXPECT_EQ(rig.Item(c)->parent(), rig.Item(a));
  rig.Send(UWM_TREE_SELECTNODE, c);
  rig.Send(UWM_TREE_DELETECATEGORY);
  EXPECT_EQ(rig.Item(c), nullptr);
  EXPECT_FALSE(rig.HasCategory(c));
  EXPECT_TRUE(rig.HasCategory(a));
  EXPECT_TRUE(rig.HasCategory(b));
  EXPECT_EQ(uictest::StoredItems(writer, inA), 1);
  ASSERT_TRUE(rig.HasCategory(700, &name, &parent));
  EXPECT_EQ(parent, 999) << "the stray category kept its stored parent through every save";
}

}  // namespace treetest
