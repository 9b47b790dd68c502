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
// A folder of this user's that others cannot enter (mode 0700): XDG_RUNTIME_DIR
// when it is such a folder, else <TMPDIR>/kestrune-runtime-<uid>, else (that
// name taken by another user) a folder made with mkdtemp and recorded in the
// data folder. Empty only when none of them can be had: the program refuses
// to start then.
std::filesystem::path RuntimeFolder();
// The running program's file and folder.
std::filesystem::path ProgramPath();
std::filesystem::path ProgramFolder();
}  // namespace plat
