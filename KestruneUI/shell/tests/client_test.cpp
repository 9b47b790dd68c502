// The client window of the real component inside a stand-in frame window,
// with the real options store, system information and view controllers:
// publications, control creation and set-up order, layout, the bottom-pane
// animation, splitter drags, view switching, the camera box and message
// routing.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "IKestruneClient.h"
#include "IKestruneCtlPool.h"
#include "IKestruneFrame.h"
#include "IKestruneInfo.h"
#include "ISysInfo.h"
#include "QuorPtr.h"
#include "QuorPublished.h"
#include "platform/diag.h"
#include "platform/ui/commands.h"
#include "platform/ui/message.h"

// Qt Multimedia's audio back end, reached through the webcam component,
// keeps its PulseAudio context until exit.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() { return "leak:libpulse\n"; }

namespace kestruneui {
namespace {

// One message and who got it. The parameters are left out so that whole sequences can be compared
// with ==.
struct Delivery {
  UINT id;  // the control id of the receiver; 0 for the frame
  UINT message;
  friend bool operator==(const Delivery&, const Delivery&) = default;
};
// Shared by the frame and all recorders, so the order across windows is kept. It outlives the
// tests, which is why the fixture empties it.
std::vector<Delivery> deliveries;

// A window that records what reaches it and answers the bottom pane's mode
// and the pane toolbars' size.
class Recorder final : public plat::MessageWindow<QWidget> {
public:
  Recorder(QWidget* parent, UINT id) : MessageWindow(parent), m_id(id) {}
  // Each message is noted before anything else. Returning true ends its handling here; false lets
  // it go on, so a recorder in place of a view still passes commands and notifications upwards.
  bool ProcessWindowMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) override {
    deliveries.push_back({m_id, message});
    // The answer goes back through the pointer in lParam, not through result.
    if (message == UWM_PANE_GETMODE && m_id == IDC_BOTTOMPANE) {
      *reinterpret_cast<int*>(lParam) = paneMode;
      return true;
    }
    // Only the two pane toolbars give a size. The other recorders leave the caller's SIZE
    // untouched.
    if (message == TB_GETMAXSIZE && (m_id == IDC_TOOLBARTREE || m_id == IDC_TOOLBARHTML)) {
      *reinterpret_cast<SIZE*>(lParam) = {300, 24};
      result = 1;
      return true;
    }
    return m_id == 0 && (message == WM_COMMAND || message == WM_NOTIFY);  // the frame takes what bubbles up
  }
  // The mode this window reports when it stands in for the bottom pane. The client asks for it, so
  // a test must set it before sending the message that makes the pane change height.
  int paneMode = 0;

private:
  UINT m_id;
};

// The least a client needs of a frame: a window to live in. The object is a member of the fixture,
// so the reference counts are constants and nothing deletes it.
class FakeFrame final : public IKestruneFrame {
public:
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Create(const char16_t*, int) override { return E_NOTIMPL; }
  HRESULT GetWindowHandle(HWND* window) override {
    *window = &this->window;
    return S_OK;
  }
  HRESULT GetClientPlacement(RECT*, WINDOWPLACEMENT*) override { return E_NOTIMPL; }
  HRESULT Initialize() override { return E_NOTIMPL; }
  HRESULT GetLoopHook(int, void**) override { return E_NOTIMPL; }
  // Id 0 marks the frame in the deliveries and makes this recorder accept the commands and
  // notifications that bubble up.
  Recorder window{nullptr, 0};
};

// The sink is a plain function and can't capture the fixture, so it finds the current test's lines
// through this pointer. Null drops the line.
std::vector<std::u16string>* debugLines = nullptr;
void CaptureDebug(void*, const char16_t* line) {
  if (debugLines) debugLines->emplace_back(line);
}

// The names cleared after each test. They include those that the client's creation puts up, such
// as the pool and the controllers, so no test finds an object of the one before it.
const char16_t* const kPublishedNames[] = {u"IKestruneClient",          u"IKestruneCtlPool",
                                          u"IKestruneTreeController",  u"IKestruneItemListController",
                                          u"IKestruneTagController",   u"IKestruneFrame",
                                          u"ISysInfo",                 u"IKestruneInfo"};

// Sets up what the client looks up or reads, but not the client itself: tests first store their
// options or attach recorders, then call Create.
class Client : public ::testing::Test {
protected:
  Client() {
    const QByteArray root = home.path().toUtf8();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) setenv(name, root, 1);
    QuorLoadResource(u"KestruneRes");
    QuorSetDebugSink(&CaptureDebug, nullptr);
    debugLines = &lines;
    // The frame is published before any client exists, because the client's window becomes a child
    // of the frame's window.
    quor::Publish<IKestruneFrame>(&frame);
    info = quor::CreateObject<IKestruneInfo>(u"KestruneCfg", u"IKestruneInfo");
    sysInfo = quor::CreateObject<ISysInfo>(u"QuorRTG", u"ISysInfo");
    quor::Publish<ISysInfo>(sysInfo.get());
    frame.window.resize(1200, 900);
    deliveries.clear();
  }
  // The client goes first, while the options, the system information and the frame window it lived
  // in still exist. The sink is removed before the lines it writes to are destroyed.
  ~Client() override {
    client.reset();
    sysInfo.reset();
    info.reset();
    for (const char16_t* name : kPublishedNames) QuorRemoveReference(name);
    QuorSetDebugSink(nullptr, nullptr);
    debugLines = nullptr;
  }

