// The copy manager pane on the throwaway server: grouping, enabled commands,
// check-out and return as the store holds them afterwards.
#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QCoreApplication>
#include <QThread>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <condition_variable>
#include <mutex>

#include "QuorPublished.h"
#include "panes/CtlCopyMan.h"
#include "panes/DlgContactMan.h"
#include "IKestruneDlgPool.h"
#include "panes/RunDialog.h"
#include "IKestruneCtlPool.h"
#include "IKestruneItemListController.h"
#include "panes/LendingStore.h"
#include "controls/OptionalDateEdit.h"
#include "fakes.h"
#include "lending_support.h"
#include "platform/bstr.h"
#include "platform/taskmem.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"

namespace kestruneui::panes::test {
namespace {


// The control pool as far as the pane uses it: the messages sent to controls.
class RecordingPool final : public IKestruneCtlPool {
public:
  // One message kept as plain values, so a test can compare the whole list of messages at once.
  // The ids are copied because the array belongs to the sender and need not outlive the call.
  struct Sent {
    CtlKind kind;
    UINT id, message;
    std::vector<std::int64_t> ids;  // lParam read as wParam 64-bit ids
    bool operator==(const Sent&) const = default;
  };
  std::vector<Sent> sent;
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOTIMPL; }
  // The counts are fixed because the pool is a member of the fixture and is never freed through
  // Release.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT CreateControl(HWND, CtlKind, UINT) override { return E_NOTIMPL; }
  HRESULT AttachControl(HWND, CtlKind, UINT, int) override { return E_NOTIMPL; }
  HRESULT GetControlWindow(CtlKind, UINT, HWND*) override { return E_FAIL; }
  // Takes lParam as an array of ids whatever the message is, so it suits only messages that carry
  // one, such as UWM_LIST_ITEMSCHANGED. A wParam of 0 records an empty list.
  HRESULT SendControlMessage(CtlKind kind, UINT id, UINT message, WPARAM wParam, LPARAM lParam) override {
    const auto* ids = reinterpret_cast<const std::int64_t*>(lParam);
    sent.push_back({kind, id, message, std::vector<std::int64_t>(ids, ids + wParam)});
    return S_OK;
  }
  HRESULT BroadcastMessage(UINT, WPARAM, LPARAM) override { return E_NOTIMPL; }
  HRESULT Lock() override { return S_OK; }
  HRESULT Unlock() override { return S_OK; }
};

// The dialog pool as the shell routes this folder's dialogs.
class PanesDialogPool final : public IKestruneDlgPool {
public:
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOTIMPL; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  // Goes through RunDialog, so a hook set with SetModalHooks can answer the dialog in place of a
  // user.
  HRESULT DoModal(HWND parent, UINT id, INT_PTR param, int* result) override {
    return RunDialog(parent, id, param, result);
  }
  HRESULT CreateModeless(HWND, UINT, INT_PTR, HWND*) override { return E_NOTIMPL; }
};

// The store's data layer with the loader's worker requests counted and, when
// held, kept waiting until let go: a load can be made to end late.
class LatchedLayer final : public IKestruneDataLayer {
public:
  // The inner layer is borrowed, not owned, and has to outlive this object.
  explicit LatchedLayer(IKestruneDataLayer* inner) : inner_(inner) {}
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOTIMPL; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Open(const char16_t* connection, int* result) override { return inner_->Open(connection, result); }
  HRESULT Close() override { return inner_->Close(); }
  HRESULT GetConnectionString(const char16_t** connection) override { return inner_->GetConnectionString(connection); }
  HRESULT SetUserData(std::uint64_t value) override { return inner_->SetUserData(value); }
  HRESULT GetUserData(std::uint64_t* value) override { return inner_->GetUserData(value); }
  // Only calls from other threads are counted and held. The GUI thread passes straight through,
  // since it is the one that later calls LetGo and would otherwise block itself for good.
  HRESULT AcquireDataWorker(IKestruneDataWorker** worker) override {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
      std::unique_lock lock(mutex_);
      ++loaderRequests_;
      waiting_ = held_;
      // The wait gives up the mutex while it sleeps, so IsWaiting and LetGo can get in. The
      // condition is tested first, so a request that is not held goes on at once, and a spurious
      // wake-up goes back to sleep.
      changed_.wait(lock, [this] { return !held_; });
      waiting_ = false;
    }
    // Called after the lock's scope has ended, so a slow inner layer does not block the test's
    // queries.
    return inner_->AcquireDataWorker(worker);
  }
  HRESULT ReleaseDataWorker(IKestruneDataWorker** worker) override { return inner_->ReleaseDataWorker(worker); }
  HRESULT CheckIntegrity(int* ok) override { return inner_->CheckIntegrity(ok); }
  HRESULT GetConnectionState(int* state) override { return inner_->GetConnectionState(state); }
  HRESULT Reconnect() override { return inner_->Reconnect(); }

