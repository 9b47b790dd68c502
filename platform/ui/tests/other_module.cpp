// A separate module that posts and sends to windows made elsewhere, as a
// component posts to the main frame.
#include "platform/ui/message.h"

extern "C" __attribute__((visibility("default"))) BOOL PostFromOtherModule(HWND window, UINT message) {
  return PostMessageW(window, message, 1, 2);
}
