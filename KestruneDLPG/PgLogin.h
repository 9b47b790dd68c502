#pragma once
// The parts of a connection text, the password hash and the user list.
#include <string>
#include <vector>

#include "KestrunePassword.h"
#include "QuorCom.h"
#include "platform/text.h"

namespace kestrunedlpg {

// The TAB-separated parts: conninfo, user, password, import path. Empty
// parts do not count, so a run of TABs is one separator.
struct ConnectionParts {
  std::u16string conninfo;
  std::u16string user;
  std::u16string password;
  std::u16string importPath;
  bool any = false;  // at least one part was given
};
ConnectionParts SplitConnectionText(const char16_t* text);

// The administrator's hash as the statements take it (UTF-8).
inline std::string HashPassword(std::u16string_view password) {
  return plat::Utf16ToUtf8(kestrune::HashPassword(password));
}

// The message for a server older than the lowest supported version, or empty
// when `serverVersion` (as PQserverVersion gives it) is supported.
std::u16string ServerTooOldMessage(int serverVersion, HMODULE resources);

}  // namespace kestrunedlpg
