#pragma once
// The program's per-user folders, computed and created when the options
// store is constructed.
#include <filesystem>
#include <string_view>

namespace kcfg {

struct UserFolders {
  std::filesystem::path userData;    // <user data folder>/Kestrune; empty when there is no such base folder
  std::filesystem::path commonData;  // <common data folder>/Kestrune; empty likewise
  std::filesystem::path temp;        // userData/Temp; empty with userData
  std::filesystem::path keys;        // userData/Keys, for the per-user protection key; empty with userData
};

// Computes the folders and makes userData, userData/Data, temp and
// commonData, each with one mkdir (failures are ignored). The user's data
// base folder is made when missing, as the XDG rules ask.
UserFolders MakeUserFolders();

// Deletes the temporary folder with everything in it, but only when
// `tempOption` (the option's current text) still names exactly folders.temp.
void RemoveTempFolder(const UserFolders& folders, std::u16string_view tempOption);

// A path as the UTF-16 text handed out by the store.
std::u16string PathText(const std::filesystem::path& path);

}  // namespace kcfg
