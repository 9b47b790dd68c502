/*
 * Edits the status flag and notes of the items selected in the list. LoadSelection takes a
 * snapshot of the selection, and the controls are filled from its first item alone. Control
 * changes lead to UpdateControls, which enables what the chosen status allows and rebuilds the
 * preview. ReadValues translates the controls for both the preview and Save, so the two start from
 * the same values. ApplyFlag sets or clears a flag directly, without filling the controls, and
 * both ways of writing end by notifying the list.
 */
#include "DlgFlag.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "IKestruneCtlPool.h"
#include "ITimeUtil.h"
#include "ItemWrites.h"
#include "KestruneQueryIds.h"
#include "KestruneRecordType.h"
#include "LendingStore.h"
#include "QuorPublished.h"
#include "controls/MiniHtml.h"
#include "controls/OptionalDateEdit.h"
#include "PickOrTypeCombo.h"
#include "platform/bstr.h"

namespace kestruneui::panes {
namespace {

// Built-in statuses occupy the first entries of the status box, so for them the index is the
// stored number, 0 to 7. Entries from 8 on are custom statuses.
constexpr int kStatusCount = 8;

// A date of 0 stands for no date throughout this dialog.
void SetDate(OptionalDateEdit* edit, double date) {
  if (date == 0) edit->SetNone();
  else edit->SetValue(QDateTime(FromOleDate(date), QTime(0, 0)));
}

// The five fields of a flag.
void RemoveFlag(IKestruneRecord* item) {
  item->RemoveString(KFIELD_STATUSTARGET);
  item->RemoveString(KFIELD_CUSTOMSTATUS);
  item->RemoveInt(KFIELD_STATUS);
  item->RemoveDouble(KFIELD_STATUSBEGINDATE);
  item->RemoveDouble(KFIELD_STATUSENDDATE);
}

}  // namespace

CDlgFlag::CDlgFlag(QWidget* parent)
    : CPaneDialog(parent),
      m_helper(quor::CreateObject<IKestruneRecordHelper>(u"KestruneDL", u"IKestruneRecordHelper")),
      m_timeUtil(quor::CreateObject<ITimeUtil>(u"QuorRTU", u"ITimeUtil")),
      m_hints(ResParts(IDS_MESSAGE_NOTESFLAG)) {
  if (m_hints.size() != 3) plat::DebugPrint(u"Warning: IDS_MESSAGE_NOTESFLAG split count is not 3.\n");
  setWindowTitle(tr("Status flag"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  m_status = Name(new CPickOrTypeCombo(this), IDC_FLAG_STATUS);
  m_targetLabel = Name(new QLabel(this), IDC_FLAG_TARGETLABEL);
  m_target = Name(new CPickOrTypeCombo(this), IDC_FLAG_TARGET);
  m_begin = Name(new OptionalDateEdit(OptionalDateEdit::Kind::Date, this), IDC_FLAG_BEGIN);
  m_endByDate = Name(new QRadioButton(tr("Ends on"), this), IDC_FLAG_ENDBYDATE);
  m_end = Name(new OptionalDateEdit(OptionalDateEdit::Kind::Date, this), IDC_FLAG_END);
  m_endByPeriod = Name(new QRadioButton(tr("Ends after"), this), IDC_FLAG_ENDBYPERIOD);
  auto* endGroup = new QButtonGroup(this);
  endGroup->addButton(m_endByDate);
  endGroup->addButton(m_endByPeriod);
  m_count = Name(new QSpinBox(this), IDC_FLAG_COUNT);
  m_unit = Name(new QComboBox(this), IDC_FLAG_UNIT);
  m_notes = Name(new QPlainTextEdit(this), IDC_FLAG_NOTES);
  grid->addWidget(new QLabel(tr("Status:"), this), 0, 0);
  grid->addWidget(m_status, 0, 1, 1, 3);
  grid->addWidget(m_targetLabel, 1, 0);
  grid->addWidget(m_target, 1, 1, 1, 3);
  grid->addWidget(new QLabel(tr("Begins on:"), this), 2, 0);
  grid->addWidget(m_begin, 2, 1, 1, 3);
  grid->addWidget(m_endByDate, 3, 0);
  grid->addWidget(m_end, 3, 1, 1, 3);
  grid->addWidget(m_endByPeriod, 4, 0);
  grid->addWidget(m_count, 4, 1);
  grid->addWidget(m_unit, 4, 2, 1, 2);
  grid->addWidget(new QLabel(tr("Notes:"), this), 5, 0, Qt::AlignTop);
  grid->addWidget(m_notes, 5, 1, 1, 3);
  layout->addLayout(grid);
  m_preview = MakeCaption(IDC_FLAG_PREVIEW, QString());
  m_preview->setMinimumHeight(3 * MessageTextHeight());
  layout->addWidget(m_preview);
  AddOkCancel(layout);

  const auto update = [this] { UpdateControls(); };
  connect(m_status, &QComboBox::currentIndexChanged, this, update);
  connect(m_status, &QComboBox::editTextChanged, this, update);
  connect(m_target, &QComboBox::currentIndexChanged, this, update);
  connect(m_target, &QComboBox::editTextChanged, this, update);
  // One connection serves both radio buttons: they exclude each other, so choosing either toggles
  // this one.
  connect(m_endByDate, &QRadioButton::toggled, this, update);
  connect(m_count, &QSpinBox::valueChanged, this, update);
  connect(m_unit, &QComboBox::currentIndexChanged, this, update);
  m_begin->onChanged = update;
  m_end->onChanged = update;
  // Save writes notes only when this is set, so text put in by the program must not leave it set;
  // OnInitDialog sees to that.
  connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_notesEdited = true; });
  for (QWidget* hinted : std::initializer_list<QWidget*>{m_notes, m_status, m_count, m_unit, m_endByDate,
                                                         m_endByPeriod, m_target})
    hinted->installEventFilter(this);
}

void CDlgFlag::LoadSelection() { m_selection = ListSelection(); }

void CDlgFlag::OnInitDialog() {
  m_preview->SetWindowText(ResPart(m_hints, 0));
  const QStringList units = ResParts(IDS_DEFAULTDAYWEEKMONTH);
  if (units.size() != 3) plat::DebugPrint(u"Warning: IDS_DEFAULTDAYWEEKMONTH split count is not 3.\n");
  m_count->setRange(0, 66535);
  m_count->setValue(5);
  m_unit->addItems(units);
  m_unit->setCurrentIndex(0);
  const QStringList names = ResParts(IDS_STATUS_NAMES);
  // The last two names are left out: ten names give the entries 0 to 7. The number of entries has
  // to match kStatusCount, because the custom statuses are appended right after them.
  for (int i = 0; i + 2 < names.size(); ++i) m_status->addItem(names[i]);
  IKestruneDataLayer* layer = quor::Find<IKestruneDataLayer>();
  {
    WorkerLease worker(layer);
    RecordSetLease set(worker.get(), QUERY_CUSTOMSTATUSES, nullptr, nullptr);
    // The asterisk marks a custom status in the box. The lookup of the item's own status adds it
    // as well, and ReadValues takes it off again.
    for (int row = 0; row < set.Count(); ++row) m_status->addItem(ReadText(set.At(row), KFIELD_CUSTOMSTATUS) + u'*');
  }
  {
    WorkerLease worker(layer);
    RecordSetLease set(worker.get(), QUERY_STATUSTARGET_COUNTS, nullptr, nullptr);
    for (int row = 0; row < set.Count(); ++row) m_target->addItem(ReadText(set.At(row), KFIELD_STATUSTARGET));
  }
  m_endByDate->setChecked(true);
  LoadSelection();
  // A QComboBox selects its first entry when it is filled from empty. Without this reset, an item
  // without a flag would open with the first status chosen.
  m_status->Pick(-1);
  m_status->clearEditText();
  m_target->Pick(-1);
  m_target->clearEditText();
  double begin = 0, end = 0;
  if (!m_selection.empty()) {
    WorkerLease worker(layer);
    auto item = NewRecord(RECORD_TYPE_ITEM);
    if (worker && item && LoadItemWhere(worker.get(), QUERY_ITEMS_ATTINFO_WHERE, m_selection.front(), item.get())) {
      // -1 means no built-in status. In that case the custom text is looked up in the list
      // instead.
      int status = -1;
      item->GetInt(KFIELD_STATUS, &status);
      const QString custom = ReadText(item.get(), KFIELD_CUSTOMSTATUS);
      const QString target = ReadText(item.get(), KFIELD_STATUSTARGET);
      ReadDouble(item.get(), KFIELD_STATUSBEGINDATE, begin);
      ReadDouble(item.get(), KFIELD_STATUSENDDATE, end);
      if (status >= 0) m_status->Pick(status < m_status->count() ? status : -1);
      else if (!custom.isEmpty()) m_status->Pick(m_status->findText(custom + u'*'));
      if (!target.isEmpty()) m_target->Pick(m_target->findText(target));
      // Holds back textChanged while the stored notes are filled in, so loading does not count as
      // an edit by the user.
      const QSignalBlocker blocker(m_notes);
      m_notes->setPlainText(ReadText(item.get(), KFIELD_NOTES));
    }
  }
  SetDate(m_begin, begin);
  SetDate(m_end, end);
  // From here on only changes made in the open dialog count as edited notes.
  m_notesEdited = false;
  UpdateControls();
}

// An entry below 8 yields a status number. A later entry yields its text, and typed text that is
// not a picked entry is taken as a custom status as well.
CDlgFlag::Values CDlgFlag::ReadValues() const {
  Values values;
  const int picked = m_status->IsPicked() ? m_status->currentIndex() : -1;
  if (picked >= 0 && picked < kStatusCount) values.status = picked;
  else values.custom = picked >= kStatusCount ? m_status->itemText(picked) : m_status->currentText();
  // Removes every asterisk, so one typed by the user is dropped along with the list's mark.
  values.custom.remove(u'*');
  values.target = m_target->currentText();
  values.begin = PickerDate(m_begin);
  if (m_endByDate->isChecked()) {
    values.end = PickerDate(m_end);
  } else {
    const int n = m_count->value();
    // Dates count in days, so a begin of 45000 with 2 weeks ends at 45014. Without a begin date,
    // days and weeks give 0 instead of counting from day zero. Months differ in length and go
    // through AddMonths.
    switch (m_unit->currentIndex()) {
      case 0: values.end = values.begin == 0 ? 0 : values.begin + n; break;
      case 1: values.end = values.begin == 0 ? 0 : values.begin + 7.0 * n; break;
      case 2: values.end = AddMonths(m_timeUtil.get(), values.begin, n); break;
      default: break;
    }
  }
  return values;
}

// Returns an empty string when there is no helper or it gives no text. Callers then keep what the
// preview shows or fall back to a hint.
QString CDlgFlag::StatusText(const Values& values) const {
  if (!m_helper) return {};
  const std::u16string custom = values.custom.toStdU16String();
  const std::u16string target = values.target.toStdU16String();
  BSTR text = nullptr;
  if (FAILED(m_helper->FormatStatusText(values.status, custom.c_str(), target.c_str(), values.begin, values.end, 1,
                                        &text)) ||
      !text)
    return {};
  // fromUtf16 copies the characters, so the BSTR can be freed straight away.
  QString result = QString::fromUtf16(text);
  SysFreeString(text);
  // The label's markup: a literal "&" must not start an entity.
  return FormatResString(IDS_FLAGPREVIEW, result.replace(u'&', QStringLiteral("&amp;")).toStdU16String());
}

void CDlgFlag::UpdateControls() {
  const int picked = m_status->IsPicked() ? m_status->currentIndex() : -1;
  const bool custom = picked >= kStatusCount || (picked < 0 && !m_status->currentText().isEmpty());
  const QStringList labels = ResParts(IDS_FLAGTARGETLABELS);
  static_cast<QLabel*>(m_targetLabel)->setText(picked >= 0 && picked < kStatusCount ? ResPart(labels, 0)
                                               : custom                              ? ResPart(labels, 1)
                                                                                      : QString());
  // Statuses 0 to 3 and custom ones have a target and a period; for the others these controls are
  // disabled. Save uses the same limit of 3 for the dates.
  const bool dated = (picked >= 0 && picked <= 3) || custom;
  m_begin->setEnabled(dated);
  // Only the controls of the chosen way of ending are enabled: the date, or the count and unit.
  m_end->setEnabled(dated && m_endByDate->isChecked());
  m_count->setEnabled(dated && m_endByPeriod->isChecked());
  m_unit->setEnabled(dated && m_endByPeriod->isChecked());
  m_target->setEnabled(dated);
  m_endByDate->setEnabled(dated);
  m_endByPeriod->setEnabled(dated);
  if (QPushButton* ok = Button(IDOK)) ok->setEnabled(!LibraryIsReadOnly());
  const QString preview = StatusText(ReadValues());
  // An empty preview leaves the label alone, so a hint already shown there stays.
  if (!preview.isEmpty()) m_preview->SetWindowText(preview);
}

// The preview takes precedence: a hint appears only while the current values give no status text.
void CDlgFlag::ShowHint(int id) {
  const QString preview = StatusText(ReadValues());
  if (!preview.isEmpty()) {
    m_preview->SetWindowText(preview);
    return;
  }
  switch (id) {
    case IDC_FLAG_NOTES: m_preview->SetWindowText(ResPart(m_hints, 2)); break;
    case IDC_FLAG_STATUS: m_preview->SetWindowText(ResPart(m_hints, 1)); break;
    case IDC_FLAG_COUNT:
    case IDC_FLAG_UNIT:
    case IDC_FLAG_ENDBYDATE:
    case IDC_FLAG_ENDBYPERIOD:
    case IDC_FLAG_TARGET: m_preview->SetWindowText(ResPart(m_hints, 0)); break;
    default: break;
  }
}

bool CDlgFlag::eventFilter(QObject* watched, QEvent* event) {
  // The object name holds the control id as a number. A name that is no number converts to 0. The
  // event is only observed and still goes on to the base class.
  if (event->type() == QEvent::FocusIn) ShowHint(watched->objectName().toInt());
  return CPaneDialog::eventFilter(watched, event);
}

// The message carries a pointer into m_selection and not a copy, so the vector must not change
// during the call.
void CDlgFlag::NotifyList() {
  if (auto* pool = quor::Find<IKestruneCtlPool>())
    pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_ITEMSCHANGED, m_selection.size(),
                             reinterpret_cast<LPARAM>(m_selection.data()));
}

