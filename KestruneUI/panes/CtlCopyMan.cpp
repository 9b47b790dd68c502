/*
 * Shows the copies of the selected items in groups and lends, returns, adds, changes and deletes
 * them. A new selection empties the list and restarts the loader; OnLoaded takes over its rows and
 * FillCopyList builds the tree, whose leaves hold indexes into m_rows, so both must change
 * together. Buttons go through OnCommand, and a successful write reloads the list. UpdateControls
 * derives the enabled buttons from the selection. m_keptCopies and m_refilling carry an open
 * check-out form across a reload of the same items.
 */
#include "CtlCopyMan.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QColor>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <map>

#include "DlgAddChangeCopy.h"
#include "IKestruneDlgPool.h"
#include "IKestruneItemListController.h"
#include "IStringCollation.h"
#include "IStringUtil.h"
#include "ItemWrites.h"
#include "ITimeUtil.h"
#include "KestruneRecordType.h"
#include "LendingStore.h"
#include "QuorPublished.h"
#include "controls/OptionalDateEdit.h"
#include "controls/WrapLayout.h"
#include "PaneDialog.h"
#include "PickOrTypeCombo.h"
#include "platform/diag.h"
#include "platform/bstr.h"
#include "platform/format.h"
#include "platform/oledate.h"
#include "platform/strcmp.h"
#include "platform/taskmem.h"
#include "platform/ui/modal.h"
#include "platform/ui/timers.h"

