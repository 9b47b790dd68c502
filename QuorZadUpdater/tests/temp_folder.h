#pragma once
// The tests' temporary folder, opened for others to enter (mode 0755): some
// updater tests run parts as another user.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/testing/temp_folder.h"

namespace quorzad_test {

class TempFolder : public kestrune::testing::TempFolder {
public:
  TempFolder() { chmod(Path().c_str(), 0755); }
};

// Gives a folder and everything in it to `user` (run as root).
inline void ChownTree(const std::filesystem::path& folder, uid_t user) {
  [[maybe_unused]] int result = lchown(folder.c_str(), user, user);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    result = lchown(entry.path().c_str(), user, user);
}

}  // namespace quorzad_test
