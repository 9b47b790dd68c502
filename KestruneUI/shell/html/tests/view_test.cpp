// The HTML item view's messages and timers, and the popup windows.
#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "shell/html/CtlHtml.h"
#include "shell/html/HtmlMessages.h"
#include "shell/html/SystemPage.h"
#include "html_world.h"

namespace htmltest {
namespace {

using namespace kestruneui;

// Fixture that puts a line edit and the HTML view side by side in the recording shell's frame. The
// edit holds the keyboard when a test starts, so a test can tell whether the view took the focus
// or left it alone.
class ViewTest : public HtmlTest {
protected:
  void SetUp() override {
    HtmlTest::SetUp();
    QWidget& frame = shell->frame.window;
    edit = new QLineEdit(&frame);
    edit->setGeometry(0, 0, 100, 20);
    view = new CCtlHtml(&frame);
    view->setGeometry(0, 30, 640, 480);
    frame.show();
    frame.activateWindow();
    edit->setFocus();
    // The page is made only once the event loop runs, so SetUp waits until the empty page is
    // current and has stopped loading. Without this wait, a test's load spies could count the
    // first load as one of their own.
    SendMessageW(view, UWM_HTML_INIT, 0, 0);
    ASSERT_TRUE(WaitUntil([&] {
      return view->PageMade() && view->page()->url() == QUrl(QString::fromLatin1(kEmptyPageUrl)) &&
             !view->page()->isLoading();
    }));
    // Both sheet entries point at the frame window, so there is a target for messages to either
    // sheet. One refresh of the sheets therefore shows up as two entries in the pool's record.
    for (auto [kind, id] : {std::pair{CTLKIND_ITEMEXTRA, IDC_ITEMEXTRA}, {CTLKIND_COPYMAN, IDC_COPYMAN}})
      shell->pool.windows[{kind, id}] = &frame;
  }
  void TearDown() override {
    // Popups are top-level windows, so they are searched for among all of the application's
    // windows and deleted before the view that opened them.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* popup = dynamic_cast<CPopupHtml*>(widget)) delete popup;
    // A test that has already destroyed the view sets the pointer to null, which makes this delete
    // do nothing.
    delete view;
    delete edit;
    HtmlTest::TearDown();
  }
  static std::vector<CPopupHtml*> Popups() {
    std::vector<CPopupHtml*> popups;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* popup = dynamic_cast<CPopupHtml*>(widget); popup && popup->isVisible()) popups.push_back(popup);
    return popups;
  }
  // Counts over the whole test, since nothing here clears the record: one refresh that reaches
  // both sheets gives 2, a second one would give 4.
  int SheetRefreshes() const {
    int count = 0;
    for (const auto& sent : shell->pool.sent) count += sent.message == UWM_SHEET_REFRESH;
    return count;
  }
  // The focus widget may be a child inside the view and not the view itself, so descendants count
  // as well.
  bool FocusInView() const {
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == view || view->isAncestorOf(focus));
  }
  // Lets the event loop run for `ms`, for checks that something does not happen.
  static void Settle(int ms) { WaitUntil([] { return false; }, ms); }

  QLineEdit* edit = nullptr;
  CCtlHtml* view = nullptr;
};

// Built on each call, so no QUrl object has to exist before main runs.
const QUrl kSelected() { return QUrl(QString::fromLatin1(kSelectedItemsUrl)); }

// The page, and with it the web engine, waits for the event loop; an address
// asked for before then is the one shown, with the views' own profile.
TEST_F(ViewTest, ThePageIsMadeWhenTheLoopRunsAndShowsTheLastAddressAskedFor) {
  // A second view on the stack, destroyed before the fixture's frame. The checks that PageMade is
  // false hold because the event loop has not run since it was constructed.
  CCtlHtml late(&shell->frame.window);
  late.resize(320, 240);
  EXPECT_FALSE(late.PageMade());
  SendMessageW(&late, UWM_HTML_PLAYMUSIC, 0, 0);
  SendMessageW(&late, UWM_HTML_SHOWIMPORTRESULT, 0, 0);
  SendMessageW(&late, UWM_HTML_SETVIEWMODE, 0, 0);  // no document yet: nothing to switch
  EXPECT_FALSE(late.PageMade());
  ASSERT_TRUE(WaitUntil([&] { return late.PageMade(); }));
  EXPECT_NE(dynamic_cast<CSystemPage*>(late.page()), nullptr);
  EXPECT_EQ(late.page()->profile(), view->page()->profile());
  // The requested address is compared, not the current one, because the page has only just been
  // made and its load may not have got that far.
  EXPECT_EQ(late.page()->requestedUrl(), QUrl(QString::fromLatin1(kImportResultsUrl)));
}

