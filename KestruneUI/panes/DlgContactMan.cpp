/*
 * Lets the user edit borrowers in a grid while nothing reaches the store until OK. A loader thread
 * reads the contacts first; its closing timer message makes OnTimer replace a placeholder row with
 * the real ones. A row's rowData ties it to the store: a 64-bit id for a stored contact, empty for
 * a new one. The grid's callbacks collect edited and removed ids in m_modified and m_deleted, and
 * SaveChanges combines these with the new rows into one transaction. If a check or the save fails,
 * the dialog stays open with the rows and both sets intact.
 */
#include "DlgContactMan.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <vector>

#include "KestruneQueryIds.h"
#include "KestruneRecordType.h"
#include "LendingStore.h"
#include "QuorPublished.h"
#include "controls/MiniHtml.h"
#include "platform/bstr.h"

namespace kestruneui::panes {
namespace {

// Indexed by grid column, in the same order as the captions and as ContactField.
constexpr int kColumnWidths[kContactColumns] = {160, 80, 150, 150, 70, 100, 200, 200};
// Name, serial number, e-mail, messenger, phone and mobile hold at most 512
// characters in the store; address and memo are unlimited.
constexpr int kLimitedColumns = 6;
constexpr int kStoredLength = 512;
constexpr COLORREF kMissingNameColour = RGB(255, 192, 192);

// The length is passed explicitly, so the text needs no terminating null. An empty text becomes an
// empty BSTR, not a missing value, which is why readers of a cell test its length as well as its
// type.
void SetText(CGridCtrl& grid, int row, int column, const QString& text) {
  plat::VariantHolder value;
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocStringLen(TextView(text).data(), static_cast<UINT>(text.size()));
  grid.SetItem(row, column, value);
}

// The copies the contact has out now, one "title, copy #n" line each; empty
// when none (or when the library cannot be asked: the store refuses such a
// delete on OK all the same).
QStringList CopiesOut(std::int64_t contact) {
  QStringList copies;
  WorkerLease worker(quor::Find<IKestruneDataLayer>());
  if (!worker) return copies;
  const std::int64_t ids[] = {contact};
  const RecordSetLease set(worker.get(), QUERY_CONTACT_LOANS, ids);
  for (int row = 0; row < set.Count(); ++row) {
    std::int64_t number = 0;
    ReadInt64(set.At(row), KFIELD_COPY_COPYINDEX, number);
    copies << QStringLiteral("%1, copy #%2").arg(ReadText(set.At(row), KFIELD_TITLE)).arg(number);
  }
  return copies;
}

}  // namespace

CDlgContactMan::CDlgContactMan(QWidget* parent)
    : CPaneDialog(parent), m_captions(ResParts(IDS_CONTACTCOLUMNS)), m_loader(quor::Find<IKestruneDataLayer>()) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeCaption(IDC_CONTACTS_CAPTION,
                                tr("<b>Borrowers</b><br>Changes are saved when you click OK.")));
  auto* frame = Name(new QFrame(this), IDC_CONTACTS_FRAME);
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  m_grid = new CGridCtrl(frame, 0);
  frameLayout->addWidget(m_grid);
  layout->addWidget(frame, 1);
  auto* line = Name(new QFrame(this), IDC_CONTACTS_LINE);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  layout->addWidget(line);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(MakeButton(IDC_CONTACTS_NEW, tr("New")));
  buttons->addWidget(MakeButton(IDC_CONTACTS_DELETE, tr("Delete")));
  Button(IDC_CONTACTS_DELETE)
      ->setToolTip(tr("Deletes the selected borrower when you click OK. A borrower who has copies out cannot be "
                      "deleted until they are returned."));
  layout->addLayout(buttons);
  AddOkCancel(buttons);
  resize(800, 400);
}

// Stop comes first because the loader holds a pointer to this dialog as its target. The grid is a
// child widget and is destroyed later, by the QWidget base, when this class's part is already
// gone; clearing the listener keeps it from calling back into the dead part.
CDlgContactMan::~CDlgContactMan() {
  m_loader.Stop();
  m_grid->Grid().m_listener = nullptr;
}