  // Creating the client also brings up the control pool, which is then found by its published
  // name. A failed ASSERT leaves only this helper, not the test that called it.
  void MakeClient() {
    client = quor::CreateObject<IKestruneClient>(u"KestruneUI", u"IKestruneClient");
    ASSERT_TRUE(client);
    ASSERT_EQ(QuorFind(u"IKestruneCtlPool", &pool), S_OK);
  }
  // The client made and shown at 1000 x 700 in the frame window, optionally
  // with recorders in place of the views.
  QWidget* ShowClient(bool withRecorders = false) {
    MakeClient();
    // This has to come before Create, since the pool keeps a window only if it is attached by the
    // time the client asks for that control.
    if (withRecorders) AttachRecorders();
    EXPECT_EQ(client->Create(), S_OK);
    frame.window.show();
    // The size is set after showing, so the geometry checks can count on 1000 x 700 whatever size
    // the client started with.
    Window()->resize(1000, 700);
    return Window();
  }
  // An open library in detail view with the panes at 20000 and 50000.
  void OpenLibrary() {
    // These go straight into the store and notify nobody. Call this before the client is shown, or
    // send a message that lays it out again.
    Option(InfoIntOption::LibraryOpen) = 1;
    Option(InfoIntOption::ViewType) = 0;
    Option(InfoIntOption::PaneWidth1) = 20000;
    Option(InfoIntOption::PaneWidth2) = 50000;
  }
  // Returns the store's own cell, so an assignment is what the client reads next, and a later read
  // sees what the client wrote. The option has to be one the store knows as an integer.
  int& Option(InfoIntOption id) {
    int* cell = nullptr;
    info->GetIntPtr(id, &cell);
    return *cell;
  }
  // Null until Create has made the window.
  HWND Window() {
    HWND window = nullptr;
    client->GetWindow(&window);
    return window;
  }
  // Kind and id must both match. Otherwise the result stays null, which the notification test uses
  // to find a control by trying several kinds.
  HWND Control(CtlKind kind, UINT id) {
    HWND window = nullptr;
    pool->GetControlWindow(kind, id, &window);
    return window;
  }
  // Recorders stand in for the views: the pool keeps a live attached window
  // when the client asks it to create that control.
  void AttachRecorders() {
    // Eight views are replaced. The item extra and copy manager views stay real controls even when
    // recorders are attached.
    const std::pair<CtlKind, UINT> views[] = {
        {CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE}, {CTLKIND_TOOLBAR, IDC_TOOLBAR},       {CTLKIND_TREE, IDC_TREE},
        {CTLKIND_LIST, IDC_LIST},             {CTLKIND_TOOLBARTREE, IDC_TOOLBARTREE}, {CTLKIND_TOOLBARHTML, IDC_TOOLBARHTML},
        {CTLKIND_HTML, IDC_HTML},             {CTLKIND_TAG, IDC_TAG}};
    for (const auto& [kind, id] : views) {
      // The frame window owns the recorder as its Qt parent, so nothing here deletes it.
      auto* recorder = new Recorder(&frame.window, id);
      recorders.push_back(recorder);
      ASSERT_EQ(pool->AttachControl(recorder, kind, id, 0), S_OK);
    }
  }
  QTemporaryDir home;
  std::vector<std::u16string> lines;
  FakeFrame frame;
  quor::RootPtr<IKestruneInfo> info;
  quor::RootPtr<ISysInfo> sysInfo;
  quor::RootPtr<IKestruneClient> client;
  // Not owned: found through the published name after the client is made.
  IKestruneCtlPool* pool = nullptr;
  std::vector<Recorder*> recorders;
};