TEST_F(ViewTest, TenRefreshesGiveOneLoad) {
  dstest::SetSelection({dstest::Items()[1].id});
  // Both spies are connected before the first message, so no load can slip past uncounted.
  QSignalSpy started(view->page(), &QWebEnginePage::loadStarted);
  QSignalSpy finished(view->page(), &QWebEnginePage::loadFinished);
  for (int i = 0; i < 10; ++i) SendMessageW(view, UWM_HTML_REFRESH, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !finished.isEmpty(); }));
  // The first finished load ends the wait above. The extra time lets a second load, had the
  // refreshes not been merged, start and be counted.
  Settle(200);
  EXPECT_EQ(started.size(), 1);
  EXPECT_EQ(finished.size(), 1);
  EXPECT_EQ(view->page()->url(), kSelected());
  EXPECT_EQ(SheetRefreshes(), 2);  // the item sheet and the copy sheet, once each
}

TEST_F(ViewTest, TheSameAddressReloadsAndTheFocusStaysOutside) {
  ASSERT_TRUE(LoadAndWait(view, kSelected()));
  edit->setFocus();
  // The address is the same before and after the refresh, so only the loadFinished signal can show
  // that a reload took place.
  QSignalSpy finished(view->page(), &QWebEnginePage::loadFinished);
  SendMessageW(view, UWM_HTML_REFRESH, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !finished.isEmpty(); }));
  EXPECT_EQ(view->page()->url(), kSelected());
  EXPECT_FALSE(FocusInView());
}

TEST_F(ViewTest, ACollapsedViewWaitsUntilShown) {
  // Zero width with the height kept: the view is not hidden, yet it has no area to show a page in.
  // The refresh must not be lost, as widening the view below has to bring the page without another
  // message.
  view->resize(0, 480);
  QSignalSpy started(view->page(), &QWebEnginePage::loadStarted);
  SendMessageW(view, UWM_HTML_REFRESH, 0, 0);
  Settle(300);
  EXPECT_EQ(started.size(), 0);
  view->resize(640, 480);
  EXPECT_TRUE(WaitUntil([&] { return view->page()->url() == kSelected(); }));
}

// The sheets show in place of the view: they follow the selection while the
// view is hidden, and the page waits until the view shows again.
TEST_F(ViewTest, AHiddenViewStillRefreshesTheSheets) {
  view->hide();
  QSignalSpy started(view->page(), &QWebEnginePage::loadStarted);
  SendMessageW(view, UWM_HTML_REFRESH, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return SheetRefreshes() == 2; }, 2000));
  // The wait above ends as soon as the count reaches 2. The pause and the second check catch any
  // further sheet refresh, and a load started while the view is hidden.
  Settle(200);
  EXPECT_EQ(SheetRefreshes(), 2);
  EXPECT_EQ(started.size(), 0);
  view->show();
  EXPECT_TRUE(WaitUntil([&] { return view->page()->url() == kSelected(); }));
}

