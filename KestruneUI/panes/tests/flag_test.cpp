// The status flag dialog and ApplyFlag on a real store: what each choice of
// the controls stores, notes with several items, removing a flag, and a
// read-only library.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest/QTest>

#include <optional>

#include "panes/DlgFlag.h"
#include "panes/LendingStore.h"
#include "controls/MiniHtml.h"
#include "controls/OptionalDateEdit.h"
#include "panes/PickOrTypeCombo.h"
#include "items_support.h"

namespace kestruneui::panes::test {
namespace {

using FlagTest = ItemsTest;
INSTANTIATE_TEST_SUITE_P(Stores, FlagTest, ::testing::Values(Store::SQLite), StoreName);

// Stored dates are compared as text, so the expected strings in the tests are worked out from this
// day.
const QDate kMarch1(2027, 3, 1);

// The flag fields of an item as one text: status, custom, target, begin, end.
std::string Flag(IKestruneRecord* item) {
  // The text begins with -1 both for a custom status and for an item with no flag; the custom part
  // after the first bar tells them apart.
  int status = -1;
  double begin = 0, end = 0;
  std::u16string custom, target;
  item->GetInt(KFIELD_STATUS, &status);
  ReadDouble(item, KFIELD_STATUSBEGINDATE, begin);
  ReadDouble(item, KFIELD_STATUSENDDATE, end);
  ReadString(item, KFIELD_CUSTOMSTATUS, custom);
  ReadString(item, KFIELD_STATUSTARGET, target);
  // A date of zero means no date and prints as "-", so "-1|Away||-|-" is a custom status with
  // neither a begin nor an end.
  const auto date = [](double d) { return d == 0 ? std::string("-") : FromOleDate(d).toString(Qt::ISODate).toStdString(); };
  return std::to_string(status) + "|" + QString::fromStdU16String(custom).toStdString() + "|" +
         QString::fromStdU16String(target).toStdString() + "|" + date(begin) + "|" + date(end);
}

std::u16string Notes(IKestruneRecord* item) {
  std::u16string notes;
  ReadString(item, KFIELD_NOTES, notes);
  return notes;
}

// Controls carry their numeric id as object name. The result is null when no child has both that
// name and type T, and callers use it unchecked, so T must match the real control class or one of
// its bases.
template <class T>
T* At(QDialog& dialog, int id) {
  return dialog.findChild<T*>(QString::number(id));
}

// All cases run on one item in sequence, so each also proves that leftovers are overwritten: "Ann"
// from the first case must be gone after the second, and "Lent" from the third after the fourth.
TEST_P(FlagTest, WhatTheControlsStore) {
  // Units 0, 1 and 2 count days, weeks and months from the begin date: 3 days from 1 March end on
  // 4 March, 5 weeks (35 days) on 5 April, and 1 month on 1 April. A typed "Lent*" is stored
  // without its star.
  struct Case {
    int status;             // a listed status, or -1 to type `typed`
    const char* typed;
    const char* target;
    std::optional<QDate> begin;
    bool byPeriod;
    std::optional<QDate> end;  // by date
    int unit, n;               // by period
    std::string stored;
  } cases[] = {
      {5, "", "Ann", kMarch1, false, QDate(2027, 3, 10), 0, 0, "5||Ann|-|-"},  // statuses 4-7 take no dates
      {2, "", "", kMarch1, false, std::nullopt, 0, 0, "2|||-|-"},              // one date: none stored
      {-1, "Lent*", "", kMarch1, false, QDate(2027, 3, 2), 0, 0, "-1|Lent||2027-03-01|2027-03-02"},
      {0, "", "Bob", kMarch1, true, std::nullopt, 1, 5, "0||Bob|2027-03-01|2027-04-05"},
      {0, "", "", kMarch1, true, std::nullopt, 2, 1, "0|||2027-03-01|2027-04-01"},
      {1, "", "", kMarch1, true, std::nullopt, 0, 3, "1|||2027-03-01|2027-03-04"},
      {-1, "Away", "", std::nullopt, true, std::nullopt, 2, 1, "-1|Away||-|-"},  // months without a begin: no end
  };
  const std::int64_t item = InsertItem(u"Alpha");
  Select({item});
  for (const Case& c : cases) {
    // A new dialog for each case starts from what the store holds, not from controls left over
    // from the case before.
    CDlgFlag dialog(nullptr);
    dialog.OnInitDialog();
    Show(dialog);
    // The target first, under a status that takes one: statuses 4 to 7
    // disable it and keep what was typed.
    auto* status = At<CPickOrTypeCombo>(dialog, IDC_FLAG_STATUS);
    status->setCurrentIndex(0);
    // Setting the index from code does not emit activated, which Qt reserves for a choice by the
    // user, so the test emits it to make the dialog react.
    emit status->activated(0);
    Type(At<QComboBox>(dialog, IDC_FLAG_TARGET)->lineEdit(), QString::fromLatin1(c.target));
    if (c.status >= 0) {
      status->setCurrentIndex(c.status);
      emit status->activated(c.status);
    } else {
      Type(status->lineEdit(), QString::fromLatin1(c.typed));
    }
    auto* begin = At<OptionalDateEdit>(dialog, IDC_FLAG_BEGIN);
    if (c.begin) begin->SetValue(QDateTime(*c.begin, QTime(0, 0)));
    else begin->SetNone();
    auto* end = At<OptionalDateEdit>(dialog, IDC_FLAG_END);
    if (c.end) end->SetValue(QDateTime(*c.end, QTime(0, 0)));
    else end->SetNone();
    // The radio button decides which end counts; the date and the period are both filled in either
    // way.
    At<QRadioButton>(dialog, c.byPeriod ? IDC_FLAG_ENDBYPERIOD : IDC_FLAG_ENDBYDATE)->setChecked(true);
    At<QComboBox>(dialog, IDC_FLAG_UNIT)->setCurrentIndex(c.unit);
    At<QSpinBox>(dialog, IDC_FLAG_COUNT)->setValue(c.n);
    // Read before OK is pressed, because the dialog appends to these notes and only the growth is
    // checked, not the wording of the line.
    const std::u16string notesBefore = Notes(Load(item).get());
    Click(dialog.Button(IDOK));
    EXPECT_EQ(dialog.result(), IDOK) << c.stored;
    // Loaded again from the store, so the check covers what was written and not what the dialog
    // still shows.
    auto stored = Load(item);
    EXPECT_EQ(Flag(stored.get()), c.stored);
    // A dated change line was added.
    EXPECT_GT(Notes(stored.get()).size(), notesBefore.size()) << c.stored;
  }
  // The dialog opens on what is stored: the custom status "Away" is listed.
  CDlgFlag dialog(nullptr);
  dialog.OnInitDialog();
  // The list marks a custom status with a star for display, while ReadValues returns the bare name
  // that goes into the store.
  EXPECT_EQ(At<QComboBox>(dialog, IDC_FLAG_STATUS)->currentText(), QStringLiteral("Away*"));
  EXPECT_EQ(dialog.ReadValues().custom, QStringLiteral("Away"));
  // The preview is markup: a typed "&" shows as itself.
  Type(At<QComboBox>(dialog, IDC_FLAG_STATUS)->lineEdit(), QStringLiteral("R&D"));
  EXPECT_TRUE(At<CMiniHtmlCtrl>(dialog, IDC_FLAG_PREVIEW)->WindowText().contains(QStringLiteral("R&amp;D")));
}

TEST_P(FlagTest, NotesOfSeveralItemsAreWrittenOnlyWhenEdited) {
  const std::int64_t alpha = InsertItem(u"Alpha");
  const std::int64_t beta = InsertItem(u"Beta");
  // The two items get different notes so that a write of one item's notes into the other would
  // show.
  for (auto [id, notes] : {std::pair{alpha, u"Alpha's notes"}, std::pair{beta, u"Beta's notes"}}) {
    auto item = Load(id);
    item->SetString(KFIELD_NOTES, notes);
    IKestruneRecord* records[] = {item.get()};
    ASSERT_EQ(worker_->ModifyRecords(records, 1), S_OK);
  }
  Select({alpha, beta});
  {
    CDlgFlag dialog(nullptr);
    dialog.OnInitDialog();
    // With several items selected, the box shows the notes of the first one. This text must not
    // reach Beta unless the user edits it.
    EXPECT_EQ(At<QPlainTextEdit>(dialog, IDC_FLAG_NOTES)->toPlainText(), QStringLiteral("Alpha's notes"));
    At<QComboBox>(dialog, IDC_FLAG_STATUS)->setCurrentIndex(4);
    emit At<QComboBox>(dialog, IDC_FLAG_STATUS)->activated(4);
    dialog.Button(IDOK)->click();
  }
  // Searching backwards from position 0 can match only at the start, so this is a "starts with"
  // check. The line break in the pattern shows that the change line begins on a line of its own.
  EXPECT_EQ(Notes(Load(alpha).get()).rfind(u"Alpha's notes\r\n", 0), 0u);
  EXPECT_EQ(Notes(Load(beta).get()).rfind(u"Beta's notes\r\n", 0), 0u);
  {
    CDlgFlag dialog(nullptr);
    dialog.OnInitDialog();
    // Editing the box makes its text the notes of both items, replacing their different notes; the
    // change line still follows it.
    At<QPlainTextEdit>(dialog, IDC_FLAG_NOTES)->setPlainText(QStringLiteral("Shared"));
    dialog.Button(IDOK)->click();
  }
  for (std::int64_t id : {alpha, beta}) {
    EXPECT_EQ(Notes(Load(id).get()).rfind(u"Shared\r\n", 0), 0u);
    // The second dialog did not touch the status, so the 4 stored by the first one must survive
    // its OK.
    EXPECT_EQ(Flag(Load(id).get()), "4|||-|-");
  }
}

TEST_P(FlagTest, ApplyFlagRemovesEveryFlagFieldAndReadOnlyWritesNothing) {
  const std::int64_t alpha = InsertItem(u"Alpha");
  {
    // The fields are written directly to the record, which gives the removal below something to
    // clear in each of them.
    auto item = Load(alpha);
    item->SetString(KFIELD_CUSTOMSTATUS, u"Away");
    item->SetString(KFIELD_STATUSTARGET, u"Ann");
    item->SetDouble(KFIELD_STATUSBEGINDATE, ToOleDate(kMarch1));
    item->SetDouble(KFIELD_STATUSENDDATE, ToOleDate(kMarch1.addDays(3)));
    IKestruneRecord* records[] = {item.get()};
    ASSERT_EQ(worker_->ModifyRecords(records, 1), S_OK);
  }
  Select({alpha});
  // Switched on only after the item has been prepared; the same item then serves the refused and
  // the accepted call.
  Int(InfoIntOption::ReadOnly) = 1;
  {
    CDlgFlag dialog(nullptr);
    // ApplyFlag works on the selected items without the dialog being initialised or shown, and
    // reports by its result whether it wrote.
    EXPECT_FALSE(dialog.ApplyFlag(-1));
    dialog.OnInitDialog();
    EXPECT_FALSE(dialog.Button(IDOK)->isEnabled());
  }
  // Everything is as prepared, the end being three days after 1 March.
  EXPECT_EQ(Flag(Load(alpha).get()), "-1|Away|Ann|2027-03-01|2027-03-04");
  Int(InfoIntOption::ReadOnly) = 0;
  CDlgFlag dialog(nullptr);
  EXPECT_TRUE(dialog.ApplyFlag(-1));
  EXPECT_EQ(Flag(Load(alpha).get()), "-1|||-|-");
  // A listed status applied this way sets the status alone: no custom text, target or dates come
  // with it.
  EXPECT_TRUE(dialog.ApplyFlag(6));
  EXPECT_EQ(Flag(Load(alpha).get()), "6|||-|-");
  EXPECT_FALSE(Notes(Load(alpha).get()).empty());  // the change line
}

}  // namespace
}  // namespace kestruneui::panes::test