// The controls are read once, before the write, and the same values go to each item. With no
// status picked or typed, the old flag is removed and no new status is set.
bool CDlgFlag::Save() {
  const Values values = ReadValues();
  const std::u16string custom = values.custom.toStdU16String();
  const std::u16string target = values.target.toStdU16String();
  const std::u16string notes = m_notes->toPlainText().toStdU16String();
  const bool writeNotes = m_notesEdited;
  // Dates are stored only as a pair: if either is missing, neither is written.
  const bool bothDates = values.begin != 0 && values.end != 0;
  const bool written = kestrune::ModifyItems(quor::Find<IKestruneDataLayer>(), m_selection, [&](IKestruneRecord* item) {
    RemoveFlag(item);
    // Several items keep their own notes unless the user edited them here.
    if (writeNotes) item->SetString(KFIELD_NOTES, notes.c_str());
    if (values.status >= 0) {
      item->SetInt(KFIELD_STATUS, values.status);
      // A status above 3 is stored without dates even if the disabled date controls still hold
      // some. With status 5 and both dates filled, only the status number is written here.
      if (values.status <= 3 && bothDates) {
        item->SetDouble(KFIELD_STATUSBEGINDATE, values.begin);
        item->SetDouble(KFIELD_STATUSENDDATE, values.end);
      }
    } else if (!custom.empty()) {
      item->SetString(KFIELD_CUSTOMSTATUS, custom.c_str());
      if (bothDates) {
        item->SetDouble(KFIELD_STATUSBEGINDATE, values.begin);
        item->SetDouble(KFIELD_STATUSENDDATE, values.end);
      }
    }
    if (!target.empty()) item->SetString(KFIELD_STATUSTARGET, target.c_str());
    if (m_helper) m_helper->AppendChangeNote(CHANGENOTE_STATUS, item);
  });
  // The list is notified whether or not the write succeeded.
  NotifyList();
  return written;
}