  // Affects requests that reach the wait from now on; one that is already past it carries on.
  void Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void LetGo() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    // Notified after the mutex is released, so the woken loader does not run straight into a lock
    // still held here.
    changed_.notify_all();
  }
  bool IsWaiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }
  int LoaderRequests() {
    std::lock_guard lock(mutex_);
    return loaderRequests_;
  }

private:
  IKestruneDataLayer* inner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  // Set under the same lock under which the wait begins, so a test that reads true knows that a
  // load has started and has not yet got its worker.
  bool waiting_ = false;
  int loaderRequests_ = 0;
};

// Gives each test a pane over Alpha with copies 1 to 4, Beta with copy 1, and the contacts Ann Lee
// and Bob Ray. A test puts item ids into the fake item list and sends the refresh message; the
// pane then loads on another thread, so the tests wait for rows before they touch the list.
// Results are read from the widgets, from the database, and from the messages the recording pool
// has kept.
class CopyManTest : public LendingTest {
protected:
  void SetUp() override {
    LendingTest::SetUp();
    if (IsSkipped()) return;
    alpha_ = InsertItem(u"Alpha");  // copy 1 comes with the item
    beta_ = InsertItem(u"Beta");
    for (int number : {2, 3, 4}) AddCopy(alpha_, number);
    ann_ = AddContact(u"Ann Lee");
    bob_ = AddContact(u"Bob Ray");
    // Published before the pane is made and withdrawn after it is destroyed, so the pane can find
    // the list for its whole life.
    quor::Publish<IKestruneItemListController>(&list_);
    MakePane();
  }
  void MakePane() {
    // The pane is given the address of poolSlot_, not the pool itself, so the slot must stay in
    // place as long as the pane lives.
    pane_ = std::make_unique<CCtlCopyMan>(nullptr, &poolSlot_);
    pane_->resize(600, 500);
    pane_->show();
    // No sheet hosts the pane here, so the message that sets it up is sent by hand.
    SendMessageW(pane_.get(), UWM_SHEET_INIT, 0, 0);
  }
  // The pane rebuilt over the latched layer.
  void UseLatchedLayer() {
    // The old pane goes first and the new one is made last, so no pane lives through the exchange
    // of the published layer.
    pane_.reset();
    latched_ = std::make_unique<LatchedLayer>(layer_.get());
    quor::Unpublish<IKestruneDataLayer>();
    quor::Publish<IKestruneDataLayer>(latched_.get());
    MakePane();
  }
  // Also runs after a skipped SetUp, when the pane and the latched layer are still null; both
  // steps allow for that.
  void TearDown() override {
    // A test that stopped at a failed assertion may leave a loader asleep in the latch. It has to
    // be woken before the pane is destroyed, or nothing would ever wake it.
    if (latched_) latched_->LetGo();
    pane_.reset();
    quor::Unpublish<IKestruneItemListController>();
    LendingTest::TearDown();
  }
  // Selects the items in the item list and waits for the pane's load.
  void Select(std::vector<std::int64_t> ids, std::size_t rows) {
    list_.selection = std::move(ids);
    SendMessageW(pane_.get(), UWM_SHEET_REFRESH, 0, 0);
    // Waits for the pane's rows as well as the visible tree, which must be empty when no rows are
    // expected. The wait goes by count and cannot tell new rows from old ones of the same number.
    // A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(WaitUntil([&] { return pane_->Rows().size() == rows && (List()->topLevelItemCount() > 0) == (rows > 0); }));
  }
  // Widgets carry their control id in decimal as object name, which is how this and the two
  // lookups below find them. An unknown id gives null.
  QTreeWidget* List() const { return pane_->findChild<QTreeWidget*>(QString::number(IDC_COPYMAN_LIST)); }
  QPushButton* Button(int id) const { return pane_->findChild<QPushButton*>(QString::number(id)); }
  template <class T>
  T* At(int id) const {
    return pane_->findChild<T*>(QString::number(id));
  }
  // The groups as "header: title #n, ..." in list order.
  QStringList Groups() const {
    QStringList groups;
    for (int g = 0; g < List()->topLevelItemCount(); ++g) {
      QTreeWidgetItem* group = List()->topLevelItem(g);
      QStringList rows;
      for (int r = 0; r < group->childCount(); ++r)
        rows << group->child(r)->text(0) + u' ' + group->child(r)->text(1);
      groups << group->text(0) + QStringLiteral(": ") + rows.join(QStringLiteral(", "));
    }
    return groups;
  }
  // Selects the rows of the copies "Title #n".
  void SelectCopies(const QStringList& copies) {
    List()->clearSelection();
    for (int g = 0; g < List()->topLevelItemCount(); ++g)
      for (int r = 0; r < List()->topLevelItem(g)->childCount(); ++r) {
        QTreeWidgetItem* row = List()->topLevelItem(g)->child(r);
        // Compares the exact text of both columns, so a copy with a description must be named with
        // it, as "Alpha #3 (Large print)". A name that matches no row selects nothing and raises
        // no error.
        if (copies.contains(row->text(0) + u' ' + row->text(1))) row->setSelected(true);
      }
  }

