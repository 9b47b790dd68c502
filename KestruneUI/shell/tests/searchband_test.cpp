// The search band and the image button as real widgets under a recording
// frame window, with a pool whose list and HTML view record what reaches
// them: the delayed library search, the engine menu, web searches through
// the URL seam, the clear button and the focus message.
#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "QuorPublished.h"
#include "shell/AlphaButton.h"
#include "shell/ControlTable.h"
#include "shell/CtlPool.h"
#include "shell/PoolControl.h"
#include "QuorPtr.h"
#include "shell/SearchBand.h"
#include "platform/ui/commands.h"
#include "platform/ui/modal.h"

namespace kestruneui {
namespace {

// Types, clicks and presses keys in a search band and checks which messages and web addresses come
// out. The frame and the pool's list and HTML windows are all Recorders writing to the one list
// received, told apart by their control id. Web addresses go to a replaced URL opener and the
// engine menu to a replaced hook, so no browser starts and no menu waits for a user. The fixture
// empties the list and starts the clock once the band is shown, so counts and times begin with the
// test's own steps.
struct Message {
  UINT receiver;  // the control id; 0 for the frame
  UINT message;
  WPARAM wParam;
  friend bool operator==(const Message&, const Message&) = default;
};
std::vector<Message> received;
QElapsedTimer clock;
// Clock reading in milliseconds at the latest search message; the recorded messages themselves
// carry no time.
qint64 lastSearchAt = 0;

class Recorder final : public plat::MessageWindow<QWidget> {
public:
  using MessageWindow::MessageWindow;
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
    // A widget without the property reads as 0, which is how the frame gets its receiver number.
    const UINT id = property(kControlIdProperty).toUInt();
    // The high word of a command can carry a notification code, so only the id in the low word is
    // kept for comparison.
    received.push_back({id, message, message == WM_COMMAND ? LOWORD(wParam) : wParam});
    if (message == WM_FRAME_SEARCH) lastSearchAt = clock.elapsed();
    result = 0;
    return true;
  }
};
QWidget* MakeRecorder(QWidget* parent) { return new Recorder(parent); }
// One maker serves both rows: the windows differ only by the id property, which is read when a
// message arrives.
constexpr auto kRecord = &MakeControl<CMadeWindowControl<&MakeRecorder>>;
const ControlClass kClasses[] = {{CTLKIND_LIST, u"Kestrune_List", 0, kRecord},
                                 {CTLKIND_HTML, u"Kestrune_Browser", 0, kRecord}};

// Counts since the list was last cleared, whatever wParam was.
std::size_t Count(UINT receiver, UINT message) {
  return static_cast<std::size_t>(std::ranges::count_if(
      received, [&](const Message& m) { return m.receiver == receiver && m.message == message; }));
}

TEST(WebSearch, AddressesCarryTheEncodedText) {
  // FullyEncoded keeps the escapes visible, where the default form would decode some of them. A
  // space becomes a plus, so a typed plus has to become %2B to stay distinct, and é goes out as
  // its two UTF-8 bytes, %C3%A9.
  EXPECT_EQ(WebSearchUrl(2, QStringLiteral("two words")).toString(QUrl::FullyEncoded),
            QStringLiteral(KESTRUNE_SEARCH_FILMDB_URL) + "two+words");
  EXPECT_EQ(WebSearchUrl(1, QStringLiteral("R&D café #1")).toString(QUrl::FullyEncoded),
            QStringLiteral(KESTRUNE_SEARCH_WEB_URL) + "R%26D+caf%C3%A9+%231");
  EXPECT_EQ(WebSearchUrl(3, QStringLiteral("a+b/c?d")).toString(QUrl::FullyEncoded),
            QStringLiteral(KESTRUNE_SEARCH_STORE_URL) + "a%2Bb%2Fc%3Fd");
  // An empty text or an engine outside 1 to 3 gives an empty address instead of a search page
  // without a query.
  EXPECT_TRUE(WebSearchUrl(2, QString()).isEmpty());
  EXPECT_TRUE(WebSearchUrl(0, QStringLiteral("x")).isEmpty());
  EXPECT_TRUE(WebSearchUrl(4, QStringLiteral("x")).isEmpty());
  for (int engine = 1; engine <= 3; ++engine) EXPECT_EQ(WebSearchUrl(engine, QStringLiteral("x")).scheme(), "https");
}

class SearchBand : public ::testing::Test {
protected:
  SearchBand() {
    QuorLoadResource(u"KestruneRes");
    auto* object = new CQuorObject<CKestruneCtlPool>(kClasses);
    object->AddRef();
    pool.reset(object);
    pool->CreateControl(&frame, CTLKIND_LIST, IDC_LIST);
    pool->CreateControl(&frame, CTLKIND_HTML, IDC_HTML);
    frame.resize(600, 100);
    band = MakeSearchBand(&frame);
    band->setGeometry(10, 10, 300, 30);
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    edit = band->findChild<QLineEdit*>();
    // The opener captures this fixture, so it has to be taken out again before the fixture goes.
    previousOpener = SetUrlOpener([this](const QUrl& url) { opened.push_back(url); });
    received.clear();
    clock.start();
  }
  // The band is a child of the frame and would otherwise be deleted with it, after the pool.
  // Deleting it here lets it go while the pool is still there and published.
  ~SearchBand() override {
    SetUrlOpener(previousOpener);
    plat::SetModalHooks({});
    delete band;
    pool.reset();
    quor::Unpublish<IKestruneCtlPool>();
  }
  // Chooses the engine's entry of the engine menu; answers the command that was checked.
  UINT ChooseEngine(UINT command) {
    UINT checked = 0;
    plat::ModalHooks hooks;
    // Runs in place of the popup. It notes the checked entry before it answers the command, so the
    // caller learns the engine in force before the choice: the first choice of the film database
    // answers the library. A command of 0 is a dismissed menu.
    hooks.trackMenu = [&](QMenu* menu, const QPoint&) -> UINT {
      for (QAction* action : menu->actions())
        if (action->isChecked()) checked = plat::CommandId(action);
      return command;
    };
    plat::SetModalHooks(hooks);
    QTest::mouseClick(Button(IDC_SEARCH_DROP), Qt::LeftButton);
    return checked;
  }
  // The buttons share one class, so the id property is what tells them apart; null when the band
  // has no such button.
  CAlphaButton* Button(UINT id) const {
    for (auto* button : band->findChildren<CAlphaButton*>())
      if (button->property(kControlIdProperty).toUInt() == id) return button;
    return nullptr;
  }