void CDlgContactMan::OnInitDialog() {
  setWindowTitle(ResPart(m_captions, 0));
  // Target and listener are set before Start, since the loader's message can arrive as soon as the
  // thread runs.
  m_loader.m_target = this;
  CGridCtrl::CGrid& grid = m_grid->Grid();
  grid.m_listener = this;
  // Read-only until the contacts are shown, so nothing typed into the
  // placeholder row is lost.
  grid.m_flags = GRID_HORZLINES | GRID_READONLY;
  for (int column = 0; column < kContactColumns; ++column) {
    // Part 0 of the captions is the window title, so the columns are shifted by one: column 0
    // takes part 1 and column 7 takes part 8.
    const std::u16string caption = ResPart(m_captions, column + 1).toStdU16String();
    CGridCtrl::CColumn* added = m_grid->AddColumn(caption, caption, kColumnWidths[column], 1, VT_BSTR);
    // qobject_cast turns a null or different editor into null, so a column without a line edit
    // gets no length limit.
    auto* edit = qobject_cast<QLineEdit*>(added->cell ? added->cell->Editor() : nullptr);
    if (edit && column < kLimitedColumns) edit->setMaxLength(kStoredLength);
  }
  EnableButtons();
  SetText(*m_grid, AppendRow(), 0, ResString(IDS_CONTACTSLOADING));
  m_loader.Start();
}

// Every WM_TIMER ends here, including those with another id; the other messages go on to the base
// class.
bool CDlgContactMan::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_TIMER) {
    if (wParam == TIMERID_CONTACTS_LOADED) OnTimer();
    result = 0;
    return true;
  }
  return CPaneDialog::ProcessWindowMessage(message, wParam, lParam, result);
}

void CDlgContactMan::OnTimer() {
  // The loader posted this as its last step: once its thread is joined, its
  // rows are ours.
  if (m_loaded) return;
  // Stop has to come before m_rows is read, because until then the loader thread may still be
  // writing to it.
  m_loader.Stop();
  m_loaded = true;
  // Painting is off while the rows are exchanged and is turned on again below, followed by
  // explicit updates of the grid and its viewport.
  SendMessageW(m_grid, WM_SETREDRAW, FALSE, 0);
  // The placeholder carries no contact id, so OnRowDeleting records nothing for it.
  m_grid->DeleteRow(0);  // the placeholder
  for (const ContactRow& contact : m_loader.m_rows) {
    const int row = AppendRow();
    for (int column = 0; column < kContactColumns; ++column) SetText(*m_grid, row, column, contact.texts[column]);
    // AppendRow left this empty. Storing the id as VT_I8 is what makes the row count as a stored
    // contact in RowContact, and so keeps it out of the save until it is edited.
    VARIANT& data = m_grid->Grid().m_rows[static_cast<std::size_t>(row)]->rowData;
    data.vt = VT_I8;
    data.llVal = contact.id;
  }
  m_loader.m_rows.clear();
  m_grid->Grid().m_flags &= ~GRID_READONLY;
  SendMessageW(m_grid, WM_SETREDRAW, TRUE, 0);
  m_grid->update();
  m_grid->Grid().viewport()->update();
  EnableButtons();
}

int CDlgContactMan::AppendRow() {
  const int row = m_grid->AddRow();
  VariantClear(&m_grid->Grid().m_rows[static_cast<std::size_t>(row)]->rowData);  // VT_EMPTY: a new contact
  return row;
}

// Delete also needs a current row. The casts give the ids from different enums one common type for
// the list. Disabling Cancel affects only the button: OnCommand does not test its state.
void CDlgContactMan::EnableButtons() {
  Button(IDC_CONTACTS_DELETE)->setEnabled(m_loaded && m_currentRow >= 0);
  for (int id : {static_cast<int>(IDC_CONTACTS_NEW), static_cast<int>(IDOK), static_cast<int>(IDCANCEL)})
    Button(id)->setEnabled(m_loaded);
}

std::int64_t CDlgContactMan::RowContact(int row) const {
  plat::VariantHolder data;
  m_grid->GetRowData(&data, row);
  return data.vt == VT_I8 ? data.llVal : -1;
}