  FakeItemList list_;
  RecordingPool pool_;
  IKestruneCtlPool* poolSlot_ = &pool_;
  // Declared ahead of pane_, because members are destroyed in reverse order and the pane must go
  // before the layer it uses.
  std::unique_ptr<LatchedLayer> latched_;
  std::unique_ptr<CCtlCopyMan> pane_;
  std::int64_t alpha_ = 0, beta_ = 0, ann_ = 0, bob_ = 0;
};

TEST_F(CopyManTest, GroupsByLendingStateAndEnablesCommands) {
  Lend(alpha_, 1, u"CheckOut", bob_, 46000);
  Lend(alpha_, 2, u"CheckOut", ann_, 46000);
  Lend(alpha_, 3, u"CheckOut", ann_, 46000);
  Lend(alpha_, 4, u"CheckOut", bob_, 46000);
  // A return is a loan operation of its own, without borrower or due date. As the latest operation
  // of copy 4 it makes the copy available again.
  Lend(alpha_, 4, u"Return", -1, 0);
  Exec("UPDATE KESTRUNE_COPYINFO SET STATUS = 'reserved' WHERE RECORDID = " + std::to_string(beta_) + ";");
  Exec("UPDATE KESTRUNE_COPYINFO SET DESCRIPTION = 'Large print' WHERE RECORDID = " + std::to_string(alpha_) +
       " AND COPYINDEX = 3;");
  // Beta #1 is now both reserved and lent. The status wins: it is listed as reserved, cannot be
  // returned, and does not add to Bob's group.
  Lend(beta_, 1, u"CheckOut", bob_, 46000);
  Select({alpha_, beta_}, 5);
  // A copy with a description shows it beside its number.
  EXPECT_EQ(Groups(), (QStringList{"Lent to Ann Lee: Alpha #2, Alpha #3 (Large print)", "Lent to Bob Ray: Alpha #1",
                                   "Available: Alpha #4", "Reserved or withdrawn: Beta #1"}));
  EXPECT_FALSE(Button(IDC_COPYMAN_ADD)->isEnabled());  // two items
  // A command must suit every selected copy. Two lent copies can be returned together, but a lent
  // one beside an available one switches off check-out and return alike. Change is on for a single
  // available or reserved copy and off in each case with two.
  struct Case {
    QStringList copies;
    bool checkOut, giveBack, change;
  } cases[] = {{{"Alpha #2", "Alpha #1"}, false, true, false},
               {{"Alpha #4"}, true, false, true},
               {{"Alpha #4", "Alpha #1"}, false, false, false},
               {{"Beta #1"}, false, false, true},
               {{"Beta #1", "Alpha #1"}, false, false, false}};
  for (const Case& c : cases) {
    SelectCopies(c.copies);
    EXPECT_EQ(Button(IDC_COPYMAN_CHECKOUT)->isEnabled(), c.checkOut) << c.copies.join(u',').toStdString();
    EXPECT_EQ(Button(IDC_COPYMAN_RETURN)->isEnabled(), c.giveBack) << c.copies.join(u',').toStdString();
    EXPECT_EQ(Button(IDC_COPYMAN_CHANGE)->isEnabled(), c.change) << c.copies.join(u',').toStdString();
  }
  // A reserved copy that is lent shows no loan in its tip.
  SelectCopies({"Beta #1"});
  EXPECT_EQ(List()->selectedItems().front()->toolTip(0), QStringLiteral("Beta - #1"));
  // Read-only: every writer off, the tips stay.
  Int(InfoIntOption::ReadOnly) = 1;
  // Selecting again makes the pane work out its buttons with the option now set. Alpha #4 is the
  // copy that allowed check-out and change before.
  SelectCopies({"Alpha #4"});
  for (int id : {IDC_COPYMAN_ADD, IDC_COPYMAN_CHANGE, IDC_COPYMAN_DELETE, IDC_COPYMAN_RETURN, IDC_COPYMAN_CHECKOUT})
    EXPECT_FALSE(Button(id)->isEnabled()) << id;
  EXPECT_EQ(List()->selectedItems().front()->toolTip(0), QStringLiteral("Alpha - #4"));
}

TEST_F(CopyManTest, EqualBorrowerNamesShareAGroupAndNamelessLoansComeLast) {
  const std::int64_t otherAnn = AddContact(u"Ann Lee");
  const std::int64_t nameless = AddContact(u"");
  // The nameless loan is on copy 1, so neither copy number nor contact order can explain its place
  // at the end. Copies 2 and 3 go to different contacts with the same name and must still share
  // one header, because groups are formed by name and not by id.
  Lend(alpha_, 1, u"CheckOut", nameless, 46000);
  Lend(alpha_, 2, u"CheckOut", otherAnn, 46000);
  Lend(alpha_, 3, u"CheckOut", ann_, 46000);
  Lend(alpha_, 4, u"CheckOut", bob_, 46000);
  Select({alpha_}, 4);
  EXPECT_EQ(Groups(), (QStringList{"Lent to Ann Lee: Alpha #2, Alpha #3", "Lent to Bob Ray: Alpha #4",
                                   "Lent out: Alpha #1"}));
}

