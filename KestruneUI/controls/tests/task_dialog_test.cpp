/*
 * Runs task dialogs to their end without a user and checks their results, layout and
 * notifications. A test fills a config whose callback data points to the fixture's recorder, and a
 * scoped hook replaces the modal loop: it shows the dialog, lets the test act on it and waits for
 * it to close. The call then returns the button, radio and verification values for comparison. The
 * recorder and the hook must both outlive that call.
 */
#include <QCommandLinkButton>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "QuorCom.h"
#include "controls/TaskDialog.h"
#include "platform/diag.h"
#include "platform/ui/modal.h"

namespace kestruneui {
namespace {

// The dialog's callback forwards to a test's function and records every
// notification in order.
struct Driver {
  std::vector<UINT> notifications;
  std::vector<std::u16string> links;
  // Optional: while it is empty the callback answers S_OK, which lets each click go through.
  std::function<HRESULT(HWND, UINT, WPARAM)> onNotify;
  // Static, because the config takes a plain function pointer. The test's object comes back
  // through the data value that Config() filled with its address.
  static HRESULT Callback(HWND dialog, UINT n, WPARAM wParam, LPARAM lParam, LONG_PTR data) {
    auto* self = reinterpret_cast<Driver*>(data);
    self->notifications.push_back(n);
    // The link text is copied into a string of its own, so the record doesn't depend on how long
    // the dialog keeps the pointer valid.
    if (n == TDN_HYPERLINK_CLICKED) self->links.emplace_back(reinterpret_cast<const char16_t*>(lParam));
    return self->onNotify ? self->onNotify(dialog, n, wParam) : S_OK;
  }
};

// Runs the dialog shown, lets `act` work on it, and ends it if it is still open.
struct ScopedRun {
  explicit ScopedRun(std::function<void(CTask98Dialog*)> act = {}) {
    plat::ModalHooks hooks;
    // Captures the action by value, so the hook still owns it after the constructor's parameter is
    // gone.
    hooks.runDialog = [act](QDialog* d) {
      d->show();
      (void)QTest::qWaitFor([d] { return !d->isVisible() || (d->windowHandle() && d->windowHandle()->isExposed()); });
      QCoreApplication::processEvents();
      // Skipped when the dialog has already closed, as happens when the callback clicks a button
      // during TDN_CREATED.
      if (act && d->isVisible()) act(static_cast<CTask98Dialog*>(d));
      // A dialog that the action left open gets three seconds to close, for instance through its
      // timer, and is then hidden so that a failing test can't hang the run.
      if (!QTest::qWaitFor([d] { return !d->isVisible(); }, 3000)) d->hide();
      return d->result();
    };
    previous = plat::SetModalHooks(hooks);
  }
  // Scopes in one test are destroyed in reverse order, so a second run first restores the hook of
  // the first, and that one restores the original.
  ~ScopedRun() { plat::SetModalHooks(previous); }
  plat::ModalHooks previous;
};

struct TaskDialogTest : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_EQ(QuorLoadResource(u"KestruneRes"), S_OK); }
  TASKDIALOGCONFIG Config() {
    TASKDIALOGCONFIG c{};
    c.cbSize = sizeof(c);
    c.pszWindowTitle = u"Kestrune";
    c.pszMainInstruction = u"Create a new collection?";
    c.pfCallback = &Driver::Callback;
    // The config carries the address of the fixture's recorder, so several configs made in one
    // test all report to the same list.
    c.lpCallbackData = reinterpret_cast<LONG_PTR>(&driver);
    return c;
  }
  Driver driver;
};