  // Declared before the pool and therefore destroyed after it.
  Recorder frame;
  quor::RootPtr<IKestruneCtlPool> pool;
  QWidget* band = nullptr;
  QLineEdit* edit = nullptr;
  UrlOpener previousOpener;
  std::vector<QUrl> opened;
};

TEST_F(SearchBand, PublishesItsEditAndAnswersForIt) {
  ASSERT_NE(edit, nullptr);
  QWidget* published = nullptr;
  ASSERT_EQ(QuorGetReference(u"SearchEdit", reinterpret_cast<void**>(&published)), S_OK);
  EXPECT_EQ(published, edit);
  // The edit comes back through the pointer in lParam; the message's own result is 0.
  HWND answered = nullptr;
  EXPECT_EQ(SendMessageW(band, UWM_SEARCHBAND_GETEDIT, 0, reinterpret_cast<LPARAM>(&answered)), 0);
  EXPECT_EQ(answered, edit);
}

TEST_F(SearchBand, ThreeChangesWithinASecondSearchOnceASecondAfterTheLast) {
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("ab"));
  // The third key falls inside the running second and must start it anew. A delay counted from the
  // first keys would end some 700 ms after the last one and miss the bound below.
  QTest::qWait(300);
  QTest::keyClick(edit, Qt::Key_C);
  const qint64 lastKey = clock.elapsed();
  ASSERT_TRUE(QTest::qWaitFor([] { return Count(0, WM_FRAME_SEARCH) > 0; }, 5000));
  // The bound is 10 ms short of a second because the clock is read only after the key has been
  // handled.
  EXPECT_GE(lastSearchAt - lastKey, 990);
  QTest::qWait(100);
  EXPECT_EQ(Count(0, WM_FRAME_SEARCH), 1u);