TEST_F(Client, FactoryNamesAndUnloading) {
  for (const char16_t* name : {u"IKestruneCtlPool", u"IKestruneDlgPool"}) {
    auto object = quor::CreateObject<IRoot>(u"KestruneUI", name);
    EXPECT_TRUE(object);
  }
  quor::Unpublish<IKestruneCtlPool>();
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so this also shows
  // that the objects above came from this very file. It adds a reference, which dlclose gives
  // back.
  void* module = dlopen(KESTRUNE_OUTPUT_DIR "/KestruneUI.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(module, nullptr);
  auto getClassObject = reinterpret_cast<QuorGetClassObjectProc>(dlsym(module, "QuorGetClassObject"));
  auto canUnloadNow = reinterpret_cast<QuorCanUnloadNowProc>(dlsym(module, "QuorCanUnloadNow"));
  // A recognisable value that is not null, so a refused name that cleared or replaced the pointer
  // would be noticed.
  void* object = &module;
  // Names must match exactly: a different case or a trailing space is refused, and so is an
  // interface that exists but is not made by this component.
  for (const char16_t* wrong : {u"ikestruneclient", u"IKestruneClient ", u"IKestruneFrame", u""})
    EXPECT_EQ(getClassObject(wrong, &object), E_NOINTERFACE);
  EXPECT_EQ(object, &module) << "untouched";
  // Starts at 1 so that the 0 expected below must have been written by the call.
  int canUnload = 1;
  EXPECT_EQ(canUnloadNow(&canUnload), S_OK);
  EXPECT_EQ(canUnload, 0) << "the component stays";
  dlclose(module);
}

TEST_F(Client, PublishesItselfThePoolAndTheControllers) {
  MakeClient();
  IKestruneClient* published = nullptr;
  ASSERT_EQ(QuorFind(u"IKestruneClient", &published), S_OK);
  EXPECT_EQ(published, client.get());
  for (const char16_t* name : {u"IKestruneTreeController", u"IKestruneItemListController", u"IKestruneTagController"}) {
    IRoot* controller = nullptr;
    EXPECT_EQ(QuorFind(name, &controller), S_OK);
    EXPECT_NE(controller, nullptr);
  }
  EXPECT_NE(pool, nullptr);
  EXPECT_EQ(Window(), nullptr) << "no window before Create";
}

TEST_F(Client, CreateMakesEveryViewAsAChildOfTheClient) {
  Option(InfoIntOption::Edition) = 2;
  MakeClient();
  ASSERT_EQ(client->Create(), S_OK);
  QWidget* window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->parentWidget(), &frame.window);
  EXPECT_EQ(window->objectName(), "Kestrune_ClientContainer");
  const std::pair<CtlKind, UINT> views[] = {
      {CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE}, {CTLKIND_TOOLBAR, IDC_TOOLBAR},       {CTLKIND_TREE, IDC_TREE},
      {CTLKIND_LIST, IDC_LIST},             {CTLKIND_TOOLBARTREE, IDC_TOOLBARTREE}, {CTLKIND_TOOLBARHTML, IDC_TOOLBARHTML},
      {CTLKIND_HTML, IDC_HTML},             {CTLKIND_TAG, IDC_TAG},             {CTLKIND_ITEMEXTRA, IDC_ITEMEXTRA},
      {CTLKIND_COPYMAN, IDC_COPYMAN}};
  for (const auto& [kind, id] : views) {
    HWND view = Control(kind, id);
    ASSERT_NE(view, nullptr) << kind;
    EXPECT_EQ(view->parentWidget(), window);
  }
  // isHidden tells a widget's own state, so it works although the frame is never shown in this
  // test; isVisible would be false for every view.
  EXPECT_TRUE(Control(CTLKIND_ITEMEXTRA, IDC_ITEMEXTRA)->isHidden());
  EXPECT_TRUE(Control(CTLKIND_COPYMAN, IDC_COPYMAN)->isHidden());
  EXPECT_TRUE(Control(CTLKIND_TAG, IDC_TAG)->isHidden());
  EXPECT_FALSE(Control(CTLKIND_TREE, IDC_TREE)->isHidden());
  // A control that fails to be created is reported as a debug line, so the captured lines are
  // searched as well.
  for (const std::u16string& line : lines) EXPECT_EQ(line.find(u"Error in Control Creation"), std::u16string::npos);
  HWND frameWindow = &frame.window;
  // Ended here and not in the fixture so that the frame window can be checked afterwards. The
  // destructor's own reset then finds nothing to do.
  client.reset();
  EXPECT_TRUE(frameWindow->findChildren<QWidget*>().isEmpty()) << "the client's end takes its window and views";
}

