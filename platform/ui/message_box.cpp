/*
 * Translates a MessageBoxW call into a QMessageBox and the button pressed back into a Windows
 * answer. The icon and the buttons come from separate bits of the type. The box runs through
 * RunModalDialog, so an installed dialog hook can answer it.
 */
#include "platform/ui/message_box.h"

#include <QMessageBox>

#include "platform/diag.h"
#include "platform/ui/modal.h"

namespace plat {
namespace {

QMessageBox::Icon IconOf(UINT type) {
  // With the Windows values, MB_YESNO | MB_ICONQUESTION is 0x24: this mask leaves 0x20 for the
  // icon, and ButtonsOf picks out the 4.
  switch (type & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// The box's buttons with the answer each gives, the first being the default.
struct ButtonSet {
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton;
};
ButtonSet ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok};
    case MB_YESNOCANCEL: return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes};
    case MB_YESNO: return {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
    case MB_RETRYCANCEL: return {QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry};
    default: return {QMessageBox::Ok, QMessageBox::Ok};
  }
}

// Expects a QMessageBox button value, so a dialog hook must return QMessageBox::Yes, not IDYES;
// Cancel and unknown values become IDCANCEL.
int AnswerOf(int button) {
  switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Retry: return IDRETRY;
    default: return IDCANCEL;
  }
}

}  // namespace

int ShowQtMessageBox(void*, HWND owner, const char16_t* text, const char16_t* caption, UINT type) {
  const ButtonSet set = ButtonsOf(type);
  QMessageBox box(IconOf(type), QString::fromStdU16String(caption ? caption : u""),
                  QString::fromStdU16String(text ? text : u""), set.buttons, owner);
  box.setDefaultButton(set.defaultButton);
  return AnswerOf(plat::RunModalDialog(&box));
}

}  // namespace plat
