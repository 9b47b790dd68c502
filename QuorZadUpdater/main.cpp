// The update installer program.
#include <QApplication>

#include "QuorCom.h"
#include "Updater.h"
#include "platform/diag.h"
#include "platform/ui/message_box.h"

namespace {

std::optional<quorzad::PublicKey> CompiledKey() {
  // Empty when the build named no key file: then no package is trusted.
  return quorzad::DecodePublicKey(QUORZAD_RELEASE_KEY);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The same message boxes as the main program's.
  QuorSetMessageBoxHook(&plat::ShowQtMessageBox, nullptr);
  // The download queue's texts; loaded now, before the program folder changes.
  QuorLoadResource(u"KestruneRes");
  const int code = quorzad::RunUpdater(quorzad::JoinArguments(argc, argv), {CompiledKey(), QUORZAD_ARCHITECTURE});
  QuorSetMessageBoxHook(nullptr, nullptr);
  return code;
}
