/*
 * Fills a dialog from the records of one item, then writes the edited copy back as a single
 * record. OnInitDialog reads the copies before the picture, because ReadPicture relies on the set
 * of taken numbers that ReadCopies has filled. The same set decides in UpdateButtons whether OK is
 * enabled, and OnCommand goes by that button before it calls Write. One worker lease covers the
 * reading and a new one the writing, so none is held while the user types.
 */
#include "DlgAddChangeCopy.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "IKestruneTheme.h"
#include "KestruneQueryIds.h"
#include "KestruneRecordType.h"
#include "LendingStore.h"
#include "QuorPublished.h"
#include "controls/MiniHtml.h"
#include "platform/taskmem.h"

namespace kestruneui::panes {
namespace {

// The width asked of the theme. The picture control is only 96 wide, so paintEvent scales the
// image to fit.
constexpr int kPictureWidth = 500;


}  // namespace

void CCopyPicture::SetImage(QImage image) {
  m_image = std::move(image);
  update();
}

void CCopyPicture::paintEvent(QPaintEvent*) {
  // Before SetImage has run the image is empty; leaving here also keeps the division below from
  // dividing by zero.
  if (m_image.width() <= 0) return;
  QPainter painter(this);
  // Keeps the aspect ratio, multiplying in 64 bits so that a large image cannot overflow. A 500 by
  // 700 image in a control 96 wide gets 96 * 700 / 500 = 134 rows.
  const int height = static_cast<int>(static_cast<qint64>(width()) * m_image.height() / m_image.width());
  const QRect target(0, 0, width(), height);
  // Transparent pixels show the button colour; what lies below the bottom
  // edge is cut off by the widget.
  painter.fillRect(target, palette().button());
  painter.drawImage(target, m_image);
}

CDlgAddChangeCopy::CDlgAddChangeCopy(QWidget* parent, Mode mode, const std::int64_t copy[2])
    : CPaneDialog(parent), m_mode(mode), m_itemId(copy[0]), m_copyNumber(copy[1]) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeCaption(IDC_COPY_CAPTION, tr("<b>Copy of the item</b>")));
  auto* columns = new QHBoxLayout;
  m_picture = Name(new CCopyPicture(this), IDC_COPY_PICTURE);
  m_picture->setFixedWidth(96);
  columns->addWidget(m_picture);
  auto* form = new QFormLayout;
  m_title = Name(new QLabel(this), IDC_COPY_TITLE);
  form->addRow(tr("Item:"), m_title);
  m_number = Name(new QSpinBox(this), IDC_COPY_NUMBER);
  // 0 can be typed so that it is refused visibly rather than clamped.
  m_number->setRange(0, 99999);
  // Qt shows this text at the minimum of the range, so the value 0 looks blank. It is a space
  // because an empty text would switch the feature off.
  m_number->setSpecialValueText(QStringLiteral(" "));
  m_number->setValue(0);
  form->addRow(tr("Copy number:"), m_number);
  m_description = Name(new QLineEdit(this), IDC_COPY_DESCRIPTION);
  form->addRow(tr("Description:"), m_description);
  m_notes = Name(new QLineEdit(this), IDC_COPY_NOTES);
  form->addRow(tr("Notes:"), m_notes);
  m_status = Name(new QComboBox(this), IDC_COPY_STATUS);
  form->addRow(tr("Status:"), m_status);
  columns->addLayout(form, 1);
  layout->addLayout(columns);
  AddOkCancel(layout);
  // Connected only after AddOkCancel, because UpdateButtons needs the OK button; the setValue(0)
  // above therefore cannot reach it too early.
  QObject::connect(m_number, &QSpinBox::valueChanged, this, [this] { UpdateButtons(); });
}

void CDlgAddChangeCopy::OnInitDialog() {
  const QStringList captions = ResParts(IDS_COPYDIALOGCAPTIONS);
  setWindowTitle(ResPart(captions, m_mode == MODE_ADD ? 0 : 1));
  // The number tells which copy is being changed, so it can be edited only for a new copy.
  m_number->setEnabled(m_mode == MODE_ADD);
  m_status->addItems(ResParts(IDS_COPYSTATUSENTRIES));
  m_status->setCurrentIndex(0);
  WorkerLease worker(quor::Find<IKestruneDataLayer>());
  // Without a worker the number stays 0, and UpdateButtons then keeps OK disabled.
  if (worker) {
    ReadCopies(worker.get());
    ReadPicture(worker.get());
  }
  // Needed even though the number's signal is connected: a number that stays 0 sends no signal.
  UpdateButtons();
}

