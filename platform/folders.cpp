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

// A folder (not a link to one) of this user's that nobody else may enter.
bool IsPrivateFolder(const std::filesystem::path& folder) {
  struct stat st{};
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

// The private runtime folder made under `temp` when another user took the
// per-user name there. Its path is kept in the user's data folder, so that
// every process of this user (the server, its clients and the single-instance
// lock of a later start) finds the same one; a recorded folder that is gone or
// no longer private is replaced. Empty when no such folder can be made or
// recorded.
std::filesystem::path RecordedRuntimeFolder(const std::filesystem::path& temp) {
  const auto data = DataFolder();
  if (!data.is_absolute()) return {};
  const auto record = data / "kestrune-runtime-folder";
  const auto readRecord = [&record] {
    std::ifstream in(record);
    std::string line;
    std::getline(in, line);
    const std::filesystem::path recorded(line);
    return recorded.is_absolute() && IsPrivateFolder(recorded) ? recorded : std::filesystem::path();
  };
  if (auto recorded = readRecord(); !recorded.empty()) return recorded;

  std::string made = (temp / ("kestrune-runtime-" + std::to_string(getuid()) + "-XXXXXX")).string();
  if (!::mkdtemp(made.data()) || !IsPrivateFolder(made)) return {};
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  const auto staged = record.string() + "." + std::to_string(getpid());
  bool written = false;
  {
    std::ofstream out(staged, std::ios::trunc);
    written = static_cast<bool>(out << made << '\n' << std::flush);
  }
  if (written) std::filesystem::rename(staged, record, ec);
  if (!written || ec) std::filesystem::remove(staged, ec);
  // A start running at the same moment may have recorded its own folder last: its record holds.
  const auto recorded = readRecord();
  if (recorded != std::filesystem::path(made)) ::rmdir(made.c_str());
  return recorded;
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
  // XDG_RUNTIME_DIR as the session set it up; one that others can reach is not used.
  if (auto env = FromEnv("XDG_RUNTIME_DIR"); env.is_absolute() && IsPrivateFolder(env)) return env;
  auto temp = TempFolder();
  if (!temp.is_absolute()) temp = "/tmp";
  const auto folder = temp / ("kestrune-runtime-" + std::to_string(getuid()));
  ::mkdir(folder.c_str(), 0700);
  struct stat st{};
  if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) {
    if ((st.st_mode & 077) != 0) ::chmod(folder.c_str(), 0700);
    return folder;
  }
  // Another user holds the name.
  return RecordedRuntimeFolder(temp);
}

std::filesystem::path ProgramPath() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec);
}

std::filesystem::path ProgramFolder() { return ProgramPath().parent_path(); }
}  // namespace plat
