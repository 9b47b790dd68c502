#pragma once
// Login passwords of a shared library: the salted hash kept in place of a
// password, and the user list kept in the property row "AdminUsers". The
// PostgreSQL store checks logins with these and the account dialogs write
// them, so both sides always agree (library KestrunePassword).
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

// The salt of the login password hashes. Every part that writes or checks a
// hash uses this one value; libraries accept only hashes made with the salt
// their hashes were made with, so it cannot change without them.
inline constexpr char16_t kPasswordSalt[] = u"老鼠说：快去找个水桶来©";
static_assert(sizeof kPasswordSalt / sizeof kPasswordSalt[0] == 13, "12 UTF-16 characters and the NUL");

// MD5 over the UTF-16LE code units of password + salt, as 32 lower-case hex
// digits; empty when the digest cannot be made.
std::u16string HashPassword(std::u16string_view password);

// A user list: lines of name, TAB, hash, separated by one line feed. Reading
// skips empty lines, lines without a TAB or starting with one, and lines
// whose name or hash is empty; names and hashes come back in text order.
void ParseUserList(std::u16string_view list, std::vector<std::u16string>& names, std::vector<std::u16string>& hashes);
// The list text of the pairs; empty for no pairs or lists of unequal length.
std::u16string FormatUserList(const std::vector<std::u16string>& names, const std::vector<std::u16string>& hashes);

}  // namespace kestrune