  // setText emits textChanged but not textEdited, so this passes only if the search hangs on the
  // former.
  edit->setText(QStringLiteral("4006381333931"));  // a scanned code searches too
  EXPECT_TRUE(QTest::qWaitFor([] { return Count(0, WM_FRAME_SEARCH) == 2; }, 5000));
}

TEST_F(SearchBand, WebEnginesSearchNoLibraryAndOpenTheirAddressOnEnter) {
  EXPECT_EQ(ChooseEngine(ID_SEARCH_FILMDB), ID_SEARCH_LIBRARY);
  EXPECT_EQ(ChooseEngine(0), ID_SEARCH_FILMDB) << "a dismissed menu keeps the engine";
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("two words"));
  QTest::keyClick(edit, Qt::Key_Return);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), QStringLiteral(KESTRUNE_SEARCH_FILMDB_URL) + "two+words");
  // Outlasts the delay of one second, so that a library search still pending would be counted.
  QTest::qWait(1300);
  EXPECT_EQ(Count(0, WM_FRAME_SEARCH), 0u);

  ChooseEngine(ID_SEARCH_LIBRARY);
  edit->clear();
  QTest::keyClick(edit, Qt::Key_Return);  // nothing to commit
  EXPECT_EQ(opened.size(), 1u);
}

// Clearing the box (the button or Escape) hands the empty box to the frame
// at once, which ends the search; Enter searches at once.
TEST_F(SearchBand, ClearOrEscapeEndTheSearchAndEnterSearchesAtOnce) {
  // Setting the text starts the delay. The counts below run on without clearing, so each step must
  // add exactly one search and the last wait none.
  edit->setText(QStringLiteral("dune"));
  ASSERT_TRUE(Button(IDC_SEARCH_CLEAR)->isVisible());
  QTest::mouseClick(Button(IDC_SEARCH_CLEAR), Qt::LeftButton);
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_FALSE(Button(IDC_SEARCH_CLEAR)->isVisible());
  EXPECT_EQ(Count(0, WM_FRAME_SEARCH), 1u);

  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("dune"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(Count(0, WM_FRAME_SEARCH), 2u);
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_EQ(Count(0, WM_FRAME_SEARCH), 3u);
  QTest::qWait(1300);
  EXPECT_EQ(Count(0, WM_FRAME_SEARCH), 3u);  // no late search after either
}

TEST_F(SearchBand, FocusInDeactivatesTheHtmlView) {
  // The event is sent directly, so the test does not depend on the window system giving the window
  // focus.
  QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(edit, &focusIn);
  EXPECT_EQ(Count(IDC_HTML, UWM_HTML_UIDEACTIVATE), 1u);
}

TEST(AlphaButton, PaintsTheFrameOfItsStateAndSendsItsId) {
  Recorder parent;
  parent.resize(100, 50);
  auto* button = new CAlphaButton(&parent);
  button->setProperty(kControlIdProperty, ID_NAVIGATE_FORWARD);
  // Of these four frames the test expects 6 at rest, 7 while down and 4 while disabled.
  button->SetImages(nullptr, u"NavigationBar", 4, 5, 6, 7);
  button->setGeometry(0, 0, 30, 30);
  parent.show();
  EXPECT_EQ(button->CurrentFrame(), 6);
  button->setDown(true);
  EXPECT_EQ(button->CurrentFrame(), 7);
  button->setDown(false);
  button->setEnabled(false);
  EXPECT_EQ(button->CurrentFrame(), 4);
  button->setEnabled(true);
  // Drops whatever showing the parent and changing the state sent, so that only the click is
  // compared.
  received.clear();
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(received, (std::vector<Message>{{0, WM_COMMAND, ID_NAVIGATE_FORWARD}}));
}

}  // namespace
}  // namespace kestruneui