void CDlgAddChangeCopy::ReadCopies(IKestruneDataWorker* worker) {
  const std::int64_t ids[] = {m_itemId};
  RecordSetLease copies(worker, QUERY_COPIES, ids);
  // The proposal is one above the highest number in use. Rows numbered 3 and 1 give 4 after the
  // first row and again after the second; the gap at 2 can still be typed. An item without copies
  // never enters the loop and gets its number from ReadPicture.
  std::int64_t highest = 1;
  for (int row = 0; row < copies.Count(); ++row) {
    IKestruneRecord* record = copies.At(row);
    std::u16string title;
    std::int64_t number = 0;
    if (!ReadString(record, KFIELD_TITLE, title) || !ReadInt64(record, KFIELD_COPY_COPYINDEX, number)) continue;
    if (m_mode == MODE_ADD) {
      m_title->setText(QString::fromStdU16String(title));
      highest = std::max(highest, number);
      m_takenNumbers.insert(number);
      m_number->setValue(static_cast<int>(highest + 1));
      continue;
    }
    // Only the other copies count as taken. With its own number in the set, the copy being changed
    // could never be confirmed.
    if (number != m_copyNumber) {
      m_takenNumbers.insert(number);
      continue;
    }
    m_title->setText(QString::fromStdU16String(title));
    m_number->setValue(static_cast<int>(number));
    std::u16string text;
    if (ReadString(record, KFIELD_COPY_DESCRIPTION, text)) m_description->setText(QString::fromStdU16String(text));
    text.clear();
    if (ReadString(record, KFIELD_COPY_NOTES, text)) m_notes->setText(QString::fromStdU16String(text));
    // The result of the next read is not checked, so the text is emptied first. Whatever is not
    // "Reserved" selects entry 0.
    text.clear();
    ReadString(record, KFIELD_COPY_STATUS, text);
    m_status->setCurrentIndex(SameTextNoCase(text, u"Reserved") ? 1 : 0);
  }
}

void CDlgAddChangeCopy::ReadPicture(IKestruneDataWorker* worker) {
  const std::int64_t ids[] = {m_itemId};
  RecordSetLease items(worker, QUERY_ITEM_PICTURES, ids);
  IKestruneRecord* item = items.At(0);
  if (!item) return;
  // An empty set means that ReadCopies found no readable copy and so set no title either. The
  // title then comes from the item, and numbering starts at 1.
  if (m_mode == MODE_ADD && m_takenNumbers.empty()) {
    std::u16string title;
    if (ReadString(item, KFIELD_TITLE, title)) m_title->setText(QString::fromStdU16String(title));
    m_number->setValue(1);
  }
  auto* theme = quor::Find<IKestruneTheme>();
  BYTE* bytes = nullptr;
  int size = 0;
  if (!theme || FAILED(theme->RenderItemPicture(item, ITEMPICTURE_BMP, nullptr, 1, kPictureWidth, 0, &bytes, &size)) ||
      !bytes)
    return;
  QImage image;
  image.loadFromData(bytes, size);
  // The image holds its own decoded pixels, so the buffer can be released whether or not decoding
  // worked.
  CoTaskMemFree(bytes);
  m_picture->SetImage(std::move(image));
}

void CDlgAddChangeCopy::UpdateButtons() {
  // Copies are found by item and number, so a number is refused below 1 and
  // when another copy of the item has it.
  const int number = m_number->value();
  Button(IDOK)->setEnabled(number >= 1 && !m_takenNumbers.contains(number));
}

bool CDlgAddChangeCopy::Write() {
  auto record = NewRecord(RECORD_TYPE_COPYINFO);
  WorkerLease worker(quor::Find<IKestruneDataLayer>());
  if (!record || !worker) return false;
  record->SetInt64(KFIELD_COPY_RECORDID, m_itemId);
  record->SetInt64(KFIELD_COPY_COPYINDEX, m_number->value());
  record->SetString(KFIELD_COPY_DESCRIPTION, m_description->text().toStdU16String().c_str());
  record->SetString(KFIELD_COPY_NOTES, m_notes->text().toStdU16String().c_str());
  // Fixed words are stored rather than the text of the list, which comes from the resources;
  // ReadCopies compares with the same word.
  record->SetString(KFIELD_COPY_STATUS, m_status->currentIndex() == 0 ? u"Available" : u"Reserved");
  IKestruneRecord* records[] = {record.get()};
  // In change mode the number control is disabled, so the record still carries the number of the
  // copy that was opened.
  return SUCCEEDED(m_mode == MODE_CHANGE ? worker->ModifyRecords(records, 1) : worker->InsertRecords(records, 1));
}

void CDlgAddChangeCopy::OnCommand(int id) {
  if (id == IDCANCEL) {
    done(IDCANCEL);
    return;
  }
  // Write does not test the number itself, so the state of the button is what keeps out a 0 or a
  // taken number.
  if (id != IDOK || !Button(IDOK)->isEnabled()) return;
  // A failed write keeps the dialog open with the user's input.
  if (!Write()) {
    ShowWarning(this, IDS_COPYWRITEFAILED);
    return;
  }
  done(IDOK);
}

}  // namespace kestruneui::panes
