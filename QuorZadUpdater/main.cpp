// The update installer program.
#include <QApplication>
#include <QMessageBox>

#include "QuorCom.h"
#include "Updater.h"
#include "platform/diag.h"
#include "platform/ui/modal.h"

namespace {

int ShowMessageBox(void*, HWND owner, const char16_t* text, const char16_t* caption, UINT type) {
  const UINT icon = type & 0xF0;
  QMessageBox box(icon == MB_ICONERROR     ? QMessageBox::Critical
                  : icon == MB_ICONWARNING ? QMessageBox::Warning
                                           : QMessageBox::Information,
                  QString::fromUtf16(caption), QString::fromUtf16(text), QMessageBox::Ok, owner);
  plat::RunModalDialog(&box);
  return IDOK;
}

std::optional<quorzad::PublicKey> CompiledKey() {
  // Empty when the build named no key file: then no package is trusted.
  return quorzad::DecodePublicKey(QUORZAD_RELEASE_KEY);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QuorSetMessageBoxHook(&ShowMessageBox, nullptr);
  // The download queue's texts; loaded now, before the program folder changes.
  QuorLoadResource(u"KestruneRes");
  const int code = quorzad::RunUpdater(quorzad::JoinArguments(argc, argv), {CompiledKey(), QUORZAD_ARCHITECTURE});
  QuorSetMessageBoxHook(nullptr, nullptr);
  return code;
}
