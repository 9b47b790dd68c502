// The debug log: one UTF-16LE line per call in "QuorCOM/Debug.txt" of the
// user's Documents folder, written only when "QuorCOM/QuorCOM.ini" enables it.
// The same switch lets the debugger output reach standard error.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "DebugSwitch.h"
#include "QuorCom.h"
#include "platform/folders.h"
#include "platform/ini.h"

namespace quorbase {
namespace {
struct DebugSettings {
  int enabled = 0;
  int level = 10;
};

const DebugSettings& Settings() {
  // Read once per process; later changes of the file are not seen.
  static const DebugSettings settings = [] {
    const auto ini = plat::DocumentsFolder() / "QuorCOM" / "QuorCOM.ini";
    return DebugSettings{plat::ReadIniInt(ini, "Debug", "Debug", 0), plat::ReadIniInt(ini, "Debug", "Level", 10)};
  }();
  return settings;
}

std::string Utf16LeBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}
}  // namespace

bool DebugSwitchOn() {
  static const bool on = [] {
    const char* variable = std::getenv(kDebugOutputVariable);
    return Settings().enabled == 1 || (variable && *variable && std::string_view(variable) != "0");
  }();
  return on;
}
}  // namespace quorbase

HRESULT QuorDebugOutput(std::int32_t level, const char16_t* text) {
  using namespace quorbase;
  const DebugSettings& settings = Settings();
  if (settings.enabled != 1 || level > settings.level) return S_OK;
  std::u16string line = plat::Utf8ToUtf16(plat::ProgramPath().string());
  line += u' ';
  line += text ? text : u"";
  line += u"\r\n";
  const std::string bytes = Utf16LeBytes(line);
  const auto file = plat::DocumentsFolder() / "QuorCOM" / "Debug.txt";
  // One write of the whole line in append mode, so lines of several
  // processes do not interleave.
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return S_OK;
  [[maybe_unused]] ssize_t written = ::write(fd, bytes.data(), bytes.size());
  ::close(fd);
  return S_OK;
}
