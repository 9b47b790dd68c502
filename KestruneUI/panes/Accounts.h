#pragma once
// The account rows of a shared library, read and written through a data
// worker of the published data layer: the administrator's hash in the
// property row "admin" and the user list in the row "AdminUsers".
#include <string>
#include <string_view>
#include <vector>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneInfo.h"

namespace kestruneui::panes {

inline constexpr char16_t kAdminName[] = u"admin";
inline constexpr char16_t kUserListRow[] = u"AdminUsers";

// Sets the value of the property row `name` by a parameterised statement.
bool WriteProperty(IKestruneDataWorker* worker, const char16_t* name, std::u16string_view value);

struct UserList {
  bool read = false;  // the query ran
  int rows = 0;       // rows named "AdminUsers" found
  std::vector<std::u16string> names;
  std::vector<std::u16string> hashes;
};
// The users of every "AdminUsers" row, the first entry of each name kept.
UserList ReadUserList(IKestruneDataWorker* worker);
// Stores the list as the one row "AdminUsers": a plain update when exactly
// one row was read, else the rows are replaced by one row in a transaction.
bool WriteUserList(IKestruneDataWorker* worker, const UserList& list);

// Who is logged in: LoginCredentials split at its TAB.
struct Login {
  std::u16string user;
  std::u16string password;
};
Login CurrentLogin(IKestruneInfo* options);

}  // namespace kestruneui::panes