namespace kestruneui::panes {
namespace {

// Only copy lines carry this value. Group headers lack it, which is how the code reading the tree
// tells the two apart.
constexpr int kRowRole = Qt::UserRole;  // index into the shown rows

// A printf format of the resources filled with texts; empty when it fails.
template <class... Args>
QString FormatText(const QString& format, const Args&... args) {
  std::u16string text;
  if (!plat::Format(text, format.toStdU16String(), args.toStdU16String()...)) return {};
  return QString::fromStdU16String(text);
}

// A date of the tip in the short date form; empty for date 0 or where the
// service gives none.
QString FormatTipDate(IStringUtil* strings, double date) {
  BSTR text = nullptr;
  if (date == 0 || !strings || FAILED(strings->FormatDate(date, &text, 1)) || !text) return {};
  QString result = QString::fromUtf16(text);
  // The text was handed over as a BSTR and is freed once the QString holds its own copy.
  SysFreeString(text);
  return result;
}

// A due date before today has passed; 0 is no due date.
bool IsOverdue(double due) { return due != 0 && due < ToOleDate(QDate::currentDate()); }

}  // namespace

CCtlCopyMan::CCtlCopyMan(QWidget* parent, IKestruneCtlPool* const* pool)
    : CSheetPane(parent, pool, quor::Find<IKestruneDataLayer>()),
      m_strings(quor::CreateObject<IStringUtil>(u"QuorRTU", u"IStringUtil")),
      m_timeUtil(quor::CreateObject<ITimeUtil>(u"QuorRTU", u"ITimeUtil")) {
  auto* layout = new QVBoxLayout(this);
  m_list = NameById(new QTreeWidget(this), IDC_COPYMAN_LIST);
  m_list->setHeaderLabels(ResParts(IDS_COPYCOLUMNS));
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->setRootIsDecorated(false);
  // Groups cannot be folded by the user; FillCopyList opens them after each fill.
  m_list->setItemsExpandable(false);
  // In a narrow pane the title gives way (its tip shows it whole); the copy
  // and its status always show whole.
  m_list->header()->setStretchLastSection(false);
  m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  m_list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  layout->addWidget(m_list, 1);
  connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnItemChanged(); });

  auto* buttons = new CWrapLayout;
  const std::pair<int, QString> commands[] = {{IDC_COPYMAN_CHECKOUT, tr("Check out...")},
                                              {IDC_COPYMAN_RETURN, tr("Return")},
                                              {IDC_COPYMAN_ADD, tr("Add...")},
                                              {IDC_COPYMAN_CHANGE, tr("Change...")},
                                              {IDC_COPYMAN_DELETE, tr("Delete")}};
  for (const auto& [id, text] : commands) {
    // The id serves as the object name too, so UpdateControls and OnCommand can find the button
    // again from the number alone.
    auto* button = NameById(new QPushButton(text, this), id);
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);

  m_checkOutArea = NameById(new QWidget(this), IDC_COPYMAN_CHECKOUTAREA);
  auto* area = new QGridLayout(m_checkOutArea);
  m_checkDate = NameById(new OptionalDateEdit(OptionalDateEdit::Kind::Date, m_checkOutArea), IDC_COPYMAN_CHECKDATE);
  m_dueByDate = NameById(new QRadioButton(tr("Due on"), m_checkOutArea), IDC_COPYMAN_DUEBYDATE);
  m_dueByPeriod = NameById(new QRadioButton(tr("Due after"), m_checkOutArea), IDC_COPYMAN_DUEBYPERIOD);
  auto* group = new QButtonGroup(m_checkOutArea);
  group->addButton(m_dueByDate);
  group->addButton(m_dueByPeriod);
  // The button group makes the two choices exclusive, so switching either way toggles this button
  // and one connection is enough.
  connect(m_dueByDate, &QRadioButton::toggled, this, [this] { UpdateControls(); });
  m_dueDate = NameById(new OptionalDateEdit(OptionalDateEdit::Kind::Date, m_checkOutArea), IDC_COPYMAN_DUEDATE);
  m_period = NameById(new QSpinBox(m_checkOutArea), IDC_COPYMAN_PERIOD);
  // The lower limit of 1 keeps a period from ending on the day of the loan itself.
  m_period->setRange(1, 999);
  m_unit = NameById(new QComboBox(m_checkOutArea), IDC_COPYMAN_UNIT);
  const QStringList units = ResParts(IDS_DEFAULTDAYWEEKMONTH);
  // CheckOut reads the index as 0 for days, 1 for weeks and 2 for months, so the resource must
  // hold three texts in that order. A different count is only logged.
  if (units.size() != 3) plat::DebugPrint(u"Warning: IDS_DEFAULTDAYWEEKMONTH split count is not 3.\n");
  m_unit->addItems(units);
  m_borrower = NameById(new CPickOrTypeCombo(m_checkOutArea), IDC_COPYMAN_BORROWER);
  // The check-out button depends on the name, so each edit has to refresh the controls.
  connect(m_borrower, &QComboBox::editTextChanged, this, [this] { UpdateControls(); });
  auto* contacts = NameById(new QPushButton(tr("Borrowers..."), m_checkOutArea), IDC_COPYMAN_CONTACTS);
  connect(contacts, &QPushButton::clicked, this, [this] { OnCommand(IDC_COPYMAN_CONTACTS); });
  m_notes = NameById(new QLineEdit(m_checkOutArea), IDC_COPYMAN_NOTES);
  m_notes->setMaxLength(512);
  auto* ok = NameById(new QPushButton(tr("Check out"), m_checkOutArea), IDOK);
  connect(ok, &QPushButton::clicked, this, [this] { OnCommand(IDOK); });
  area->addWidget(new QLabel(tr("Checked out on:"), m_checkOutArea), 0, 0);
  area->addWidget(m_checkDate, 0, 1, 1, 3);
  area->addWidget(m_dueByDate, 1, 0);
  area->addWidget(m_dueDate, 1, 1, 1, 3);
  area->addWidget(m_dueByPeriod, 2, 0);
  area->addWidget(m_period, 2, 1);
  area->addWidget(m_unit, 2, 2, 1, 2);
  area->addWidget(new QLabel(tr("Borrower:"), m_checkOutArea), 3, 0);
  area->addWidget(m_borrower, 3, 1, 1, 3);
  area->addWidget(new QLabel(tr("Notes:"), m_checkOutArea), 4, 0);
  area->addWidget(m_notes, 4, 1, 1, 3);
  // The form's buttons in a row of their own, so that a narrow pane does not
  // squeeze them into a column of the fields.
  auto* formButtons = new CWrapLayout(Qt::AlignRight);
  formButtons->addWidget(contacts);
  formButtons->addWidget(ok);
  area->addLayout(formButtons, 5, 0, 1, 4);
  layout->addWidget(m_checkOutArea);
  // Comes last because setting the due choice can fire its toggled handler, and UpdateControls
  // uses nearly every widget built above.
  ResetCheckOutForm();
  UpdateControls();
}