TEST_F(ViewTest, ViewModeRunsThePagesSwitch) {
  ASSERT_TRUE(LoadAndWait(view, kSelected()));
  // Replaces the page's own switch functions with recorders. The flag is joined to the text, so a
  // call with true leaves "detail true" in window.switched.
  Js(view->page(), QStringLiteral("window._SwitchDetail=function(e){window.switched='detail '+e;};"
                                  "window._SwitchGallery=function(e){window.switched='gallery '+e;};"));
  struct Case {
    int mode;
    const char* switched;
    bool focus;
  };
  // Odd modes switch editing on and take the focus, even ones switch it off and leave the focus
  // where it was. Modes 0 and 1 go to the detail function, 2 and 3 to the gallery one. Mode 7 is
  // outside that range: neither function runs, so the string stays empty and the focus stays in
  // the edit.
  const Case cases[] = {{0, "detail false", false}, {1, "detail true", true}, {2, "gallery false", false},
                        {3, "gallery true", true},  {7, "", false}};
  // A reference to the live option, so assigning to it changes what the view reads. The old value
  // is put back at the end for the tests that follow.
  int& detailMode = dstest::IntOption(InfoIntOption::DetailMode);
  const int saved = detailMode;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Focus and recorder are reset for each case, otherwise the result of mode 1 could pass for
    // that of mode 2.
    edit->setFocus();
    Js(view->page(), QStringLiteral("window.switched='';"));
    detailMode = c.mode;
    SendMessageW(view, UWM_HTML_SETVIEWMODE, 0, 0);
    EXPECT_EQ(Js(view->page(), QStringLiteral("window.switched")).toString(), QString::fromLatin1(c.switched));
    EXPECT_EQ(FocusInView(), c.focus);
  }
  detailMode = saved;
}

TEST_F(ViewTest, ItemWindowHasTheMinimumSize) {
  view->resize(200, 100);
  std::int64_t id = dstest::Items()[2].id;
  // The id travels as a pointer to the local variable. The popup is expected as soon as the call
  // returns, with no event loop run in between.
  SendMessageW(view, UWM_HTML_OPENITEMWINDOW, 0, reinterpret_cast<LPARAM>(&id));
  ASSERT_EQ(Popups().size(), 1u);
  CPopupHtml* popup = Popups()[0];
  // The view is only 200 by 100, so both sizes come from the lower limits for an item window, 500
  // by 200, and not from the view.
  EXPECT_EQ(popup->width(), 500);
  EXPECT_EQ(popup->height(), 200);
  EXPECT_EQ(popup->pos(), shell->frame.window.pos());
  EXPECT_TRUE(WaitUntil([&] { return popup->windowTitle().endsWith(QStringLiteral(" - Kestrune")); }));
  EXPECT_FALSE(popup->windowIcon().isNull());
  EXPECT_TRUE(popup->page()->url().toString().contains(QStringLiteral("records=id[%1]").arg(id)));
}

// When the program ends its frame window goes first: the popups go with it,
// and a popup takes those its own page opened, before the web profile goes.
TEST_F(ViewTest, PopupsGoWithTheWindowOfTheirOpener) {
  // The view moves to a frame of its own on the heap, because the fixture's frame belongs to the
  // shell and cannot be deleted by the test.
  auto* frame = new QWidget;
  view->setParent(frame);
  frame->show();
  std::int64_t id = dstest::Items()[2].id;
  SendMessageW(view, UWM_HTML_OPENITEMWINDOW, 0, reinterpret_cast<LPARAM>(&id));
  ASSERT_EQ(Popups().size(), 1u);
  // A QPointer turns null when its object is destroyed, so the checks after the frame is deleted
  // never touch a dead popup.
  const QPointer<CPopupHtml> item = Popups()[0];
  ASSERT_TRUE(WaitUntil([&] { return !item->page()->url().isEmpty() && !item->page()->isLoading(); }));
  Js(item->page(), QStringLiteral("window.open('kestrune://dataserver/retrieve/res/error-selempty.htm');"));
  ASSERT_TRUE(WaitUntil([] { return Popups().size() == 2; }));
  // The order of top-level widgets is not fixed, so the new popup is whichever of the two is not
  // the item window.
  const QPointer<CPopupHtml> opened = Popups()[0] == item ? Popups()[1] : Popups()[0];
  delete frame;  // the view with it
  view = nullptr;
  EXPECT_TRUE(item.isNull());
  EXPECT_TRUE(opened.isNull());
}

