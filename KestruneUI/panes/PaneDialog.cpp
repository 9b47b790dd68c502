/*
 * Creates the controls and reads the texts that the pane dialogs share. Texts come from one
 * resource module, looked up on each call. The Make functions build child widgets whose object
 * name is the id in decimal, which is what Item and Button search for later. A button's click, a
 * WM_COMMAND message and a reject all end in OnCommand of the derived dialog. The option helpers
 * copy UTF-16 text between strings and the buffers of the options store.
 */
#include "PaneDialog.h"

#include <QBoxLayout>
#include <QPushButton>

#include <algorithm>

#include "controls/Edits.h"
#include "ISysInfo.h"
#include "controls/MiniHtml.h"
#include "QuorPtr.h"
#include "platform/diag.h"
#include "platform/ui/res_text.h"

namespace kestruneui::panes {

namespace {

HMODULE Resources() {
  HMODULE resources = nullptr;
  QuorGetResource(&resources);
  return resources;
}

}  // namespace

QString ResString(UINT id) { return plat::ResText(Resources(), id); }

QStringList ResParts(UINT id) { return plat::ResParts(Resources(), id); }

void ShowWarning(QWidget* owner, UINT text) { ShowWarningText(owner, ResString(text)); }

void ShowWarningText(QWidget* owner, const QString& text) {
  const std::u16string message = text.toStdU16String();
  MessageBoxW(owner, message.c_str(), u"Kestrune Library", MB_OK | MB_ICONWARNING);
}

void ShowInformation(QWidget* owner, UINT text) {
  const std::u16string message = ResString(text).toStdU16String();
  MessageBoxW(owner, message.c_str(), u"Kestrune Library", MB_OK | MB_ICONINFORMATION);
}

std::u16string ReadTextOption(IKestruneInfo* options, InfoBufferOption id) {
  void* data = nullptr;
  int count = 0;
  // A missing store, a failed call, a null buffer and a count of 0 or less all read as an empty
  // text, so the caller cannot tell them apart.
  if (!options || FAILED(options->GetBuffer(id, &data, &count)) || !data || count <= 0) return {};
  return std::u16string(static_cast<const char16_t*>(data), static_cast<std::size_t>(count));
}

bool WriteTextOption(IKestruneInfo* options, InfoBufferOption id, std::u16string_view text) {
  // The size counts char16_t units without a terminator: "ab" resizes the option to 2.
  if (!options || FAILED(options->ResizeBuffer(id, static_cast<unsigned>(text.size())))) return false;
  // An empty text is complete after the resize; a buffer of size 0 may have no data pointer, which
  // the check below would take for a failure.
  if (text.empty()) return true;
  void* data = nullptr;
  int count = 0;
  // Nothing is copied unless the buffer has exactly the requested length, so the copy cannot run
  // past its end.
  if (FAILED(options->GetBuffer(id, &data, &count)) || !data || count != static_cast<int>(text.size())) return false;
  std::copy(text.begin(), text.end(), static_cast<char16_t*>(data));
  return true;
}

CPaneDialog::CPaneDialog(QWidget* parent) : MessageWindow(parent) {}

QPushButton* CPaneDialog::Button(int id) const { return Item<QPushButton>(id); }

bool CPaneDialog::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  if (message != WM_COMMAND) return false;
  // The low word of wParam is the control id; the notification code in the high word is not looked
  // at.
  OnCommand(LOWORD(wParam));
  result = 0;
  return true;
}

CMiniHtmlCtrl* CPaneDialog::MakeCaption(int id, const QString& markup) { return MakeMiniHtmlLabel(this, id, markup); }

int MessageTextHeight() {
  int textHeight = 0;
  ISysInfo* sysInfo = nullptr;
  if (SUCCEEDED(QuorCreate(u"QuorRTG", u"ISysInfo", &sysInfo)) && sysInfo) {
    sysInfo->GetValue(SYSINFO_TEXTHEIGHT, &textHeight);
    sysInfo->Release();
  }
  // A failed query leaves 0 and a negative height is raised to 0, so the margin computed from it
  // cannot be negative.
  return std::max(textHeight, 0);
}

CMiniHtmlCtrl* MakeMiniHtmlLabel(QWidget* parent, int id, const QString& markup) {
  const int textHeight = MessageTextHeight();
  auto* caption = new CMiniHtmlCtrl(parent);
  caption->setObjectName(QString::number(id));
  // One third goes into each 16-bit half: a text height of 16 gives 5, packed as 0x00050005.
  const DWORD margin = static_cast<DWORD>(textHeight / 3);
  caption->m_margins = margin | (margin << 16);
  caption->m_dirty = true;
  caption->SetWindowText(markup);
  return caption;
}

CEnhancedEdit* CPaneDialog::MakeFilteredEdit(int id, const QString& allowed, bool password) {
  auto* edit = Name(new CEnhancedEdit(this), id);
  edit->m_options |= CEnhancedEdit::OPTION_FILTER;
  edit->m_allowedChars = allowed;
  edit->m_hintText = ResString(IDS_REFUSEDCHARACTER);
  if (password) edit->setEchoMode(QLineEdit::Password);
  return edit;
}

CEnhancedEdit* CPaneDialog::MakePasswordEdit(int id) {
  auto* edit = Name(new CEnhancedEdit(this), id);
  edit->m_options |= CEnhancedEdit::OPTION_FILTER | CEnhancedEdit::OPTION_PRINTABLE;
  edit->m_hintText = ResString(IDS_PASSWORDCHARACTER);
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

QPushButton* CPaneDialog::MakeButton(int id, const QString& text) {
  auto* button = Name(new QPushButton(text, this), id);
  // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press the
  // focused one instead of the default OK.
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
  return button;
}

QBoxLayout* CPaneDialog::AddOkCancel(QBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  QPushButton* ok = MakeButton(IDOK, tr("OK"));
  ok->setDefault(true);
  row->addWidget(ok);
  row->addWidget(MakeButton(IDCANCEL, tr("Cancel")));
  layout->addLayout(row);
  return row;
}

}  // namespace kestruneui::panes