void CCtlCopyMan::ResetCheckOutForm() {
  const QDateTime now = QDateTime::currentDateTime();
  m_checkDate->SetValue(now);
  m_dueByDate->setChecked(true);
  // The proposed due date is two weeks ahead: a form opened on 1 March suggests 15 March.
  m_dueDate->SetValue(now.addDays(14));
  m_period->setValue(5);
  m_unit->setCurrentIndex(0);
  // An editable combo can hold typed text with no entry picked, so both the index and the text are
  // cleared.
  m_borrower->setCurrentIndex(-1);
  m_borrower->clearEditText();
  m_notes->clear();
}

void CCtlCopyMan::OnSelectionChanged() {
  const std::vector<std::int64_t> selection = ListSelection();
  // The same items shown again (the views come back after a reconnect, say):
  // an open check-out form keeps what was typed, for the same copies.
  m_keptCopies.clear();
  if (m_checkOutMode && selection == m_itemIds) {
    // Copies are remembered by item id and copy number, since row indexes change with a reload.
    // This has to precede clearing the list, which holds the selection, and the new value of
    // m_itemIds, which is compared above.
    for (int row : SelectedRows()) m_keptCopies.emplace_back(m_rows[row].itemId, m_rows[row].number);
  }
  // Clearing can emit a selection change; without the flag OnItemChanged would close the form that
  // is to be kept.
  m_refilling = true;
  m_list->clear();
  m_refilling = false;
  // The tree is emptied first, so no line is left pointing at a row that is gone.
  m_rows.clear();
  m_contacts.clear();
  // With other items, or with no copy selected, there is nothing to lend and the form closes along
  // with its borrower.
  if (m_keptCopies.empty()) {
    m_checkOutMode = false;
    m_borrower->Reset();
  }
  m_itemIds = selection;
  // Nothing is selected at this point, so the lending buttons stay disabled until the new rows
  // arrive.
  UpdateControls();
  RestartLoading();
}

// The loader gets its own copy of the ids, so the page may take a new selection while the load
// runs.
void CCtlCopyMan::HandOver(CCopyManDataThread& loader) { loader.m_itemIds = m_itemIds; }

void CCtlCopyMan::OnLoaded() {
  // The vectors are moved out, which is fine because the next run fills them anew.
  m_rows = std::move(m_loader.m_rows);
  m_contacts = std::move(m_loader.m_contacts);
  FillCopyList();
}

void CCtlCopyMan::FillContactCombo() {
  // The borrower field keeps what it holds: a picked borrower is picked
  // again by id (under the name they have now), a typed name stays typed.
  const QString typed = m_borrower->currentText();
  // Text and picked id are both saved before Reset empties the field.
  const QVariant picked = m_borrower->PickedData();
  m_borrower->Reset();
  for (const ContactRow& contact : m_contacts)
    m_borrower->addItem(contact.Name(), QVariant::fromValue<qlonglong>(contact.id));
  // A picked borrower who has since been deleted is not found; the name then stays as plain text.
  const int index = picked.isValid() ? m_borrower->findData(picked) : -1;
  if (index >= 0) {
    m_borrower->Pick(index);
  } else {
    m_borrower->setCurrentIndex(-1);
    m_borrower->setEditText(typed);
  }
}