TEST_F(ViewTest, PagePopupsOpenAtTheFrameAndMoveAsAsked) {
  view->resize(200, 100);
  ASSERT_TRUE(LoadAndWait(view, SystemUrl("retrieve/res/error-selempty.htm")));
  Js(view->page(), QStringLiteral("window.opened=window.open('kestrune://dataserver/retrieve/res/error-selempty.htm');"));
  ASSERT_TRUE(WaitUntil([] { return Popups().size() == 1; }));
  CPopupHtml* popup = Popups()[0];
  EXPECT_GE(popup->width(), 500);
  EXPECT_GE(popup->height(), 400);
  EXPECT_EQ(popup->pos(), shell->frame.window.pos());
  ASSERT_TRUE(WaitUntil([&] { return !popup->page()->url().isEmpty() && !popup->page()->isLoading(); }));
  const QRect before = popup->frameGeometry();
  QWidget* const active = QApplication::activeWindow();
  Js(popup->page(), QStringLiteral("window.moveBy(10,0);"));
  EXPECT_TRUE(WaitUntil([&] { return popup->frameGeometry() != before; }, 5000));
  // The wait ends at any change of geometry. This check then demands exactly 10 pixels to the
  // right, with the same top and size, and the next one that the move did not activate another
  // window.
  EXPECT_EQ(popup->frameGeometry(), before.translated(10, 0));
  EXPECT_EQ(QApplication::activeWindow(), active);
}

TEST_F(ViewTest, APopupForAForeignAddressHandsItOnAndCloses) {
  ASSERT_TRUE(LoadAndWait(view, SystemUrl("retrieve/res/error-selempty.htm")));
  UrlRecorder recorder;
  // Sends http addresses to the recorder's slot in place of the desktop's browser. The handler is
  // removed before the first ASSERT that follows, so an early return cannot leave it pointing at a
  // destroyed recorder.
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
  Js(view->page(), QStringLiteral("window.open('http://127.0.0.1:1/elsewhere');"));
  EXPECT_TRUE(WaitUntil([&] { return !recorder.urls.empty() && Popups().empty(); }));
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  ASSERT_EQ(recorder.urls.size(), 1u);
  EXPECT_EQ(recorder.urls[0], QUrl(QStringLiteral("http://127.0.0.1:1/elsewhere")));
  EXPECT_EQ(view->page()->url(), SystemUrl("retrieve/res/error-selempty.htm"));
}

TEST_F(ViewTest, TheDefaultThemeSwitchesItsEditingHalf) {
  dstest::SetSelection({dstest::Items()[0].id});
  ASSERT_TRUE(LoadAndWait(view, kSelected()));
  int& detailMode = dstest::IntOption(InfoIntOption::DetailMode);
  const int saved = detailMode;
  detailMode = 1;
  SendMessageW(view, UWM_HTML_SETVIEWMODE, 0, 0);
  EXPECT_TRUE(Js(view->page(), QStringLiteral("document.body.classList.contains('edit')")).toBool());
  // The same switch again leaves the page as it is: the text being typed and
  // its field's focus stay.
  Js(view->page(), QStringLiteral("var f=document.querySelector('input[type=text],textarea');f.focus();f.value='typed';"));
  SendMessageW(view, UWM_HTML_SETVIEWMODE, 0, 0);
  EXPECT_EQ(Js(view->page(), QStringLiteral("document.activeElement.value")).toString(), QStringLiteral("typed"));
  detailMode = 0;
  SendMessageW(view, UWM_HTML_SETVIEWMODE, 0, 0);
  EXPECT_FALSE(Js(view->page(), QStringLiteral("document.body.classList.contains('edit')")).toBool());
  detailMode = saved;
}

// Hands requests on to the program's handler; after the first request for
// `url` it holds the event loop until the page has surely been rendered, then
// runs `then`, before the page can reach the view.
class RenderedThen : public QWebEngineUrlSchemeHandler {
public:
  RenderedThen(QWebEngineUrlSchemeHandler* handler, QUrl url, std::function<void()> then)
      : m_handler(handler), m_url(std::move(url)), m_then(std::move(then)) {}
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    m_handler->requestStarted(job);
    if (!m_then || job->requestUrl() != m_url) return;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // The callback is moved out before it runs, leaving m_then empty. A later request for the same
    // address, even one made during the callback, is then simply handed on.
    std::exchange(m_then, {})();
  }

private:
  QWebEngineUrlSchemeHandler* m_handler;
  QUrl m_url;
  std::function<void()> m_then;
};