// SaveChanges and the name check on OK must agree on which rows are written. An untouched stored
// contact is in neither, so its row is neither checked nor sent.
bool CDlgContactMan::IsWritten(int row) const {
  const std::int64_t id = RowContact(row);
  return id < 0 || m_modified.contains(id);
}

// SysStringLen returns 0 for a null BSTR, so a null string and an empty one both count as no name.
// Blanks do count as a name.
bool CDlgContactMan::HasName(int row) const {
  plat::VariantHolder name;
  m_grid->GetItem(&name, row, 0);
  return name.vt == VT_BSTR && SysStringLen(name.bstrVal) > 0;
}

void CDlgContactMan::OnRowChanged(UINT, int row) {
  m_currentRow = row;
  EnableButtons();
}

void CDlgContactMan::OnEditStarted(UINT, int row) {
  // A stored contact counts as modified once its row was opened for editing.
  if (const std::int64_t id = RowContact(row); id >= 0) m_modified.insert(id);
}

// Returning false refuses the deletion. For a stored contact the id moves from m_modified to
// m_deleted, so it is never sent both as a change and as a removal. A new row has no id and leaves
// nothing to remember.
bool CDlgContactMan::OnRowDeleting(UINT, int row) {
  if (const std::int64_t id = RowContact(row); id >= 0) {
    // Deleting a borrower would drop the loans of the copies still out.
    if (const QStringList copies = CopiesOut(id); !copies.isEmpty()) {
      plat::VariantHolder name;
      m_grid->GetItem(&name, row, 0);
      const QString who = name.vt == VT_BSTR ? QString::fromUtf16(name.bstrVal, SysStringLen(name.bstrVal)) : QString();
      ShowWarningText(this, FormatResString(IDS_CONTACTHASLOANS, who.toStdU16String().c_str(),
                                            copies.join(QStringLiteral("\r\n")).toStdU16String().c_str()));
      return false;
    }
    m_modified.erase(id);
    m_deleted.insert(id);
  }
  return true;
}

// Colours column 0 only, and only after OK has refused a row once. The state is worked out afresh
// at each call, so the mark disappears when a name is entered, although m_markNameless stays set.
COLORREF CDlgContactMan::GetCellBackColor(UINT, int row, const char16_t* column) {
  if (!m_markNameless || m_grid->Grid().m_columns.empty() || m_grid->Grid().m_columns[0]->name != column)
    return GRID_NOCOLOR;
  return IsWritten(row) && !HasName(row) ? kMissingNameColour : GRID_NOCOLOR;
}

void CDlgContactMan::OnCommand(int id) {
  switch (id) {
    case IDC_CONTACTS_NEW: {
      if (!Button(id)->isEnabled()) return;
      const int row = AppendRow();
      // The new row starts with the name column's caption as its name and is opened for editing at
      // once.
      SetText(*m_grid, row, 0, ResPart(m_captions, 1));
      m_grid->Grid().SelectRow(row);
      m_grid->Grid().BeginEdit(row, 0);
      return;
    }
    case IDC_CONTACTS_DELETE:
      if (Button(id)->isEnabled() && m_currentRow >= 0) m_grid->DeleteRow(m_currentRow);
      return;
    case IDOK: {
      if (!Button(IDOK)->isEnabled()) return;
      // An open cell editor is ended first, so that the name check and SaveChanges work on the
      // grid's contents.
      m_grid->Grid().EndEdit(false);
      // A contact without a name would never show again: such rows are
      // marked and the dialog stays open.
      const int rows = static_cast<int>(m_grid->Grid().m_rows.size());
      for (int row = 0; row < rows; ++row) {
        // A stored contact without a name does not block OK unless its row was opened for editing.
        if (!IsWritten(row) || HasName(row)) continue;
        m_markNameless = true;
        m_grid->Grid().SelectRow(row);
        m_grid->Grid().viewport()->update();
        ShowWarning(this, IDS_CONTACTNAMEMISSING);
        return;
      }
      // A failed write stores nothing and keeps the user's rows.
      if (!SaveChanges()) {
        ShowWarning(this, IDS_CONTACTSAVEFAILED);
        return;
      }
      done(0);
      return;
    }
    case IDCANCEL:
      // Escape and the close box end the dialog also while it loads.
      done(0);
      return;
    default:
      return;
  }
}