void CCtlCopyMan::FillCopyList() {
  m_list->clear();
  FillContactCombo();
  const QStringList checkTexts = ResParts(IDS_COPYCHECKTEXTS);
  const QStringList statusTexts = ResParts(IDS_COPYSTATUSTEXTS);
  const QStringList dueTexts = ResParts(IDS_COPYDUETEXTS);
  auto collation = quor::CreateObject<IStringCollation>(u"QuorRTU", u"IStringCollation");
  struct Group {
    QTreeWidgetItem* item;
    QString sortKey;
  };
  std::map<QString, Group> groups;
  std::vector<QTreeWidgetItem*> order;
  for (std::size_t index = 0; index < m_rows.size(); ++index) {
    CopyRow& row = m_rows[index];
    QString header;
    // Status goes first: a copy with any status but "Available" joins the other-status group even
    // when it is lent. An available copy without a "CheckOut" goes under the available heading,
    // and the rest are grouped by borrower.
    if (row.status.compare(u"Available", Qt::CaseInsensitive) != 0) {
      row.state = COPYSTATE_OTHERSTATUS;
      header = ResPart(checkTexts, 2);
    } else if (row.checkOp.compare(u"CheckOut", Qt::CaseInsensitive) != 0) {
      header = ResPart(checkTexts, 1);
    } else {
      // This overwrites the status the loader delivered, so the list must be built once per load:
      // a second pass over the same rows would take lent copies for ones with another status.
      row.status = row.borrower.isEmpty() ? ResPart(statusTexts, 1) : FormatText(ResPart(checkTexts, 0), row.borrower);
      header = row.status;
    }
    // Lent rows are keyed by their header, the others by their status text.
    const QString key = row.state == COPYSTATE_CHECKEDOUT ? header : QString::number(row.state) + u'|' + header;
    // The state in the key keeps equal headings apart: an available copy has a key starting with
    // "3|", one with another status "1|".
    auto found = groups.find(key);
    if (found == groups.end()) {
      auto* item = new QTreeWidgetItem(QStringList{header});
      // Headers are enabled but not selectable, so a selection consists of copies only.
      item->setFlags(Qt::ItemIsEnabled);
      QString sortKey;
      // Only a loan with a known borrower gets a sort key; an empty key later marks the groups
      // that go to the end.
      if (row.state == COPYSTATE_CHECKEDOUT && !row.borrower.isEmpty())
        sortKey = PersonSortKey(collation.get(), row.borrower);
      found = groups.emplace(key, Group{item, sortKey}).first;
      order.push_back(item);
    }
    QString statusColumn = ResPart(statusTexts, 0);
    // Taken from the check operation and not from the state, so a lent copy whose status is not
    // "Available" still shows its loan and due date.
    const bool lent = row.checkOp.compare(u"CheckOut", Qt::CaseInsensitive) == 0;
    const bool overdue = lent && IsOverdue(row.checkDue);
    // "Reserved" wins over lent in the text; the due line below is added in either case if the
    // copy is lent.
    if (row.status.compare(u"Reserved", Qt::CaseInsensitive) == 0) statusColumn = ResPart(statusTexts, 2);
    else if (lent) statusColumn = ResPart(statusTexts, 1);
    // A lent copy shows its due date, and whether that has passed, on a
    // line of its own so that the column stays narrow.
    if (lent && row.checkDue != 0)
      statusColumn += QStringLiteral(",\n") + FormatText(ResPart(dueTexts, overdue ? 1 : 0),
                                                       FormatTipDate(m_strings.get(), row.checkDue));
    // The copy is named by its number and, where it has one, its description.
    QString copy = QStringLiteral("#%1").arg(row.number);
    if (!row.description.isEmpty()) copy += QStringLiteral(" (%1)").arg(row.description);
    auto* item = new QTreeWidgetItem(found->second.item, QStringList{row.title, copy, statusColumn});
    if (overdue) item->setForeground(2, QColor(Qt::red));
    item->setData(0, kRowRole, static_cast<int>(index));
    const QString tip = InfoTip(row);
    for (int column = 0; column < 3; ++column) item->setToolTip(column, tip);
  }
  // Groups with a borrower first, by sort key; the others keep their order.
  std::map<QTreeWidgetItem*, QString> keys;
  // The comparison gets tree items, so the sort keys are looked up by item here.
  for (const auto& [key, group] : groups) keys[group.item] = group.sortKey;
  std::stable_sort(order.begin(), order.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    const QString& ka = keys[a];
    const QString& kb = keys[b];
    // A group with a key goes before one without; two without count as equal and the stable sort
    // leaves them alone. Keys "", "Bo", "" thus become "Bo", "", "".
    if (ka.isEmpty() || kb.isEmpty()) return !ka.isEmpty() && kb.isEmpty();
    return StrCmpIW(TextView(ka), TextView(kb)) < 0;
  });
  // A group's header spans the row; spanning takes effect only in the list.
  for (QTreeWidgetItem* group : order) {
    m_list->addTopLevelItem(group);
    group->setFirstColumnSpanned(true);
  }
  m_list->expandAll();
  // The selection is restored before the controls are updated, otherwise the open form's button
  // would stay disabled.
  SelectKeptCopies();
  UpdateControls();
}