TEST_F(CopyManTest, CheckOutToATypedNameMakesOneContactAndReturnEndsTheLoans) {
  Select({alpha_}, 4);
  SelectCopies({"Alpha #2", "Alpha #3"});
  Click(Button(IDC_COPYMAN_CHECKOUT));
  ASSERT_TRUE(At<QWidget>(IDC_COPYMAN_CHECKOUTAREA)->isVisible());
  At<OptionalDateEdit>(IDC_COPYMAN_CHECKDATE)->SetValue(QDateTime(QDate(2027, 1, 31), QTime(0, 0)));
  EXPECT_FALSE(Button(IDOK)->isEnabled());  // no borrower yet
  At<QRadioButton>(IDC_COPYMAN_DUEBYPERIOD)->setChecked(true);
  At<QSpinBox>(IDC_COPYMAN_PERIOD)->setValue(1);
  // The unit list runs days, weeks, months, so index 2 is months.
  At<QComboBox>(IDC_COPYMAN_UNIT)->setCurrentIndex(2);
  // The name is typed in full but not picked from the list, so a second Ann Lee is made beside the
  // existing one, and the count rises from 2 to 3. Both copies share that one new contact.
  QTest::keyClicks(At<QComboBox>(IDC_COPYMAN_BORROWER)->lineEdit(), QStringLiteral("Ann Lee"));
  Click(Button(IDOK));
  // 31 January 2027 is OLE date 46418; the month step carries the three days
  // February lacks over, giving 3 March, 46449.
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_CONTACTS;"), "3");
  // The highest id is the contact just added, so the loans are shown not to have gone to the first
  // Ann Lee.
  const std::string carl = Scalar("SELECT max(ID) FROM KESTRUNE_CONTACTS;");
  EXPECT_EQ(Scalar("SELECT string_agg(COPYINDEX || ':' || CHECKTIME || ':' || CHECKDUE || ':' || CONTACTID, ',' "
                   "ORDER BY COPYINDEX) FROM KESTRUNE_COPYCHECK;"),
            "2:46418:46449:" + carl + ",3:46418:46449:" + carl);
  // Each lent copy must point at its own loan row through CHECKID; a loan written without that
  // link would not be counted.
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_COPYINFO c JOIN KESTRUNE_COPYCHECK k ON c.CHECKID = k.ID;"), "2");
  // Two groups: the loans to Ann Lee, and copies 1 and 4 still available. The list is reloaded
  // after the write, so the test has to wait before it selects rows again.
  ASSERT_TRUE(WaitUntil([&] { return Groups().size() == 2; }));
  EXPECT_EQ(Groups().front(), QStringLiteral("Lent to Ann Lee: Alpha #2, Alpha #3"));
  // Picking the existing contact makes none.
  SelectCopies({"Alpha #1"});
  Click(Button(IDC_COPYMAN_CHECKOUT));
  auto* borrower = At<QComboBox>(IDC_COPYMAN_BORROWER);
  QTest::keyClick(borrower, Qt::Key_Down);
  const int bob = borrower->findText(QStringLiteral("Bob Ray"));
  borrower->setCurrentIndex(bob);
  // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test sends it
  // itself to stand for a pick.
  emit borrower->activated(bob);
  Click(Button(IDOK));
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_CONTACTS;"), "3");
  EXPECT_EQ(Scalar("SELECT CONTACTID FROM KESTRUNE_COPYCHECK WHERE COPYINDEX = 1;"), std::to_string(bob_));
  ASSERT_TRUE(WaitUntil([&] { return Groups().size() == 3; }));
  SelectCopies({"Alpha #2", "Alpha #3"});
  Click(Button(IDC_COPYMAN_RETURN));
  EXPECT_EQ(Scalar("SELECT count(*) FROM KESTRUNE_COPYCHECK WHERE CHECKOP = 'Return';"), "2");
  // The third group goes when its copies come back: Bob's loan and the available copies remain.
  ASSERT_TRUE(WaitUntil([&] { return Groups().size() == 2; }));
}

