#include "platform/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace plat {
namespace {
std::filesystem::path FromEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

// Reads XDG_DOCUMENTS_DIR="$HOME/..." from the user-dirs file.
std::filesystem::path DocumentsFromUserDirs() {
  std::ifstream in(ConfigFolder() / "user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=\"";
  while (std::getline(in, line)) {
    if (!line.starts_with(key) || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.starts_with("$HOME")) return HomeFolder() / value.substr(value.size() > 5 ? 6 : 5);
    if (value.starts_with("/")) return value;
  }
  return {};
}
}  // namespace

std::filesystem::path HomeFolder() {
  auto home = FromEnv("HOME");
  return home.empty() ? std::filesystem::path("/") : home;
}

std::filesystem::path DocumentsFolder() {
  if (auto env = FromEnv("XDG_DOCUMENTS_DIR"); !env.empty()) return env;
  if (auto dirs = DocumentsFromUserDirs(); !dirs.empty()) return dirs;
  return HomeFolder() / "Documents";
}

std::filesystem::path ConfigFolder() {
  auto env = FromEnv("XDG_CONFIG_HOME");
  return env.empty() ? HomeFolder() / ".config" : env;
}

std::filesystem::path DataFolder() {
  auto env = FromEnv("XDG_DATA_HOME");
  return env.empty() ? HomeFolder() / ".local" / "share" : env;
}

std::filesystem::path TempFolder() {
  auto env = FromEnv("TMPDIR");
  return env.empty() ? std::filesystem::path("/tmp") : env;
}

std::filesystem::path RuntimeFolder() {
  if (auto env = FromEnv("XDG_RUNTIME_DIR"); !env.empty()) return env;
  auto folder = TempFolder() / ("kestrune-runtime-" + std::to_string(getuid()));
  ::mkdir(folder.c_str(), 0700);
  struct stat st{};
  // Only a folder of our own, closed to others, is used.
  if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) {
    if ((st.st_mode & 077) != 0) ::chmod(folder.c_str(), 0700);
    return folder;
  }
  return {};
}

std::filesystem::path ProgramPath() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec);
}

std::filesystem::path ProgramFolder() { return ProgramPath().parent_path(); }
}  // namespace plat
