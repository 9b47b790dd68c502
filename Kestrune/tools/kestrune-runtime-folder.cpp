// Prints the runtime folder the program uses for its sockets and lock, so
// that scripts put the library server's socket where the program looks,
// by the program's own rule.
#include <cstdio>

#include "platform/folders.h"

int main() {
  const auto folder = plat::RuntimeFolder();
  if (folder.empty()) {
    std::fprintf(stderr, "No private runtime folder can be made in %s.\n", plat::TempFolder().c_str());
    return 1;
  }
  std::printf("%s\n", folder.c_str());
  return 0;
}