TEST_F(CopyManTest, CheckOutWorksOutTheDatesAndTellsTheItemList) {
  // Makes six copies, one for each case below, so every round checks out a copy that is still
  // available.
  for (int number : {5, 6}) AddCopy(alpha_, number);
  Select({alpha_}, 6);
  // DAYS to MONTHS double as indexes into the unit list. BY_DATE lies outside them and chooses the
  // other radio button.
  enum Due { BY_DATE = -1, DAYS = 0, WEEKS = 1, MONTHS = 2 };
  const QDate january31(2027, 1, 31);  // OLE date 46418
  // Expected dates count from 46418: 5 days give 46423, 2 weeks 46432 (14 February), and 2 months
  // 46477, since 28 + 31 days lead to 31 March. An emptied due date is stored as 0. Without a
  // check-out date there is nothing to count from, so the last case stores 0 for both in spite of
  // its period of one month.
  struct Case {
    const char* borrower;
    bool picked;
    Due due;
    int period;
    QDate checkDate;  // invalid: the picker is emptied
    QDate dueDate;    // for BY_DATE; invalid: emptied
    const char* loan;  // "time:due"
    bool newContact;
  } cases[] = {
      {"Dee Fox", false, BY_DATE, 0, january31, QDate(2027, 2, 14), "46418:46432", true},
      {"Bob Ray", true, DAYS, 5, january31, {}, "46418:46423", false},
      {"Ann Lee", true, WEEKS, 2, january31, {}, "46418:46432", false},
      {"Eve Orr", false, MONTHS, 2, january31, {}, "46418:46477", true},  // 31 March
      {"Bob Ray", true, BY_DATE, 0, january31, {}, "46418:0", false},
      {"Bob Ray", true, MONTHS, 1, {}, {}, "0:0", false},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loan);
    ++number;
    const std::string contactsBefore = Scalar("SELECT count(*) FROM KESTRUNE_CONTACTS;");
    // Emptied every round, so the comparison below sees only the messages of this check-out.
    pool_.sent.clear();
    SelectCopies({QStringLiteral("Alpha #%1").arg(number)});
    Click(Button(IDC_COPYMAN_CHECKOUT));
    auto* checkDate = At<OptionalDateEdit>(IDC_COPYMAN_CHECKDATE);
    if (c.checkDate.isValid()) checkDate->SetValue(QDateTime(c.checkDate, QTime(0, 0)));
    else checkDate->SetNone();
    At<QRadioButton>(c.due == BY_DATE ? IDC_COPYMAN_DUEBYDATE : IDC_COPYMAN_DUEBYPERIOD)->setChecked(true);
    auto* dueDate = At<OptionalDateEdit>(IDC_COPYMAN_DUEDATE);
    if (c.dueDate.isValid()) dueDate->SetValue(QDateTime(c.dueDate, QTime(0, 0)));
    else dueDate->SetNone();
    if (c.due != BY_DATE) {
      At<QSpinBox>(IDC_COPYMAN_PERIOD)->setValue(c.period);
      At<QComboBox>(IDC_COPYMAN_UNIT)->setCurrentIndex(c.due);
    }
    auto* borrower = At<QComboBox>(IDC_COPYMAN_BORROWER);
    const QString name = QString::fromUtf8(c.borrower);
    // A picked name must use the existing contact, while a typed one creates a contact; newContact
    // holds that expectation.
    if (c.picked) {
      const int index = borrower->findText(name);
      ASSERT_GE(index, 0);
      borrower->setCurrentIndex(index);
      emit borrower->activated(index);
    } else {
      QTest::keyClicks(borrower->lineEdit(), name);
    }
    Click(Button(IDOK));
    // Each check-out here adds one loan row, so the highest id is the loan just made.
    const std::string loan = Scalar("SELECT ID FROM KESTRUNE_COPYCHECK ORDER BY ID DESC LIMIT 1;");
    EXPECT_EQ(Scalar("SELECT COPYINDEX || ':' || CHECKTIME || ':' || CHECKDUE FROM KESTRUNE_COPYCHECK WHERE ID = " +
                     loan + ";"),
              std::to_string(number) + ':' + c.loan);
    EXPECT_EQ(Scalar("SELECT c.NAME FROM KESTRUNE_COPYCHECK k JOIN KESTRUNE_CONTACTS c ON c.ID = k.CONTACTID "
                     "WHERE k.ID = " + loan + ";"),
              c.borrower);
    // The bool counts as 0 or 1, so one line covers rounds with and without a new contact.
    EXPECT_EQ(std::stoi(Scalar("SELECT count(*) FROM KESTRUNE_CONTACTS;")), std::stoi(contactsBefore) + c.newContact);
    EXPECT_EQ(Scalar("SELECT CHECKID FROM KESTRUNE_COPYINFO WHERE RECORDID = " + std::to_string(alpha_) +
                     " AND COPYINDEX = " + std::to_string(number) + ";"),
              loan);
    EXPECT_EQ(pool_.sent, (std::vector<RecordingPool::Sent>{{CTLKIND_LIST, IDC_LIST, UWM_LIST_ITEMSCHANGED, {alpha_}}}));
    // The next round selects a row by its text, so the list must be filled again first.
    ASSERT_TRUE(WaitUntil([&] { return List()->topLevelItemCount() > 0; })) << "reloaded";
  }
  // Return tells the item list too.
  pool_.sent.clear();
  SelectCopies({"Alpha #1", "Alpha #2"});
  Click(Button(IDC_COPYMAN_RETURN));
  // Two copies came back, but both belong to Alpha, so the item list hears of that item once and
  // in a single message.
  EXPECT_EQ(pool_.sent, (std::vector<RecordingPool::Sent>{{CTLKIND_LIST, IDC_LIST, UWM_LIST_ITEMSCHANGED, {alpha_}}}));
}

