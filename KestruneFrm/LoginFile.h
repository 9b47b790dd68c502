#pragma once
// The login a start script hands over in a file (named by KESTRUNE_LOGIN_FILE):
// the login name on the first line, the password on the second. The file is
// read only when it is a regular file of the user who runs the program and
// nobody else may read or write it, as with any file holding a password.
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrunefrm {

enum class LoginFileStatus {
  Read,          // `login` holds "name TAB password"
  Unreadable,    // missing, not a regular file, or cannot be opened
  NotPrivate,    // belongs to someone else or is open to others
  Malformed,     // no name or no password, or a TAB or control character in them
};

LoginFileStatus ReadLoginFile(const std::filesystem::path& path, std::u16string& login);

enum class LoginFileUpdate {
  Updated,   // the file holds the new password, still private
  NotKept,   // the file keeps another login, or none that may be read: left as it is
  Failed,    // the file keeps this login but could not be rewritten
};
// After a password change of `login` ("name TAB new password"): when the
// file is a readable login file of that name, it is replaced by one with the
// new password, private from its creation, in one step (no reader sees half
// a file).
LoginFileUpdate UpdateLoginFile(const std::filesystem::path& path, std::u16string_view login);

}  // namespace kestrunefrm