TEST_F(TaskDialogTest, ButtonAndRadioLimits) {
  std::vector<TASKDIALOG_BUTTON> many;
  // Twenty-one entries with ids 100 to 120 are one above the accepted number. The first loop
  // offers them all, and the later config offers just the first 20, ids 100 to 119.
  for (int i = 0; i < 21; ++i) many.push_back({100 + i, u"Choice"});
  for (const bool radios : {false, true}) {
    TASKDIALOGCONFIG c = Config();
    (radios ? c.cRadioButtons : c.cButtons) = 21;
    (radios ? c.pRadioButtons : c.pButtons) = many.data();
    // Starts at -1 so that the 0 expected below must have been written by the failing call.
    int button = -1;
    EXPECT_EQ(Task98DialogIndirect(&c, &button, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(button, 0);
  }
  TASKDIALOGCONFIG links = Config();
  // Command links without any custom button are refused too, and none of the three refusals
  // reaches the callback.
  links.dwFlags = TDF_USE_COMMAND_LINKS;
  EXPECT_EQ(Task98DialogIndirect(&links, nullptr, nullptr, nullptr), E_FAIL);
  EXPECT_TRUE(driver.notifications.empty());

  TASKDIALOGCONFIG c = Config();
  c.cButtons = 20;
  c.pButtons = many.data();
  c.cRadioButtons = 20;
  c.pRadioButtons = many.data();
  c.nDefaultRadioButton = 105;
  driver.onNotify = [](HWND d, UINT n, WPARAM) {
    // Clicks the last of the 20 buttons while the dialog is still being announced, so the run ends
    // before the hook has an action to perform.
    if (n == TDN_CREATED) SendMessageW(d, TDM_CLICK_BUTTON, 119, 0);
    return S_OK;
  };
  ScopedRun run;
  int button = 0, radio = 0;
  EXPECT_EQ(Task98DialogIndirect(&c, &button, &radio, nullptr), S_OK);
  EXPECT_EQ(button, 119);
  EXPECT_EQ(radio, 105);  // the default radio, chosen without a notification
  EXPECT_EQ(driver.notifications, (std::vector<UINT>{TDN_DIALOG_CONSTRUCTED, TDN_CREATED, TDN_BUTTON_CLICKED, TDN_DESTROYED}));
}

TEST_F(TaskDialogTest, NoButtonsGiveOneOkAndSFalseKeepsTheDialogOpen) {
  TASKDIALOGCONFIG c = Config();
  int clicks = 0;
  driver.onNotify = [&](HWND, UINT n, WPARAM id) -> HRESULT {
    // The counter moves only for a click on OK, because the conditions before it are tested first.
    // The first click sees 0 and gets S_FALSE, which keeps the dialog open; the second sees 1 and
    // gets S_OK, which closes it.
    return n == TDN_BUTTON_CLICKED && id == IDOK && clicks++ == 0 ? S_FALSE : S_OK;
  };
  ScopedRun run([&](CTask98Dialog* d) {
    const QList<QPushButton*> buttons = d->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("OK"));
    EXPECT_TRUE(buttons[0]->isDefault());
    // The button's right edge, mapped to dialog coordinates, must leave a margin of one and a half
    // horizontal units.
    EXPECT_LE(buttons[0]->mapTo(d, QPoint(buttons[0]->width(), 0)).x(), d->width() - 3 * d->X() / 2);
    EXPECT_GT(buttons[0]->mapTo(d, QPoint(0, 0)).x(), d->width() / 2);  // right-aligned
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    QTest::mouseClick(buttons[0], Qt::LeftButton);
  });
  int button = 0;
  ASSERT_EQ(Task98DialogIndirect(&c, &button, nullptr, nullptr), S_OK);
  EXPECT_EQ(button, IDOK);
  EXPECT_EQ(clicks, 2);
}

TEST_F(TaskDialogTest, EscapeEndsWithCancelWhileTheCloseBoxNeedsCancellation) {
  for (const bool cancelButton : {false, true}) {
    TASKDIALOGCONFIG c = Config();
    c.dwCommonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON | (cancelButton ? DWORD{TDCBF_CANCEL_BUTTON} : DWORD{0});
    bool stillOpenAfterClose = false;
    ScopedRun run([&](CTask98Dialog* d) {
      // Without a Cancel button the close request is ignored and only Escape ends the dialog. With
      // one, closing is enough and the key is not sent. Both ways report IDCANCEL.
      d->close();
      stillOpenAfterClose = d->isVisible();
      if (stillOpenAfterClose) QTest::keyClick(d, Qt::Key_Escape);
    });
    int button = 0;
    ASSERT_EQ(Task98DialogIndirect(&c, &button, nullptr, nullptr), S_OK);
    EXPECT_EQ(button, IDCANCEL);
    EXPECT_EQ(stillOpenAfterClose, !cancelButton);
  }
}

TEST_F(TaskDialogTest, CollapsingMovesTheLowerAreaAndShrinksTheDialog) {
  TASKDIALOGCONFIG c = Config();
  c.pszContent = u"The library holds no collection yet.";
  c.pszExpandedInformation = u"Collections group items\nthat belong together.";
  c.dwFlags = TDF_SHOW_PROGRESS_BAR;
  const TASKDIALOG_BUTTON radios[] = {{1, u"Books"}, {2, u"Films"}};
  c.cRadioButtons = 2;
  c.pRadioButtons = radios;
  ScopedRun run([&](CTask98Dialog* d) {
    QToolButton* expander = d->Expander();
    ASSERT_NE(expander, nullptr);
    EXPECT_EQ(expander->text(), QStringLiteral("Show details"));
    EXPECT_FALSE(d->ExpandedInformation()->isVisible());
    // The collapsed positions are the base for the checks below: opening must move everything
    // under the expanded text by exactly its height, and closing must bring the old values back.
    const int collapsedHeight = d->height();
    const int collapsedLower = d->LowerArea()->y();
    const int progressY = d->findChild<QProgressBar*>()->y();
    QTest::mouseClick(expander, Qt::LeftButton);
    EXPECT_EQ(expander->text(), QStringLiteral("Hide details"));
    const int grown = d->ExpandedInformation()->height();
    EXPECT_GE(grown, d->Y() + 2 * d->Y() / 3);
    EXPECT_EQ(d->height(), collapsedHeight + grown);
    EXPECT_EQ(d->LowerArea()->y(), collapsedLower + grown);
    EXPECT_EQ(d->findChild<QProgressBar*>()->y(), progressY + grown);
    QTest::mouseClick(expander, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(d->LowerArea()->y(), collapsedLower);
    EXPECT_EQ(d->height(), collapsedHeight);
    d->reject();
  });
  ASSERT_EQ(Task98DialogIndirect(&c, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(std::count(driver.notifications.begin(), driver.notifications.end(), TDN_EXPANDO_BUTTON_CLICKED), 2);

  // The same recorder serves the second run, so the two expander clicks of the first must go
  // before the count of zero can mean anything.
  driver.notifications.clear();
  c.dwFlags = TDF_EXPANDED_BY_DEFAULT;
  bool openedExpanded = false;
  ScopedRun expandedRun([&](CTask98Dialog* d) {
    openedExpanded = d->ExpandedInformation()->isVisible();
    d->reject();
  });
  ASSERT_EQ(Task98DialogIndirect(&c, nullptr, nullptr, nullptr), S_OK);
  EXPECT_TRUE(openedExpanded);
  EXPECT_EQ(std::count(driver.notifications.begin(), driver.notifications.end(), TDN_EXPANDO_BUTTON_CLICKED), 0);
}

TEST_F(TaskDialogTest, LinksReportTheirIdOrUrlAndOtherMarkupIsShownAsText) {
  TASKDIALOGCONFIG c = Config();
  c.dwFlags = TDF_ENABLE_HYPERLINKS;
  c.pszContent = u"See <a href=\"https://example.org/\">the site</a> or <a id=\"help\" href=\"x\">help</a> <b>&amp;</b>";
  ScopedRun run([&](CTask98Dialog* d) {
    QLabel* content = nullptr;
    for (QLabel* label : d->findChildren<QLabel*>())
      if (label->text().contains(QStringLiteral("the site"))) content = label;
    ASSERT_NE(content, nullptr);
    // Markup other than links is escaped once as a whole, so the source text "&amp;" becomes
    // "&amp;amp;" and shows as it was written.
    EXPECT_TRUE(content->text().contains(QStringLiteral("&lt;b&gt;&amp;amp;&lt;/b&gt;")));
    EXPECT_FALSE(content->text().contains(QStringLiteral("example.org")));  // hrefs become indexes
    // The links carry their position as target. Index 0 has no id and reports its address; index 1
    // has both and reports the id "help" instead of "x".
    emit content->linkActivated(QStringLiteral("0"));
    emit content->linkActivated(QStringLiteral("1"));
    d->reject();
  });
  ASSERT_EQ(Task98DialogIndirect(&c, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(driver.links, (std::vector<std::u16string>{u"https://example.org/", u"help"}));
}

TEST_F(TaskDialogTest, CommandLinksRadiosVerificationAndTimer) {
  TASKDIALOGCONFIG c = Config();
  c.dwFlags = TDF_USE_COMMAND_LINKS | TDF_CALLBACK_TIMER | TDF_VERIFICATION_FLAG_CHECKED;
  const TASKDIALOG_BUTTON links[] = {{10, u"Books\nPrinted and audio books"}, {11, u"Films"}, {12, u"Music"}};
  c.cButtons = 3;
  c.pButtons = links;
  c.nDefaultButton = 11;
  c.dwCommonButtons = TDCBF_CANCEL_BUTTON;
  const TASKDIALOG_BUTTON radios[] = {{1, u"Now"}, {2, u"Later"}};
  c.cRadioButtons = 2;
  c.pRadioButtons = radios;
  c.pszVerificationText = u"Do not ask again";
  bool timed = false;
  driver.onNotify = [&](HWND d, UINT n, WPARAM) {
    // The timer may notify again while these messages are handled, so the flag is set before the
    // first of them is sent.
    if (n == TDN_TIMER && !timed) {
      timed = true;
      SendMessageW(d, TDM_CLICK_RADIO_BUTTON, 2, 0);
      SendMessageW(d, TDM_CLICK_VERIFICATION, 0, 0);
      // Disables entry 12 only, so the click on 11 that follows still works.
      EXPECT_EQ(SendMessageW(d, TDM_ENABLE_BUTTON, 12, 0), 0);
      SendMessageW(d, TDM_CLICK_BUTTON, 11, 0);
    }
    return S_OK;
  };
  ScopedRun run([](CTask98Dialog* d) {
    const QList<QCommandLinkButton*> commandLinks = d->findChildren<QCommandLinkButton*>();
    ASSERT_EQ(commandLinks.size(), 3);
    EXPECT_EQ(commandLinks[0]->text(), QStringLiteral("Books"));
    EXPECT_EQ(commandLinks[0]->description(), QStringLiteral("Printed and audio books"));
    EXPECT_TRUE(commandLinks[1]->isDefault());
    // A command link is itself a push button in Qt, so this search finds the three links as well
    // as Cancel.
    ASSERT_EQ(d->findChildren<QPushButton*>().size(), 4);  // three links and Cancel
  });
  int button = 0, radio = 0;
  // The box starts checked through the flag, and the callback's click unchecks it. Starting from
  // TRUE shows that the dialog wrote the FALSE.
  BOOL verification = TRUE;
  ASSERT_EQ(Task98DialogIndirect(&c, &button, &radio, &verification), S_OK);
  EXPECT_TRUE(timed);
  EXPECT_EQ(button, 11);
  EXPECT_EQ(radio, 2);
  EXPECT_FALSE(verification);
  EXPECT_EQ(driver.notifications.front(), TDN_DIALOG_CONSTRUCTED);
  EXPECT_EQ(driver.notifications.back(), TDN_DESTROYED);
}

}  // namespace
}  // namespace kestruneui