// A lent copy shows its due date and, once that has passed, that it is
// overdue; every check-out starts from an empty form dated today; a return
// records when it happened.
TEST_F(CopyManTest, DueDatesOverdueLoansAFreshFormAndTimedReturns) {
  // Dates are counted in whole days. Lend makes a loan due 14 days after check-out, so one made at
  // today - 30 fell due at today - 16.
  const double today = ToOleDate(QDate::currentDate());
  Lend(alpha_, 1, u"CheckOut", ann_, today - 30);  // due 16 days ago
  Lend(alpha_, 2, u"CheckOut", bob_, today);       // due in 14 days
  Select({alpha_}, 4);
  // Returns the row itself, which is good only until the list is next reloaded, so the checks on
  // it come before the check-out below.
  const auto statusOf = [&](const QString& copy) {
    SelectCopies({copy});
    return List()->selectedItems().front();
  };
  QTreeWidgetItem* late = statusOf(QStringLiteral("Alpha #1"));
  EXPECT_TRUE(late->text(2).contains(QStringLiteral("overdue"))) << late->text(2).toStdString();
  EXPECT_TRUE(late->text(2).contains(QLocale().toString(FromOleDate(today - 16), QLocale::ShortFormat)))
      << late->text(2).toStdString();
  EXPECT_EQ(late->foreground(2).color(), QColor(Qt::red));
  QTreeWidgetItem* onTime = statusOf(QStringLiteral("Alpha #2"));
  EXPECT_FALSE(onTime->text(2).contains(QStringLiteral("overdue"))) << onTime->text(2).toStdString();
  EXPECT_TRUE(onTime->text(2).contains(QLocale().toString(FromOleDate(today + 14), QLocale::ShortFormat)))
      << onTime->text(2).toStdString();

  SelectCopies({"Alpha #3"});
  Click(Button(IDC_COPYMAN_CHECKOUT));
  At<OptionalDateEdit>(IDC_COPYMAN_CHECKDATE)->SetValue(QDateTime(QDate(2027, 1, 31), QTime(0, 0)));
  At<QRadioButton>(IDC_COPYMAN_DUEBYPERIOD)->setChecked(true);
  QTest::keyClicks(At<QComboBox>(IDC_COPYMAN_BORROWER)->lineEdit(), QStringLiteral("Dee Fox"));
  QTest::keyClicks(At<QLineEdit>(IDC_COPYMAN_NOTES), QStringLiteral("with the map"));
  Click(Button(IDOK));
  // Four groups: Ann, Bob, the new Dee Fox, and Alpha #4 as the last available copy.
  ASSERT_TRUE(WaitUntil([&] { return Groups().size() == 4; })) << Groups().join('|').toStdString();
  SelectCopies({"Alpha #4"});
  Click(Button(IDC_COPYMAN_CHECKOUT));
  // The form before this one had a 2027 date, a due period, a borrower and notes. None of it may
  // remain: the due date is again given by date, 14 days from today.
  EXPECT_EQ(At<OptionalDateEdit>(IDC_COPYMAN_CHECKDATE)->Value().date(), QDate::currentDate());
  EXPECT_EQ(At<OptionalDateEdit>(IDC_COPYMAN_DUEDATE)->Value().date(), QDate::currentDate().addDays(14));
  EXPECT_TRUE(At<QRadioButton>(IDC_COPYMAN_DUEBYDATE)->isChecked());
  EXPECT_TRUE(At<QComboBox>(IDC_COPYMAN_BORROWER)->currentText().isEmpty());
  EXPECT_TRUE(At<QLineEdit>(IDC_COPYMAN_NOTES)->text().isEmpty());

  SelectCopies({"Alpha #1"});
  // Clock readings before and after the click enclose the stored time. The margin of 1 / 86400 is
  // one second as a fraction of a day and leaves room for rounding.
  const double before = NowOleDate();
  Click(Button(IDC_COPYMAN_RETURN));
  const double stored = std::stod(Scalar("SELECT CHECKTIME FROM KESTRUNE_COPYCHECK WHERE CHECKOP = 'Return';"));
  EXPECT_GE(stored, before - 1.0 / 86400);
  EXPECT_LE(stored, NowOleDate() + 1.0 / 86400);
}

