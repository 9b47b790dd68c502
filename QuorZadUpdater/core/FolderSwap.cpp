#include "FolderSwap.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace quorzad {
namespace {

std::string Describe(const fs::path& path, int error) { return path.string() + ": " + std::strerror(error); }

// Mirrors `from` into the empty folder `to`: folders with their modes, files
// as hard links (copies where a link is refused), links as links.
bool MirrorTree(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    // Lexically: a link must not be followed to find its place.
    const fs::path target = to / it->path().lexically_relative(from);
    const fs::file_status status = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_directory(status)) {
      fs::create_directory(target, it->path(), ec);
    } else if (fs::is_symlink(status)) {
      fs::copy_symlink(it->path(), target, ec);
    } else if (fs::is_regular_file(status)) {
      fs::create_hard_link(it->path(), target, ec);
      if (ec) fs::copy_file(it->path(), target, ec);
    } else {
      error = it->path().string() + ": a special file cannot be carried into the updated folder.";
      return false;
    }
    if (ec) {
      error = Describe(it->path(), ec.value());
      return false;
    }
  }
  if (ec) {
    error = Describe(from, ec.value());
    return false;
  }
  return true;
}

}  // namespace

std::optional<fs::path> SafeMemberPath(std::string_view name) {
  if (name.empty() || name.front() == '/') return std::nullopt;
  fs::path result;
  while (!name.empty()) {
    const auto slash = name.find('/');
    const std::string_view part = name.substr(0, slash);
    name = slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    result /= std::string(part);
  }
  return result;
}

StagingFolder::~StagingFolder() {
  if (m_staging.empty() || m_committed) return;
  std::error_code ec;
  fs::remove_all(m_staging, ec);
}

bool StagingFolder::Create(std::string& error) {
  const fs::path parent = m_folder.parent_path();
  std::string pattern = (parent / ("." + m_folder.filename().string() + ".update-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) {
    error = Describe(parent, errno);
    return false;
  }
  m_staging = pattern;
  struct stat folderStat {};
  if (stat(m_folder.c_str(), &folderStat) != 0 || chmod(m_staging.c_str(), folderStat.st_mode & 07777) != 0) {
    error = Describe(m_folder, errno);
    return false;
  }
  m_ownerUid = folderStat.st_uid;
  m_ownerGid = folderStat.st_gid;
  TakeOwner(m_staging);
  return MirrorTree(m_folder, m_staging, error);
}

bool StagingFolder::MakeParents(const fs::path& member, std::string& error) {
  fs::path current = m_staging;
  for (const fs::path& part : member.parent_path()) {
    current /= part;
    struct stat info {};
    if (lstat(current.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) {
        error = "The package writes through \"" + (member.string()) + "\", which is not a folder in the program.";
        return false;
      }
    } else if (errno != ENOENT || mkdir(current.c_str(), 0755) != 0) {
      error = Describe(current, errno);
      return false;
    } else {
      TakeOwner(current);
    }
  }
  return true;
}

bool StagingFolder::MakeDirectory(const fs::path& member, std::string& error) {
  if (member.empty()) return true;
  if (!MakeParents(member / "x", error)) return false;
  return true;
}

bool StagingFolder::WriteFile(const fs::path& member, std::uint32_t mode,
                              const std::function<bool(const DataSink&)>& produce, std::string& error) {
  if (!MakeParents(member, error)) return false;
  const fs::path target = m_staging / member;
  struct stat info {};
  if (lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    error = "The package's file \"" + member.string() + "\" would replace a folder of the program.";
    return false;
  }
  std::string temporary = (target.parent_path() / ".kzpart-XXXXXX").string();
  const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) {
    error = Describe(target.parent_path(), errno);
    return false;
  }
  bool written = produce([&](std::span<const char> data) {
    while (!data.empty()) {
      const ssize_t done = write(descriptor, data.data(), data.size());
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) {
        error = Describe(target, errno);
        return false;
      }
      data = data.subspan(static_cast<std::size_t>(done));
    }
    return true;
  });
  TakeOwner(target, descriptor);
  // Set-id and sticky bits never come from a package.
  if (written && fchmod(descriptor, mode & 0777) != 0) {
    error = Describe(target, errno);
    written = false;
  }
  close(descriptor);
  if (written && rename(temporary.c_str(), target.c_str()) != 0) {
    error = Describe(target, errno);
    written = false;
  }
  if (!written) unlink(temporary.c_str());
  return written;
}

void StagingFolder::TakeOwner(const fs::path& path, int descriptor) const {
  if (geteuid() != 0) return;
  // Best effort: a folder that root may not hand over stays root's.
  [[maybe_unused]] const int result =
      descriptor >= 0 ? fchown(descriptor, m_ownerUid, m_ownerGid) : lchown(path.c_str(), m_ownerUid, m_ownerGid);
}

bool StagingFolder::Commit(std::string& error) {
  if (renameat2(AT_FDCWD, m_staging.c_str(), AT_FDCWD, m_folder.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) {
      error = Describe(m_folder, errno);
      return false;
    }
    // A file system without the exchange: two renames, undone if the second fails.
    const fs::path old = m_staging.string() + ".old";
    if (rename(m_folder.c_str(), old.c_str()) != 0) {
      error = Describe(m_folder, errno);
      return false;
    }
    if (rename(m_staging.c_str(), m_folder.c_str()) != 0) {
      error = Describe(m_folder, errno);
      rename(old.c_str(), m_folder.c_str());
      return false;
    }
    m_staging = old;
  }
  // The old tree now lies at the staging path.
  std::error_code ec;
  fs::remove_all(m_staging, ec);
  m_committed = true;
  return true;
}

}  // namespace quorzad
