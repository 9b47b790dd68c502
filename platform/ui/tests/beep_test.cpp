#include <gtest/gtest.h>

#include <vector>

#include "platform/diag.h"
#include "platform/ui/beep.h"

namespace {

TEST(MessageBeep, GoesToTheInstalledHook) {
  std::vector<UINT> beeps;
  const plat::BeepHook previous = plat::SetBeepHook([&](UINT type) { beeps.push_back(type); });
  MessageBeep(MB_ICONWARNING);
  MessageBeep(MB_OK);
  plat::SetBeepHook(previous);
  EXPECT_EQ(beeps, (std::vector<UINT>{MB_ICONWARNING, MB_OK}));
}

}  // namespace
