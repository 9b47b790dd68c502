#pragma once
// The updater's run: reads the command line, shows the progress window and
// runs it until it closes. Exit codes: 0 installed, 1 not installed (the
// reason shown in a message box), 2 refused parameters (message 301).
#include <optional>
#include <string>

#include "Ed25519.h"

namespace quorzad {

// What the build fixes: the trusted publisher key and the architecture.
struct UpdaterConfig {
  std::optional<PublicKey> key;
  std::string architecture;
};

// `arguments`: the program's arguments joined by spaces. Needs a QApplication.
int RunUpdater(const std::u16string& arguments, const UpdaterConfig& config);

// The arguments after the program name, joined by spaces.
std::u16string JoinArguments(int argc, char** argv);

}  // namespace quorzad