TEST_F(Client, SetUpMessagesInOrder) {
  MakeClient();
  AttachRecorders();
  ASSERT_EQ(client->Create(), S_OK);
  std::vector<Delivery> setUp;
  // Copying stops at the start page message, since what follows it is not part of the set-up order
  // under test.
  for (const Delivery& d : deliveries) {
    setUp.push_back(d);
    if (d.message == UWM_HTML_SHOWSTARTPAGE) break;
  }
  // The comparison is exact, so an added, missing or moved message fails. The page is initialised
  // before the theme goes round, and the tree, list and bottom pane only after it.
  const std::vector<Delivery> expected = {
      {IDC_HTML, UWM_HTML_INIT},
      // the theme broadcast: list, bottom pane, tree, rebar, both pane toolbars, page, tags
      {IDC_LIST, UWM_THEMECHANGE}, {IDC_BOTTOMPANE, UWM_THEMECHANGE}, {IDC_TREE, UWM_THEMECHANGE},
      {IDC_TOOLBAR, UWM_THEMECHANGE}, {IDC_TOOLBARTREE, UWM_THEMECHANGE}, {IDC_TOOLBARHTML, UWM_THEMECHANGE},
      {IDC_HTML, UWM_THEMECHANGE}, {IDC_TAG, UWM_THEMECHANGE},
      {IDC_TREE, UWM_TREE_INIT}, {IDC_LIST, UWM_LIST_INIT}, {IDC_LIST, UWM_LIST_SETVIEWMODE},
      {IDC_TREE, UWM_TREE_RELOAD}, {IDC_BOTTOMPANE, UWM_PANE_INIT}, {IDC_TOOLBARHTML, TB_CHECKBUTTON},
      {IDC_HTML, UWM_HTML_SHOWSTARTPAGE}};
  EXPECT_EQ(setUp, expected);
}

TEST_F(Client, LaysOutTheViewsForTheLibraryState) {
  OpenLibrary();
  // Takes back the open state set just above, so the first layout is that of a closed library with
  // the pane widths already stored.
  Option(InfoIntOption::LibraryOpen) = 0;
  QWidget* window = ShowClient();
  SendMessageW(window, UWM_CLIENT_SETTOP, 40, 0);
  // The height is what the top and the pane leave: 700 - 40 - 50 = 610, so the pane starts at 650.
  EXPECT_EQ(Control(CTLKIND_HTML, IDC_HTML)->geometry(), QRect(0, 40, 1000, 610)) << "start page across the width";
  EXPECT_EQ(Control(CTLKIND_LIST, IDC_LIST)->size(), QSize(0, 0));
  EXPECT_EQ(Control(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE)->geometry(), QRect(0, 650, 1000, 50));

  Option(InfoIntOption::LibraryOpen) = 1;
  Option(InfoIntOption::OrganizeMode) = 0;
  SendMessageW(window, UWM_CLIENT_SETSEARCHMODE, 0, 0);
  EXPECT_EQ(Control(CTLKIND_LIST, IDC_LIST)->size(), QSize(0, 0)) << "the root node shows the page only";
  SendMessageW(window, UWM_CLIENT_SETSEARCHMODE, 1, 0);
  EXPECT_GT(Control(CTLKIND_LIST, IDC_LIST)->width(), 0) << "a search shows the list again";
  // The list starts 8 below the top of 40.
  EXPECT_EQ(Control(CTLKIND_LIST, IDC_LIST)->y(), 48);

  // Both values lie outside 0 to 100000. Sending the same top again makes the client lay out and
  // read them: -30 becomes 0 and 250000 becomes 100000.
  Option(InfoIntOption::PaneWidth1) = -30;
  Option(InfoIntOption::PaneWidth2) = 250000;
  SendMessageW(window, UWM_CLIENT_SETTOP, 40, 0);
  EXPECT_EQ(Option(InfoIntOption::PaneWidth1), 0) << "stored widths are mended when read";
  EXPECT_EQ(Option(InfoIntOption::PaneWidth2), 100000);
}

