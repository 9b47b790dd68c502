#pragma once
// Starts the updated (or the old) program again, detached from the updater.
// Never as root: an updater running as root starts it as the owner of the
// program's folder, and not at all when root owns that folder.
#include <filesystem>
#include <string>

namespace quorzad {

bool LaunchProgram(const std::filesystem::path& program, std::string& error);

}  // namespace quorzad
