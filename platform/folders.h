#pragma once
// The user's folders, from the XDG settings (so tests can point them at temp
// folders through HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR).
#include <filesystem>

namespace plat {
std::filesystem::path HomeFolder();
// XDG_DOCUMENTS_DIR, else the user-dirs.dirs entry, else ~/Documents.
std::filesystem::path DocumentsFolder();
// XDG_CONFIG_HOME or ~/.config
std::filesystem::path ConfigFolder();
// XDG_DATA_HOME or ~/.local/share
std::filesystem::path DataFolder();
// TMPDIR or /tmp
std::filesystem::path TempFolder();
// XDG_RUNTIME_DIR, else a private folder (mode 0700) made for this user.
std::filesystem::path RuntimeFolder();
// The running program's file and folder.
std::filesystem::path ProgramPath();
std::filesystem::path ProgramFolder();
}  // namespace plat