void CCtlCopyMan::SelectKeptCopies() {
  if (m_keptCopies.empty()) return;
  // Selecting by code must not look like the user's choice, which would close the form.
  m_refilling = true;
  for (QTreeWidgetItemIterator it(m_list); *it; ++it) {
    const QVariant row = (*it)->data(0, kRowRole);
    if (!row.isValid()) continue;
    const CopyRow& copy = m_rows[static_cast<std::size_t>(row.toInt())];
    const std::pair<std::int64_t, std::int64_t> key(copy.itemId, copy.number);
    // A remembered copy that no longer exists finds no match and simply stays unselected.
    if (std::find(m_keptCopies.begin(), m_keptCopies.end(), key) != m_keptCopies.end()) (*it)->setSelected(true);
  }
  m_refilling = false;
  // The memory serves one load only, so a later fill does not bring back an old selection.
  m_keptCopies.clear();
}

QString CCtlCopyMan::InfoTip(const CopyRow& row) const {
  QString tip = QStringLiteral("%1 - #%2").arg(row.title).arg(row.number);
  if (!row.description.isEmpty()) tip += QStringLiteral("\r\n<%1>").arg(row.description);
  // A lent copy shows the borrower, both dates and the notes of the loan; any other state shows
  // the notes of the copy itself.
  if (row.state == COPYSTATE_CHECKEDOUT) {
    tip += QStringLiteral("\r\n") + FormatText(ResString(IDS_COPYLOANTIP), row.borrower,
                                                    FormatTipDate(m_strings.get(), row.checkTime),
                                                    FormatTipDate(m_strings.get(), row.checkDue));
    if (!row.checkNotes.isEmpty()) tip += QStringLiteral("\r\n* ") + row.checkNotes;
  } else if (!row.notes.isEmpty()) {
    tip += QStringLiteral("\r\n* ") + row.notes;
  }
  return tip;
}

std::vector<int> CCtlCopyMan::SelectedRows() const {
  std::vector<int> rows;
  for (QTreeWidgetItem* item : m_list->selectedItems()) {
    const QVariant row = item->data(0, kRowRole);
    if (row.isValid()) rows.push_back(row.toInt());
  }
  // Selected items come in no useful order. Sorted, the first entry is the earliest loaded row:
  // picking row 4 and then row 1 gives 1, 4.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void CCtlCopyMan::OnItemChanged() {
  if (m_refilling) return;
  // The form belongs to the copies selected when it was opened, so a different choice closes it.
  m_checkOutMode = false;
  UpdateControls();
}

void CCtlCopyMan::UpdateControls() {
  const bool writable = !LibraryIsReadOnly();
  const std::vector<int> selected = SelectedRows();
  const auto all = [&](CopyState state) {
    // all_of is true for an empty range, so the empty selection is ruled out first; otherwise
    // lending would be enabled with nothing selected.
    return !selected.empty() &&
           std::all_of(selected.begin(), selected.end(), [&](int row) { return m_rows[row].state == state; });
  };
  const auto enable = [&](int id, bool on) {
    if (auto* button = findChild<QPushButton*>(QString::number(id))) button->setEnabled(on);
  };
  // Adding needs exactly one item, changing and deleting exactly one copy. With two available
  // copies of one item selected, adding and checking out are enabled while changing, deleting and
  // returning are not.
  enable(IDC_COPYMAN_ADD, writable && m_itemIds.size() == 1);
  enable(IDC_COPYMAN_CHANGE, writable && selected.size() == 1);
  enable(IDC_COPYMAN_DELETE, writable && selected.size() == 1);
  enable(IDC_COPYMAN_RETURN, writable && all(COPYSTATE_CHECKEDOUT));
  enable(IDC_COPYMAN_CHECKOUT, writable && all(COPYSTATE_AVAILABLE));
  // A nameless borrower would never show again: a name is required. And
  // only copies still available and selected can go out.
  enable(IDOK, writable && all(COPYSTATE_AVAILABLE) && !m_borrower->currentText().trimmed().isEmpty());
  m_dueDate->setEnabled(m_dueByDate->isChecked());
  m_period->setEnabled(m_dueByPeriod->isChecked());
  m_unit->setEnabled(m_dueByPeriod->isChecked());
  m_checkOutArea->setVisible(m_checkOutMode);
}

