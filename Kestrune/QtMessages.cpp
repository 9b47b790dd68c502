#include "QtMessages.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstring>

#include "platform/diag.h"

namespace kestrune {
namespace {

void ToDebugOutput(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  QString line = message;
  if (context.category && std::strcmp(context.category, "default") != 0)
    line = QString::fromLatin1(context.category) + QStringLiteral(": ") + message;
  OutputDebugStringW(reinterpret_cast<const char16_t*>(line.utf16()));
  // A fatal message ends the program: its reason stays on standard error.
  if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

}  // namespace

void RouteQtMessagesToDebugOutput() { qInstallMessageHandler(&ToDebugOutput); }

}  // namespace kestrune
