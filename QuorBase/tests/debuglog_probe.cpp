// Writes its arguments to the debug log: probe LEVEL TEXT [LEVEL TEXT ...];
// or to the debugger output: probe --output TEXT [TEXT ...].
#include <cstdlib>
#include <cstring>

#include "QuorCom.h"
#include "platform/diag.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--output") == 0) {
    for (int i = 2; i < argc; ++i) OutputDebugStringW(plat::Utf8ToUtf16(argv[i]).c_str());
    return 0;
  }
  for (int i = 1; i + 1 < argc; i += 2)
    QuorDebugOutput(std::atoi(argv[i]), plat::Utf8ToUtf16(argv[i + 1]).c_str());
  return 0;
}