void CDlgFlag::OnCommand(int id) {
  if (id == IDCANCEL) {
    done(IDCANCEL);
    return;
  }
  // Cancel is handled above, so the dialog can still be closed when the library is read-only.
  if (id != IDOK || LibraryIsReadOnly()) return;
  // On failure the dialog stays open with the user's entries.
  if (!Save()) {
    ShowWarning(this, IDS_CHANGENOTSTORED);
    return;
  }
  done(IDOK);
}

// Fetches the selection itself, so OnInitDialog need not have run. Notes are not touched.
bool CDlgFlag::ApplyFlag(int p) {
  if (LibraryIsReadOnly()) return false;
  LoadSelection();
  const bool written = kestrune::ModifyItems(quor::Find<IKestruneDataLayer>(), m_selection, [&](IKestruneRecord* item) {
    RemoveFlag(item);
    // A value outside 0 to 7, such as -1, sets nothing, so the items simply lose their flag.
    if (p >= 0 && p < kStatusCount) item->SetInt(KFIELD_STATUS, p);
    if (m_helper) m_helper->AppendChangeNote(CHANGENOTE_STATUS, item);
  });
  NotifyList();
  // The warning belongs to the parent window, since this dialog need not be on screen here.
  if (!written) ShowWarning(parentWidget(), IDS_CHANGENOTSTORED);
  return written;
}

}  // namespace kestruneui::panes