// The page a refresh brings was rendered before the switch to editing, and
// the switch ran on the page it replaces: the new page is switched once it
// is there, and the view has the focus.
TEST_F(ViewTest, ASwitchWhileThePageLoadsHoldsForThePageThatComes) {
  dstest::SetSelection({dstest::Items()[0].id});
  ASSERT_TRUE(LoadAndWait(view, kSelected()));
  edit->setFocus();
  int& detailMode = dstest::IntOption(InfoIntOption::DetailMode);
  const int saved = detailMode;
  detailMode = 0;
  QWebEngineProfile* profile = view->page()->profile();
  // The profile returns a const pointer, but removing and reinstalling the handler need a
  // non-const one.
  auto* handler = const_cast<QWebEngineUrlSchemeHandler*>(profile->urlSchemeHandler("kestrune"));
  ASSERT_NE(handler, nullptr);
  RenderedThen slow(handler, kSelected(), [&] {
    detailMode = 1;
    SendMessageW(view, UWM_HTML_SETVIEWMODE, 0, 0);
  });
  // A profile takes one handler per scheme, so the program's handler must go before the wrapper
  // can be installed.
  profile->removeUrlSchemeHandler(handler);
  profile->installUrlSchemeHandler("kestrune", &slow);
  QSignalSpy finished(view->page(), &QWebEnginePage::loadFinished);
  SendMessageW(view, UWM_HTML_REFRESH, 0, 0);
  // The result is kept and not asserted at once: the wrapper lives on the stack, and the program's
  // handler has to be back in the profile before a failed assertion can leave the test.
  const bool loaded = WaitUntil([&] { return !finished.isEmpty(); });
  profile->removeUrlSchemeHandler(&slow);
  profile->installUrlSchemeHandler("kestrune", handler);
  ASSERT_TRUE(loaded);
  // Shows that the callback really ran during the load. If it had not, the mode would still be 0
  // and the checks below would say nothing about a switch made while loading.
  EXPECT_EQ(detailMode, 1);
  EXPECT_TRUE(WaitUntil([&] { return Js(view->page(), QStringLiteral("document.body.classList.contains('edit')")).toBool(); }, 3000));
  EXPECT_TRUE(FocusInView());
  detailMode = saved;
}

TEST_F(ViewTest, TheStartPageSavesTheNotesUnlessReadOnly) {
  int& edition = dstest::IntOption(InfoIntOption::Edition);
  const int savedEdition = edition;
  edition = 2;
  QSignalSpy finished(view->page(), &QWebEnginePage::loadFinished);
  SendMessageW(view, UWM_HTML_SHOWSTARTPAGE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !finished.isEmpty(); }));
  // The load that finished may be the page shown before; the start page is
  // there once its notes box is.
  ASSERT_TRUE(WaitUntil([&] {
    return view->page()->url() == QUrl(QString::fromLatin1(kStartPageUrl)) &&
           Js(view->page(), QStringLiteral("!!document.getElementById('save-notes')")).toBool();
  }));
  // The note contains markup characters on purpose. The read-only page is later expected to give
  // back the same text through textContent, which it would not if the brackets had been taken for
  // a tag.
  Js(view->page(), QStringLiteral("document.getElementById('notes').value='Shelf <B> & more';"
                                  "document.getElementById('save-notes').click();"));
  EXPECT_EQ(Js(view->page(), QStringLiteral("document.getElementById('notes-status').textContent")).toString(),
            QStringLiteral("Saved."));

  // The option matters while the page is being produced, so it is set just before the load and
  // cleared right after it.
  dstest::IntOption(InfoIntOption::ReadOnly) = 1;
  ASSERT_TRUE(LoadAndWait(view, QUrl(QString::fromLatin1(kStartPageUrl))));
  dstest::IntOption(InfoIntOption::ReadOnly) = 0;
  // A missing element comes back as an invalid QVariant, so this checks that the read-only page
  // has no box to edit, while the next line checks that the note is still shown.
  EXPECT_EQ(Js(view->page(), QStringLiteral("document.getElementById('notes')")), QVariant());
  EXPECT_EQ(Js(view->page(), QStringLiteral("document.querySelector('div.notes').textContent")).toString(),
            QStringLiteral("Shelf <B> & more"));
  edition = savedEdition;
}

}  // namespace
}  // namespace htmltest