// The pane as wide as the right pane of a 1024 x 700 window: every button
// shows its whole text and stays inside the pane, and an overdue loan's
// status shows whole, the title giving way.
TEST_F(CopyManTest, NarrowPaneShowsWholeButtonsAndStatus) {
  const double today = ToOleDate(QDate::currentDate());
  Lend(alpha_, 1, u"CheckOut", ann_, today - 30);
  // Laid into the client as a child, the pane gets this width whatever its
  // layout would like.
  QWidget client;
  client.resize(800, 600);
  // As a child the pane would be deleted by client's destructor, so it must be taken out again
  // before client goes out of scope.
  pane_->setParent(&client);
  pane_->setGeometry(0, 0, 270, 500);
  client.show();
  Select({alpha_}, 4);
  SelectCopies({"Alpha #4"});
  Click(Button(IDC_COPYMAN_CHECKOUT));
  ExpectWholeButtons(pane_.get());
  // Loans are listed ahead of available copies, so the first row of the first group is Ann's
  // overdue copy.
  QTreeWidgetItem* late = List()->topLevelItem(0)->child(0);
  ASSERT_TRUE(late->text(2).contains(QStringLiteral("overdue"))) << late->text(2).toStdString();
  const QFontMetrics metrics(List()->font());
  const QRect shown = List()->visualItemRect(late);
  // The status spans two lines. boundingRect measures the widest of them, whereas
  // horizontalAdvance would not take the line break into account.
  EXPECT_GE(List()->columnWidth(2), metrics.boundingRect(QRect(), 0, late->text(2)).width());
  // The right edge of the status column must lie inside the viewport; a column that is wide enough
  // could still be pushed out of sight by the title.
  EXPECT_LE(List()->header()->sectionPosition(2) + List()->columnWidth(2), List()->viewport()->width());
  EXPECT_GE(shown.height(), 2 * metrics.height()) << "the due date on its own line";
  // The group's header spans the row and shows whole.
  QTreeWidgetItem* group = List()->topLevelItem(0);
  EXPECT_TRUE(group->isFirstColumnSpanned());
  EXPECT_GE(List()->visualItemRect(group).width(), metrics.horizontalAdvance(group->text(0)));
  pane_->setParent(nullptr);  // the fixture owns the pane
}

// The views shown again for the same items (after a reconnect, say) keep an
// open check-out form as it was typed, for the same copies; other items
// close it.
TEST_F(CopyManTest, ARefreshOfTheSameItemsKeepsTheCheckOutForm) {
  Select({alpha_}, 4);
  SelectCopies({"Alpha #2", "Alpha #3"});
  Click(Button(IDC_COPYMAN_CHECKOUT));
  At<QRadioButton>(IDC_COPYMAN_DUEBYPERIOD)->setChecked(true);
  At<QSpinBox>(IDC_COPYMAN_PERIOD)->setValue(3);
  At<QComboBox>(IDC_COPYMAN_UNIT)->setCurrentIndex(1);
  QTest::keyClicks(At<QComboBox>(IDC_COPYMAN_BORROWER)->lineEdit(), "Cara Diaz");
  QTest::keyClicks(At<QLineEdit>(IDC_COPYMAN_NOTES), "blue bag");
  // Sends the refresh with the selection in the item list unchanged, which is what sets this apart
  // from a move to another item.
  const auto refreshed = [&] {
    SendMessageW(pane_.get(), UWM_SHEET_REFRESH, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return List()->topLevelItemCount() > 0; }));
  };
  refreshed();
  EXPECT_TRUE(At<QWidget>(IDC_COPYMAN_CHECKOUTAREA)->isVisible());
  EXPECT_EQ(At<QComboBox>(IDC_COPYMAN_BORROWER)->currentText(), "Cara Diaz");
  EXPECT_EQ(At<QLineEdit>(IDC_COPYMAN_NOTES)->text(), "blue bag");
  EXPECT_EQ(At<QSpinBox>(IDC_COPYMAN_PERIOD)->value(), 3);
  QStringList selected;
  for (QTreeWidgetItem* item : List()->selectedItems()) selected << item->text(0) + u' ' + item->text(1);
  // selectedItems promises no order, so the names are sorted before the comparison.
  selected.sort();
  EXPECT_EQ(selected, (QStringList{"Alpha #2", "Alpha #3"}));
  ASSERT_TRUE(Button(IDOK)->isEnabled());
  Click(Button(IDOK));
  // Unit index 1 is weeks, so a period of 3 gives 21 days. round makes the difference print as a
  // whole number.
  EXPECT_EQ(Scalar("SELECT string_agg(k.COPYINDEX || ':' || c.NAME || ':' || k.NOTES || ':' || round(k.CHECKDUE - "
                   "k.CHECKTIME), ',' ORDER BY k.COPYINDEX) FROM KESTRUNE_COPYCHECK k JOIN KESTRUNE_CONTACTS c ON "
                   "c.ID = k.CONTACTID;"),
            "2:Cara Diaz:blue bag:21,3:Cara Diaz:blue bag:21");
  // Done, the form closes, and stays closed on the next refresh.
  ASSERT_TRUE(WaitUntil([&] { return Groups().size() == 2; }));
  EXPECT_FALSE(At<QWidget>(IDC_COPYMAN_CHECKOUTAREA)->isVisible());

  // Another item: the form is not carried over to it.
  SelectCopies({"Alpha #1"});
  Click(Button(IDC_COPYMAN_CHECKOUT));
  QTest::keyClicks(At<QComboBox>(IDC_COPYMAN_BORROWER)->lineEdit(), "Dee Fox");
  Select({beta_}, 1);
  EXPECT_FALSE(At<QWidget>(IDC_COPYMAN_CHECKOUTAREA)->isVisible());
  EXPECT_EQ(At<QComboBox>(IDC_COPYMAN_BORROWER)->currentText(), "");
}