// An empty cell removes the field instead of being skipped. For a stored contact the record begins
// as a copy of the stored one, so skipping would bring back the text the user has just cleared.
void CDlgContactMan::RowToRecord(int row, IKestruneRecord* record) const {
  for (int column = 0; column < kContactColumns; ++column) {
    plat::VariantHolder value;
    m_grid->GetItem(&value, row, column);
    if (value.vt == VT_BSTR && SysStringLen(value.bstrVal) > 0) record->SetString(ContactField(column), value.bstrVal);
    else record->RemoveString(ContactField(column));
  }
}

// Works in three steps: look for changes, build all records, then write them inside one
// transaction. Returning true also covers the case of nothing to write, and no worker is requested
// then.
bool CDlgContactMan::SaveChanges() {
  const int rows = static_cast<int>(m_grid->Grid().m_rows.size());
  bool anyChange = !m_deleted.empty();
  for (int row = 0; row < rows && !anyChange; ++row) anyChange = IsWritten(row);
  if (!anyChange) return true;
  WorkerLease worker(quor::Find<IKestruneDataLayer>());
  if (!worker) return false;
  std::vector<quor::RootPtr<IKestruneRecord>> changed;
  std::vector<quor::RootPtr<IKestruneRecord>> added;
  for (int row = 0; row < rows; ++row) {
    const std::int64_t id = RowContact(row);
    if (id >= 0 && !m_modified.contains(id)) continue;
    auto record = NewRecord(RECORD_TYPE_CONTACT);
    if (!record) return false;
    if (id >= 0) {
      // A contact that is gone from the store keeps its stored state: its
      // edits are dropped.
      const std::int64_t ids[] = {id};
      RecordSetLease stored(worker.get(), QUERY_CONTACT, ids);
      if (stored.Count() != 1 || FAILED(record->CopyFrom(stored.At(0), 1))) continue;
      record->SetInt64(KFIELD_CONTACT_ID, id);
    }
    RowToRecord(row, record.get());
    (id >= 0 ? changed : added).push_back(std::move(record));
  }
  // Reached with nothing left when the only edits belonged to contacts that are gone; no
  // transaction is opened then.
  if (changed.empty() && added.empty() && m_deleted.empty()) return true;
  const auto pointers = [](const std::vector<quor::RootPtr<IKestruneRecord>>& records) {
    std::vector<IKestruneRecord*> list;
    for (const auto& record : records) list.push_back(record.get());
    return list;
  };
  // These lists only borrow the records. The vectors changed and added own them and must outlive
  // the calls below.
  std::vector<IKestruneRecord*> changedList = pointers(changed);
  std::vector<IKestruneRecord*> addedList = pointers(added);
  const std::vector<std::int64_t> deleted(m_deleted.begin(), m_deleted.end());  // ascending
  if (FAILED(worker->BeginManagedTransaction())) return false;
  // Edits go first, then inserts, then deletions. The first failure skips the remaining calls, and
  // an empty list counts as success without a call.
  const bool written =
      (changedList.empty() || SUCCEEDED(worker->ModifyRecords(changedList.data(), static_cast<int>(changedList.size())))) &&
      (addedList.empty() || SUCCEEDED(worker->InsertRecords(addedList.data(), static_cast<int>(addedList.size())))) &&
      (deleted.empty() ||
       SUCCEEDED(worker->RemoveRecords(RECORD_TYPE_CONTACT, deleted.data(), static_cast<int>(deleted.size()))));
  // A store that keeps no borrowers answers the insert without giving the
  // new contacts an id: that counts as a failure, not as saved.
  const bool allStored = std::all_of(added.begin(), added.end(), [](const auto& record) {
    std::int64_t id = 0;
    return ReadInt64(record.get(), KFIELD_CONTACT_ID, id) && id > 0;
  });
  if (!written || !allStored) {
    worker->AbortManagedTransaction();
    return false;
  }
  // A failed commit is reported like a failed write, so OnCommand keeps the dialog open.
  return SUCCEEDED(worker->EndManagedTransaction());
}

}  // namespace kestruneui::panes
