#include "FileInUse.h"

#include <sys/stat.h>

#include <system_error>

namespace kestrunedl {
namespace fs = std::filesystem;
namespace {

// Calls `visit` for each entry of `folder` until it answers true; folders
// that vanish or cannot be read (other users' processes) end the walk quietly.
template <class Visit>
bool AnyEntry(const fs::path& folder, Visit visit) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (visit(it->path())) return true;
  }
  return false;
}

}  // namespace

bool FileInUse(const fs::path& path) {
  struct stat target {};
  if (stat(path.c_str(), &target) != 0) return false;
  // Open descriptors show as links under /proc/<pid>/fd.
  return AnyEntry("/proc", [&](const fs::path& process) {
    const std::string name = process.filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) return false;
    return AnyEntry(process / "fd", [&](const fs::path& fd) {
      struct stat open {};
      return stat(fd.c_str(), &open) == 0 && open.st_dev == target.st_dev && open.st_ino == target.st_ino;
    });
  });
}

}  // namespace kestrunedl
