#pragma once
// The parts of a connection text, the password hash and the user list.
#include <string>
#include <vector>

#include "QuorCom.h"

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

// MD5 over the UTF-16LE code units of password + salt, as 32 lowercase hex
// digits; empty when the digest cannot be made.
std::string HashPassword(std::u16string_view password);

// The lines of a user list that carry a name and a hash.
struct UserEntry {
  std::u16string name;
  std::u16string hash;
};
std::vector<UserEntry> ParseUserList(std::u16string_view list);

// The message for a server older than the lowest supported version, or empty
// when `serverVersion` (as PQserverVersion gives it) is supported.
std::u16string ServerTooOldMessage(int serverVersion, HMODULE resources);

}  // namespace kestrunedlpg