TEST_F(CopyManTest, SelectionChangesInARowRunOneLoad) {
  UseLatchedLayer();
  // The three refreshes follow one another without a return to the event loop, so the pane can
  // merge them into one load.
  for (const std::vector<std::int64_t>& ids : {std::vector{alpha_}, std::vector{beta_}, std::vector{alpha_, beta_}}) {
    list_.selection = ids;
    SendMessageW(pane_.get(), UWM_SHEET_REFRESH, 0, 0);
  }
  // Five rows are Alpha's four copies and Beta's one, which only the last of the three selections
  // gives.
  ASSERT_TRUE(WaitUntil([&] { return pane_->Rows().size() == 5u; }));
  // One load asks for a worker twice, so a separate load for each refresh would have made six
  // requests.
  EXPECT_EQ(latched_->LoaderRequests(), 2) << "one load: the borrowers and the copies";
}

TEST_F(CopyManTest, ALoadThatEndsAfterANewerSelectionNeverShows) {
  UseLatchedLayer();
  QStringList shown;
  // Notes each title as its group enters the list, so even rows that are shown briefly and then
  // replaced leave a trace, which a look at the final list would miss. Only top-level insertions
  // count; the titles are read from the group's children.
  QObject::connect(List()->model(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex& parent, int first, int last) {
    if (parent.isValid()) return;
    for (int g = first; g <= last; ++g)
      for (int r = 0; r < List()->topLevelItem(g)->childCount(); ++r) shown << List()->topLevelItem(g)->child(r)->text(0);
  });
  latched_->Hold();
  list_.selection = {alpha_};
  SendMessageW(pane_.get(), UWM_SHEET_REFRESH, 0, 0);
  // Beta may be selected only once Alpha's load is really under way. Otherwise the two refreshes
  // could merge into one load, and no outdated result would exist to be dropped.
  ASSERT_TRUE(WaitUntil([&] { return latched_->IsWaiting(); })) << "the load for Alpha is held";
  list_.selection = {beta_};
  SendMessageW(pane_.get(), UWM_SHEET_REFRESH, 0, 0);
  latched_->LetGo();
  ASSERT_TRUE(WaitUntil([&] { return !shown.isEmpty(); }));
  QTest::qWait(300);  // a late completion would show within the restart period
  // The exact text also shows that Beta was filled in just once.
  EXPECT_EQ(shown.join(u',').toStdString(), "Beta");
  EXPECT_EQ(Groups(), QStringList{"Available: Beta #1"});
}

TEST_F(CopyManTest, TheBorrowersButtonOpensTheContactsManagerAndRereadsTheBorrowers) {
  PanesDialogPool dialogs;
  // The pool is a local object, so it is withdrawn again before the test ends.
  quor::Publish<IKestruneDlgPool>(&dialogs);
  Select({alpha_}, 4);
  SelectCopies({"Alpha #1"});
  Click(Button(IDC_COPYMAN_CHECKOUT));
  // The hook stands in for the user: the click on the button below returns only after this
  // function has filled in the manager and closed it. The previous hooks are put back afterwards,
  // so later tests are not answered by it.
  const plat::ModalHooks previous = plat::SetModalHooks({[&](QDialog* shown) {
    auto* manager = dynamic_cast<CDlgContactMan*>(shown);
    EXPECT_NE(manager, nullptr);
    if (!manager) return -1;
    EXPECT_TRUE(WaitUntil([&] { return manager->Button(IDOK)->isEnabled(); }));
    const int row = manager->Grid().AddRow();
    // Empties the new row's data before the name goes into column 0, so that OK takes the row as a
    // borrower to add.
    VariantClear(&manager->Grid().Grid().m_rows[static_cast<std::size_t>(row)]->rowData);
    plat::VariantHolder name;
    name.vt = VT_BSTR;
    name.bstrVal = SysAllocString(u"Aaron Best");
    manager->Grid().SetItem(row, 0, name);
    QTest::mouseClick(manager->Button(IDOK), Qt::LeftButton);
    return manager->result();
  }, {}, {}, {}, {}});
  Click(pane_->findChild<QPushButton*>(QString::number(IDC_COPYMAN_CONTACTS)));
  plat::SetModalHooks(previous);
  quor::Unpublish<IKestruneDlgPool>();
  auto* borrower = At<QComboBox>(IDC_COPYMAN_BORROWER);
  QStringList names;
  for (int i = 0; i < borrower->count(); ++i) names << borrower->itemText(i);
  // The check-out form was already open before the manager was called, so the new name can only be
  // here because the pane read the borrowers again.
  EXPECT_EQ(names.join(u',').toStdString(), "Aaron Best,Ann Lee,Bob Ray");
}

}  // namespace
}  // namespace kestruneui::panes::test
