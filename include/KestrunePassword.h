#pragma once
// The salt of the login password hashes. Every part that writes or checks a
// hash uses this one value; libraries accept only hashes made with the salt
// their hashes were made with, so it cannot change without them.
namespace kestrune {

inline constexpr char16_t kPasswordSalt[] = u"老鼠说：快去找个水桶来©";
static_assert(sizeof kPasswordSalt / sizeof kPasswordSalt[0] == 13, "12 UTF-16 characters and the NUL");

}  // namespace kestrune