TEST_F(Client, BottomPaneAnimatesToItsModesHeight) {
  OpenLibrary();
  QWidget* window = ShowClient(true);
  auto* pane = static_cast<Recorder*>(Control(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE));
  std::vector<int> heights;
  struct Watch final : QObject {
    std::vector<int>* heights;
    // Notes the height at each resize and returns false, so the pane still handles the event
    // itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Resize) heights->push_back(static_cast<QWidget*>(watched)->height());
      return false;
    }
  } watch;
  watch.heights = &heights;
  pane->installEventFilter(&watch);
  pane->paneMode = 1;
  SendMessageW(window, UWM_CLIENT_TOGGLEBOTTOMPANE, 0, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pane->height() == 132; }, 5000));
  // The pane grows from 50 in steps of 15. After 125 a full step would give 140, so the last one
  // is cut to the target of 132.
  EXPECT_EQ(heights, (std::vector<int>{65, 80, 95, 110, 125, 132}));
  EXPECT_EQ(pane->geometry(), QRect(0, 700 - 132, 1000, 132));
  EXPECT_EQ(Control(CTLKIND_HTML, IDC_HTML)->height(), 700 - 132 - 0) << "no content toolbar taken off above 50";
  SendMessageW(window, UWM_CLIENT_SETSEARCHMODE, 1, 0);  // the list and its page, with the content toolbar
  const QRect toolbar = Control(CTLKIND_TOOLBARHTML, IDC_TOOLBARHTML)->geometry();
  // QRect::bottom() is the last row inside the rectangle, so one is added to get the first row
  // below it.
  EXPECT_EQ(toolbar.bottom() + 1, pane->geometry().top()) << "the content toolbar stands on the grown pane";
  // The filter writes to locals of this test while the pane lives on until the fixture ends.
  pane->removeEventFilter(&watch);
}

TEST_F(Client, SplitterDragWritesThePaneWidths) {
  OpenLibrary();
  QWidget* window = ShowClient();
  // Without a search the root node shows only the page; the list would have no size and there
  // would be no splitter beside it to drag.
  SendMessageW(window, UWM_CLIENT_SETSEARCHMODE, 1, 0);  // the list shows beside the tree
  const QRect list = Control(CTLKIND_LIST, IDC_LIST)->geometry();
  // right() is the tree's last column, so the gap to the list is one less than the difference. Two
  // more come off for the tree's inset in its pane, which leaves the splitter's width.
  const int S = list.x() - Control(CTLKIND_TREE, IDC_TREE)->geometry().right() - 3;
  ASSERT_GT(S, 0);
  const QPoint onSplitter(list.x() - S / 2 - 1, 300);
  QTest::mouseMove(window, onSplitter);
  EXPECT_EQ(window->cursor().shape(), Qt::SizeHorCursor);
  QTest::mousePress(window, Qt::LeftButton, {}, onSplitter);
  // Column 10 of about 1000 is a share of roughly 1000 in 100000, below the 5000 at which the left
  // pane closes.
  QTest::mouseMove(window, QPoint(10, 300));
  QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(10, 300));
  EXPECT_EQ(Option(InfoIntOption::PaneWidth1), 0) << "collapsed below 5000";
  // The middle and right panes keep their proportion when they take over the left pane's share:
  // 50000 to 30000 before, 62500 to 37500 after.
  EXPECT_EQ(Option(InfoIntOption::PaneWidth2), 62500);
  // With the left pane closed only the splitter remains before the list.
  EXPECT_EQ(Control(CTLKIND_LIST, IDC_LIST)->x(), S);
}

TEST_F(Client, PaintsPaneBackgroundsAndTheSplitterLine) {
  OpenLibrary();
  QWidget* window = ShowClient();
  SendMessageW(window, UWM_CLIENT_SETSEARCHMODE, 1, 0);
  const QRect list = Control(CTLKIND_LIST, IDC_LIST)->geometry();
  const QImage picture = window->grab().toImage();
  const int line = list.right() + 1;  // the left edge of the right splitter
  // The mask takes off the alpha byte, so only the colour is compared.
  EXPECT_EQ(picture.pixel(line, 300) & 0xFFFFFF, 0xC0C0C0u);
  EXPECT_EQ(picture.pixel(list.x() + 20, list.y() - 2) & 0xFFFFFF, 0xF1F1F1u) << "above the list, below the gradient";
  const int top = Control(CTLKIND_TOOLBAR, IDC_TOOLBAR)->height();  // the views start below the rebar
  EXPECT_EQ(picture.pixel(line + 1, top + 4) & 0xFFFFFF, 0xFFFFFFu) << "right of the middle pane: white";
}

