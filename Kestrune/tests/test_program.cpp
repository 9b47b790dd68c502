// The main program as the tests run it: the same entry point, with the fake
// frame loaded first (so "KestruneFrm" resolves to it) and message boxes
// recorded in place of shown:
//   KESTRUNE_TEST_BOX_LOG      file that receives each box's title and text
//   KESTRUNE_TEST_BOX_ANSWER   "ok" or "cancel" (cancel)
//   KESTRUNE_TEST_MAIL         the crash mail address (none)
#include <QByteArray>
#include <QFile>
#include <QString>

#include <dlfcn.h>

#include <cstdio>

#include "Host.h"

namespace {

int RecordBox(void*, HWND, const char16_t* text, const char16_t* caption, UINT type) {
  QFile file(QString::fromLocal8Bit(qgetenv("KESTRUNE_TEST_BOX_LOG")));
  if (file.open(QIODevice::Append)) {
    file.write(QString::fromUtf16(caption).toUtf8() + "|" + QByteArray::number(type, 16) + "\n" +
               QString::fromUtf16(text).toUtf8() + "\n--\n");
  }
  return qgetenv("KESTRUNE_TEST_BOX_ANSWER") == "ok" ? IDOK : IDCANCEL;
}

}  // namespace

int main(int argc, char** argv) {
  if (!dlopen(FAKE_FRAME_PATH, RTLD_NOW | RTLD_LOCAL)) {
    std::fprintf(stderr, "cannot load the fake frame: %s\n", dlerror());
    return 99;
  }
  kestrune::HostSettings settings;
  settings.crashMailAddress = QString::fromLocal8Bit(qgetenv("KESTRUNE_TEST_MAIL")).toStdU16String();
  settings.messageBox = RecordBox;
  return kestrune::KestruneMain(argc, argv, settings);
}