void CCtlCopyMan::CurrentCopy(std::int64_t copy[2]) const {
  // The pair is item id and copy number, with -1 for unknown. A selected copy 2 of item 7 gives 7,
  // 2; with no selection the first row's item and -1; with no rows the first selected item and -1.
  copy[0] = -1;
  copy[1] = -1;
  const std::vector<int> selected = SelectedRows();
  if (!m_rows.empty()) {
    const int row = selected.empty() ? 0 : selected.front();
    copy[0] = m_rows[row].itemId;
    if (!selected.empty()) copy[1] = m_rows[row].number;
  } else if (!m_itemIds.empty()) {
    copy[0] = m_itemIds.front();
  }
}

void CCtlCopyMan::NotifyList() {
  // The message carries the address of the vector's own data, so m_itemIds must stay unchanged
  // while it is handled. OnCommand therefore notifies before it takes up the selection again.
  if (m_pool && !m_itemIds.empty())
    m_pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_ITEMSCHANGED, m_itemIds.size(),
                               reinterpret_cast<LPARAM>(m_itemIds.data()));
}

bool CCtlCopyMan::CheckOut() {
  WorkerLease worker(m_layer);
  // The new borrower and all loans share one transaction, so a failure halfway leaves neither a
  // stray contact nor part of the loans.
  if (!worker || FAILED(worker->BeginManagedTransaction())) return false;
  const auto fail = [&] {
    worker->AbortManagedTransaction();
    return false;
  };
  const double time = PickerDate(m_checkDate);
  // 0 stands for no due date and remains so if no unit is chosen.
  double due = 0;
  if (m_dueByDate->isChecked()) {
    due = PickerDate(m_dueDate);
  } else {
    const int count = m_period->value();
    switch (m_unit->currentIndex()) {
      // Dates are counted in days, so days and weeks are simple sums: 5 weeks add 35. Months
      // differ in length and go through AddMonths.
      case 0: due = time + count; break;
      case 1: due = time + 7.0 * count; break;
      case 2: due = AddMonths(m_timeUtil.get(), time, count); break;
      default: break;
    }
  }
  const std::u16string name = m_borrower->currentText().toStdU16String();
  std::int64_t contact = -1;
  if (m_borrower->IsPicked()) {
    // A picked entry supplies the id of an existing contact, so lending to it creates no second
    // one of the same name.
    contact = m_borrower->PickedData().toLongLong();
  } else {
    // One new contact for the whole step, however many copies it lends.
    auto record = NewRecord(RECORD_TYPE_CONTACT);
    if (!record) return fail();
    record->SetString(KFIELD_CONTACT_NAME, name.c_str());
    IKestruneRecord* records[] = {record.get()};
    // The id is read back from the inserted record because the loans below refer to it; without a
    // positive id they would point to no contact.
    if (FAILED(worker->InsertRecords(records, 1)) || !ReadInt64(record.get(), KFIELD_CONTACT_ID, contact) ||
        contact <= 0)
      return fail();
  }
  const std::u16string notes = m_notes->text().toStdU16String();
  // Each selected copy gets a loan record of its own, all with the same dates, notes and contact.
  for (int index : SelectedRows()) {
    auto loan = NewRecord(RECORD_TYPE_COPYCHECK);
    if (!loan) return fail();
    loan->SetInt64(KFIELD_CHECK_RECORDID, m_rows[index].itemId);
    loan->SetInt64(KFIELD_CHECK_COPYINDEX, m_rows[index].number);
    loan->SetString(KFIELD_CHECK_CHECKOP, u"CheckOut");
    loan->SetDouble(KFIELD_CHECK_CHECKTIME, time);
    loan->SetDouble(KFIELD_CHECK_CHECKDUE, due);
    // The field is left unset when there are no notes, instead of storing an empty text.
    if (!notes.empty()) loan->SetString(KFIELD_CHECK_NOTES, notes.c_str());
    loan->SetString(KFIELD_CONTACT_NAME, name.c_str());
    loan->SetInt64(KFIELD_CHECK_CONTACTID, contact);
    IKestruneRecord* records[] = {loan.get()};
    if (FAILED(worker->InsertRecords(records, 1))) return fail();
  }
  // The step counts as done only when the commit succeeds; on failure the caller keeps the form
  // open.
  return SUCCEEDED(worker->EndManagedTransaction());
}

