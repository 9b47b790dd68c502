/*
 * Reads the connection and support settings from an INI file beside the program and picks the
 * server host to offer. ReadInstallationSettings fills the structure that DefaultServerHost then
 * takes.
 */
#include "Installation.h"

#include <QSettings>

#include "platform/folders.h"

namespace kestruneui::panes {

QString InstallationFile() {
  return QString::fromStdString((plat::ProgramFolder() / "Installation.ini").string());
}

InstallationSettings ReadInstallationSettings(const QString& file) {
  const QSettings ini(file, QSettings::IniFormat);
  // The fallback applies only to an absent key: a port that is present but empty stays empty and
  // does not become 5432.
  const auto text = [&](const char* key, const char* fallback) {
    return ini.value(QString::fromLatin1(key), QString::fromLatin1(fallback)).toString().toStdU16String();
  };
  InstallationSettings settings;
  settings.host = text("Server/Host", "");
  settings.port = text("Server/Port", "5432");
  settings.user = text("Server/User", "kestrune");
  settings.password = text("Server/Password", "");
  settings.database = text("Server/Database", "kestrune");
  settings.supportAddress = text("Support/Address", "");
  return settings;
}

std::u16string DefaultServerHost(const InstallationSettings& settings) {
  if (!settings.host.empty()) return settings.host;
  return (plat::RuntimeFolder() / "kestrune-pg").u16string();
}

}  // namespace kestruneui::panes
