// Writes its arguments to the debug log: probe LEVEL TEXT [LEVEL TEXT ...].
#include <cstdlib>

#include "QuorCom.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; i += 2)
    QuorDebugOutput(std::atoi(argv[i]), plat::Utf8ToUtf16(argv[i + 1]).c_str());
  return 0;
}