bool CCtlCopyMan::Return() {
  WorkerLease worker(m_layer);
  if (!worker || FAILED(worker->BeginManagedTransaction())) return false;
  for (int index : SelectedRows()) {
    auto loan = NewRecord(RECORD_TYPE_COPYCHECK);
    IKestruneRecord* records[] = {loan.get()};
    if (!loan) break;
    // A return is added as a further check record and the loan is not edited. The loader takes any
    // operation other than "CheckOut" as not lent.
    loan->SetInt64(KFIELD_CHECK_RECORDID, m_rows[index].itemId);
    loan->SetInt64(KFIELD_CHECK_COPYINDEX, m_rows[index].number);
    loan->SetString(KFIELD_CHECK_CHECKOP, u"Return");
    loan->SetDouble(KFIELD_CHECK_CHECKTIME, NowOleDate());
    if (FAILED(worker->InsertRecords(records, 1))) {
      worker->AbortManagedTransaction();
      return false;
    }
  }
  return SUCCEEDED(worker->EndManagedTransaction());
}

void CCtlCopyMan::OnCommand(int id) {
  std::int64_t copy[2];
  // Taken before any dialog opens. It holds ids and not row indexes, so a reload in the meantime
  // does not change which copy is meant.
  CurrentCopy(copy);
  switch (id) {
    case IDOK:
    case IDC_COPYMAN_RETURN: {
      // CheckOut and Return do not test the selection themselves; the enabled state of the button
      // is their precondition.
      if (auto* button = findChild<QPushButton*>(QString::number(id)); button && !button->isEnabled()) return;
      // A failed step stores nothing and keeps the user's input.
      if (!(id == IDOK ? CheckOut() : Return())) {
        ShowWarning(this, IDS_COPYLENDFAILED);
        return;
      }
      // Must precede OnSelectionChanged, which would otherwise keep the form open because the
      // items are the same.
      m_checkOutMode = false;  // done: the form closes
      NotifyList();
      OnSelectionChanged();
      return;
    }
    case IDC_COPYMAN_ADD:
    case IDC_COPYMAN_CHANGE: {
      CDlgAddChangeCopy dialog(window(), id == IDC_COPYMAN_ADD ? CDlgAddChangeCopy::MODE_ADD
                                                                : CDlgAddChangeCopy::MODE_CHANGE,
                               copy);
      dialog.OnInitDialog();
      plat::RunModalDialog(&dialog);
      // The dialog's result is not looked at; the list is read again even after a cancel.
      OnSelectionChanged();
      return;
    }
    case IDC_COPYMAN_DELETE: {
      const std::u16string text = ResString(IDS_DELETECOPY).toStdU16String();
      const std::u16string caption = ResString(IDS_DELETECOPYCAPTION).toStdU16String();
      if (MessageBoxW(this, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        WorkerLease worker(m_layer);
        // The 2 is the number of key values in the array: item id and copy number together name
        // the record.
        if (!worker || FAILED(worker->RemoveRecords(RECORD_TYPE_COPYINFO, copy, 2))) ShowWarning(this, IDS_COPYLENDFAILED);
      }
      OnSelectionChanged();
      return;
    }
    case IDC_COPYMAN_CHECKOUT:
      // Each opening starts from the default dates with an empty borrower and no notes.
      ResetCheckOutForm();
      m_checkOutMode = true;
      UpdateControls();
      return;
    case IDC_COPYMAN_CONTACTS: {
      if (auto* dialogs = quor::Find<IKestruneDlgPool>()) {
        int result = 0;
        dialogs->DoModal(this, IDD_CONTACTMAN, 0, &result);
      }
      // Borrowers renamed or deleted: the status tree's contact nodes and
      // the copies lent to them follow; the check-out form stays as it is.
      if (m_pool) m_pool->SendControlMessage(CTLKIND_TREE, IDC_TREE, UWM_TREE_REFRESHCOUNTS, 0, 0);
      // A running loader fills m_contacts itself, so the borrowers are read here only when it is
      // idle. That refreshes the names in an open form at once, before the reload below.
      if (!m_loader.IsBusy()) {
        m_contacts = LoadContacts(m_layer);
        FillContactCombo();
      }
      OnSelectionChanged();
      return;
    }
    default:
      return;
  }
}

}  // namespace kestruneui::panes
