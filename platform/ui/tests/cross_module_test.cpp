// A message posted by code in another shared library reaches a window made
// in this program: the layer's window registry is one per process.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/ui/tests/recorder.h"

namespace plat::testing {
namespace {

TEST(MessageLayer, PostFromAnotherModuleReachesTheWindow) {
  void* module = dlopen(KESTRUNE_OUTPUT_DIR "/PlatformUiOtherModule.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto post = reinterpret_cast<BOOL (*)(HWND, UINT)>(dlsym(module, "PostFromOtherModule"));
  ASSERT_NE(post, nullptr);

  auto* window = new Recorder;
  EXPECT_TRUE(post(window, WM_APP + 9));
  ASSERT_TRUE(ProcessEventsUntil([&] { return window->received.size() == 1; }));
  EXPECT_EQ(window->received[0].message, WM_APP + 9u);
  EXPECT_EQ(window->received[0].wParam, 1u);
  EXPECT_EQ(window->received[0].lParam, 2);
  delete window;
  EXPECT_FALSE(post(window, WM_APP + 9));  // gone: refused, never delivered
}

}  // namespace
}  // namespace plat::testing