TEST_F(Client, ContentViewCommandsSwitchViewsAndDetailMode) {
  MakeClient();
  AttachRecorders();
  ASSERT_EQ(client->Create(), S_OK);
  QWidget* window = Window();
  struct Case {
    UINT command;
    int before, after;
    bool setViewMode;
  } cases[] = {{40084, 2, 0, true}, {40084, 3, 1, true}, {40084, 0, 0, false}, {40084, 1, 1, false},
               {40085, 0, 2, true}, {40085, 1, 3, true}, {40085, 2, 2, false}, {40085, 3, 3, false}};
  for (const Case& c : cases) {
    Option(InfoIntOption::DetailMode) = c.before;
    // Emptied for each case, or a message from an earlier one would count as sent.
    deliveries.clear();
    SendMessageW(window, WM_COMMAND, c.command, 0);
    EXPECT_EQ(Option(InfoIntOption::DetailMode), c.after) << c.command << " from " << c.before;
    const bool sent = std::find(deliveries.begin(), deliveries.end(), Delivery{IDC_HTML, UWM_HTML_SETVIEWMODE}) !=
                      deliveries.end();
    EXPECT_EQ(sent, c.setViewMode);
  }
  // This command swaps the page for the item extra view, and 40084 brings the page back.
  SendMessageW(window, WM_COMMAND, 40087, 0);
  EXPECT_TRUE(Control(CTLKIND_HTML, IDC_HTML)->isHidden());
  EXPECT_FALSE(Control(CTLKIND_ITEMEXTRA, IDC_ITEMEXTRA)->isHidden());
  SendMessageW(window, WM_COMMAND, 40084, 0);
  EXPECT_FALSE(Control(CTLKIND_HTML, IDC_HTML)->isHidden());
  EXPECT_TRUE(Control(CTLKIND_ITEMEXTRA, IDC_ITEMEXTRA)->isHidden());
}

TEST_F(Client, ToolbarCommandsBubbleToTheClientAndTheRestToTheFrame) {
  MakeClient();
  ASSERT_EQ(client->Create(), S_OK);
  // Starts at 0 so that the 2 expected next can only come from the command.
  Option(InfoIntOption::DetailMode) = 0;
  SendMessageW(Control(CTLKIND_TOOLBARHTML, IDC_TOOLBARHTML), WM_COMMAND, 40085, 0);
  EXPECT_EQ(Option(InfoIntOption::DetailMode), 2) << "the pane toolbar's command reached the client";
  deliveries.clear();
  // The client doesn't take this command and passes it up. No recorders stand in for the views
  // here, so the frame's is the one delivery.
  SendMessageW(Window(), WM_COMMAND, 40030, 0);
  EXPECT_EQ(deliveries, (std::vector<Delivery>{{0, WM_COMMAND}}));
}

TEST_F(Client, OrganizeCommandsSwitchTheLeftView) {
  MakeClient();
  ASSERT_EQ(client->Create(), S_OK);
  QWidget* window = Window();
  struct Case {
    UINT command;
    int mode;
    bool tree;
  } cases[] = {{40017, 2, false}, {40016, 0, true}, {40017, 2, false}, {40018, 1, true}};
  for (const Case& c : cases) {
    SendMessageW(window, WM_COMMAND, c.command, 0);
    EXPECT_EQ(Option(InfoIntOption::OrganizeMode), c.mode) << c.command;
    EXPECT_EQ(Control(CTLKIND_TREE, IDC_TREE)->isHidden(), !c.tree);
    EXPECT_EQ(Control(CTLKIND_TAG, IDC_TAG)->isHidden(), c.tree);
  }
}

