#pragma once
// IDD_CHANGEPASSWORD: the logged-in user changes his or her own password.
// IDD_USERADMIN: the administrator adds and removes user accounts.
#include "Accounts.h"
#include "PaneDialog.h"
#include "KestruneRes/ResourceIds.h"

class QListWidget;

namespace kestruneui::panes {

enum : int {
  IDC_ACCOUNT_ADD = 1003,
  IDC_ACCOUNT_DELETE = 1004,
  IDC_ACCOUNT_LIST = 1055,
  IDC_ACCOUNT_CURRENT = 1089,
  IDC_ACCOUNT_PASSWORD = 1090,
  IDC_ACCOUNT_REPEAT = 1091,
  IDC_ACCOUNT_NEWUSER = 1092,
  IDC_ACCOUNT_CAPTION = 1097,
};

// The longest user name and password of the user administration.
constexpr int kAccountTextLimit = 64;

class CDlgChangePassword : public CPaneDialog {
public:
  CDlgChangePassword(QWidget* parent, IKestruneInfo* options);
  void OnInitDialog();
  void UpdateOKButton();

protected:
  void OnCommand(int id) override;

private:
  // Stores the new password's hash; false (after a message) when it was not stored.
  bool StoreNewPassword();
  void RememberNewPassword();
  IKestruneInfo* m_options;
  Login m_login;
};

class CDlgUserAdmin : public CPaneDialog {
public:
  explicit CDlgUserAdmin(QWidget* parent);
  void OnInitDialog();
  void LoadUsers();
  void UpdateButtons();
  const UserList& Users() const { return m_users; }

protected:
  void OnCommand(int id) override;

private:
  // Writes the list and shows what the library holds then; answers whether it was stored.
  bool Store(UserList list);
  QListWidget* m_list = nullptr;
  UserList m_users;
};

// Whether the user administration may open for the current login: only the
// administrator, logged in with write access.
bool MayAdministerUsers(IKestruneInfo* options);

}  // namespace kestruneui::panes
