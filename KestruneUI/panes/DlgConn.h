#pragma once
// IDD_CONN: the library server and the login. Writes the server connection
// text into LastConnectionString and the login (user, TAB, password; empty
// without a login) into LoginCredentials on OK; opens nothing itself. Port
// and database password may stay empty (a socket with trust or peer
// authentication needs neither); the other fields are needed, and a line
// under the fields names those still empty.
#include "Installation.h"
#include "PaneDialog.h"

namespace kestruneui::panes {

enum : int {
  IDC_CONN_CAPTION = 1041,
  IDC_CONN_HOST = 1042,
  IDC_CONN_PORT = 1043,
  IDC_CONN_DBUSER = 1044,
  IDC_CONN_DBPASSWORD = 1045,
  IDC_CONN_DBNAME = 1046,
  IDC_CONN_MISSING = 1047,  // the line that names the fields OK still needs
  IDC_CONN_WITHLOGIN = 1048,
  IDC_CONN_NOLOGIN = 1049,
  IDC_CONN_LOGINUSER = 1050,
  IDC_CONN_LOGINPASSWORD = 1051,
};

// The characters the name fields take; the host also takes "/" for a socket
// folder. The password fields take every printable character, as where
// passwords are set: the connection is opened from keywords and values, so
// nothing needs quoting.
inline constexpr char16_t kHostCharacters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890._-/";
inline constexpr char16_t kNameCharacters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890._-";
inline constexpr char16_t kPortCharacters[] = u"1234567890";

class CDlgConn : public CPaneDialog {
public:
  CDlgConn(QWidget* parent, IKestruneInfo* options, InstallationSettings installation);

  void OnInitDialog();
  void UpdateOKButton();

protected:
  void OnCommand(int id) override;

private:
  void OnOK();
  IKestruneInfo* m_options;
  InstallationSettings m_installation;
};

}  // namespace kestruneui::panes
