#pragma once
// The settings of the installation: "Installation.ini" beside the program,
// written by the build. [Server] names the library server the connection
// dialog offers first; [Support] the support page. The password is a
// setting, never shown or written to debug output.
#include <QString>

#include <string>

namespace kestruneui::panes {

struct InstallationSettings {
  std::u16string host;  // empty: the per-user server of the run script
  std::u16string port;
  std::u16string user;
  std::u16string password;
  std::u16string database;
  std::u16string supportAddress;
};

// The file beside the program.
QString InstallationFile();
// The settings of the file; a missing file or key gives an empty value,
// except the port (5432), the user and the database ("kestrune").
InstallationSettings ReadInstallationSettings(const QString& file);
// The host the connection dialog offers: the setting, or the socket folder
// of the per-user server, "<runtime folder>/kestrune-pg", when it is empty.
std::u16string DefaultServerHost(const InstallationSettings& settings);

}  // namespace kestruneui::panes