// The camera command with the real webcam component and no camera attached:
// the preview box opens below the tree, the button is checked, and the box
// goes again on the second command.
TEST_F(Client, CameraCommandOpensThePreviewBoxBelowTheTree) {
  OpenLibrary();
  QWidget* window = ShowClient();
  SendMessageW(window, UWM_CLIENT_SETSEARCHMODE, 1, 0);
  QWidget* tree = Control(CTLKIND_TREE, IDC_TREE);
  // The height to compare with, taken before the box takes its share.
  const int treeHeight = tree->height();
  QAction* action = nullptr;
  // The action is found by its command id, as a child of the tree's toolbar.
  for (QAction* candidate : Control(CTLKIND_TOOLBARTREE, IDC_TOOLBARTREE)->findChildren<QAction*>())
    if (plat::CommandId(candidate) == 40244) action = candidate;
  ASSERT_NE(action, nullptr);

  SendMessageW(window, WM_COMMAND, 40244, 0);
  EXPECT_TRUE(action->isChecked());
  // The box keeps 8 free on either side of a pane that is 4 wider than the tree. A tree 196 wide
  // would give a preview of 184 x 138 and lose 138 + 16 = 154 of its height.
  const int previewWidth = tree->width() + 4 - 16;  // L - 16
  const int previewHeight = previewWidth * 3 / 4;
  EXPECT_EQ(tree->height(), treeHeight - previewHeight - 16);
  const QImage picture = window->grab().toImage();
  // The first row below the tree plus the margin of 8. Three pixels further in, the check is past
  // the frame.
  const QPoint box(8, tree->geometry().bottom() + 1 + 8);  // the box's top left corner
  EXPECT_EQ(picture.pixel(box) & 0xFFFFFF, 0u) << "its frame";
  EXPECT_EQ(picture.pixel(box + QPoint(3, 3)) & 0xFFFFFF, 0xFFFFFFu) << "inside, no picture";

  SendMessageW(window, WM_COMMAND, 40244, 0);
  EXPECT_FALSE(action->isChecked());
  EXPECT_EQ(tree->height(), treeHeight);
}

TEST_F(Client, NotificationsOfTreeAndListAreReflected) {
  MakeClient();
  AttachRecorders();
  ASSERT_EQ(client->Create(), S_OK);
  // Notification codes are negative numbers kept in an unsigned field, so this wraps round on
  // purpose.
  const UINT NM_CLICK = 0u - 2u;
  struct Case {
    UINT from;
    UINT code;
    Delivery expected;
  } cases[] = {{IDC_TREE, NM_CLICK, {IDC_TREE, OCM_NOTIFY}},
               {IDC_LIST, NM_CUSTOMDRAW, {IDC_LIST, OCM_NOTIFY}},
               {IDC_TOOLBARTREE, NM_CUSTOMDRAW, {IDC_TOOLBARTREE, OCM_NOTIFY}},
               {IDC_TOOLBARTREE, NM_CLICK, {0, WM_NOTIFY}},
               {IDC_HTML, NM_CUSTOMDRAW, {0, WM_NOTIFY}}};
  for (const Case& c : cases) {
    HWND from = nullptr;
    // The case gives only an id, so each kind is tried until the pool knows the pair.
    for (CtlKind kind : {CTLKIND_TREE, CTLKIND_LIST, CTLKIND_TOOLBARTREE, CTLKIND_HTML})
      if (!from) from = Control(kind, c.from);
    // The header may live on the stack, because SendMessageW returns only after the message has
    // been handled.
    NMHDR header{from, c.from, c.code};
    deliveries.clear();
    SendMessageW(Window(), WM_NOTIFY, c.from, reinterpret_cast<LPARAM>(&header));
    // Exactly one delivery: a notification sent back to its control doesn't reach the frame as
    // well.
    EXPECT_EQ(deliveries, std::vector<Delivery>{c.expected}) << c.from;
  }
}

TEST_F(Client, PreTranslateOffersInputOnlyAndNothingHandlesIt) {
  MakeClient();
  ASSERT_EQ(client->Create(), S_OK);
  // The values are the two ends of the ranges 0x100 to 0x109 and 0x200 to 0x20E, one value below
  // both, and the first value past each. E_FAIL tells the caller that the message was not used up.
  for (UINT message : {0x100u, 0x109u, 0x200u, 0x20Eu, 0x0Fu, 0x10Au, 0x20Fu}) {
    MSG msg{Window(), message, 0, 0, 0, {}};
    EXPECT_EQ(client->PreTranslateMessage(&msg), E_FAIL) << message;
  }
  // A null message gives the same answer instead of being read.
  EXPECT_EQ(client->PreTranslateMessage(nullptr), E_FAIL);
}

}  // namespace
}  // namespace kestruneui
