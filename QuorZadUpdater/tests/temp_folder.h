#pragma once
// The tests' temporary folder, opened for others to enter (mode 0755): some
// updater tests run parts as another user.
#include <sys/stat.h>

#include "platform/testing/temp_folder.h"

namespace quorzad_test {

class TempFolder : public kestrune::testing::TempFolder {
public:
  TempFolder() { chmod(Path().c_str(), 0755); }
};

}  // namespace quorzad_test
