#include "FolderSwap.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace quorzad {
namespace {

using Made = std::map<StagingFolder::FileId, StagingFolder::Handover>;

std::function<void()>& StepHook() {
  static std::function<void()> hook;
  return hook;
}

void Step() {
  if (StepHook()) StepHook()();
}

std::string Describe(const fs::path& path, int error) { return path.string() + ": " + std::strerror(error); }

StagingFolder::FileId IdOf(const struct stat& info) { return {info.st_dev, info.st_ino}; }

// A folder below `folder`, never through a link.
FileDescriptor OpenFolderAt(int folder, const std::string& name) {
  return FileDescriptor(openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The entry names of a folder, read before anything in it changes.
std::vector<std::string> EntryNames(int folder) {
  std::vector<std::string> names;
  const int copy = dup(folder);
  if (copy < 0) return names;
  DIR* listing = fdopendir(copy);
  if (!listing) {
    close(copy);
    return names;
  }
  rewinddir(listing);
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(listing);
  return names;
}

bool WriteAll(int fd, std::span<const char> data) {
  while (!data.empty()) {
    const ssize_t done = write(fd, data.data(), data.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data = data.subspan(static_cast<std::size_t>(done));
  }
  return true;
}

// Copies the entry `name` of `from` into `to`, where a hard link was refused:
// a plain file's data, or a link as a link.
bool CopyEntry(int from, int to, const std::string& name, const struct stat& info, Made& made) {
  if (S_ISLNK(info.st_mode)) {
    std::vector<char> target(static_cast<std::size_t>(info.st_size) + 1);
    const ssize_t length = readlinkat(from, name.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return false;
    target[static_cast<std::size_t>(length)] = '\0';
    struct stat copy {};
    if (symlinkat(target.data(), to, name.c_str()) != 0 || fstatat(to, name.c_str(), &copy, AT_SYMLINK_NOFOLLOW) != 0)
      return false;
    made[IdOf(copy)] = {info.st_uid, info.st_gid, std::nullopt};
    return true;
  }
  // O_NONBLOCK: an entry swapped for a pipe meanwhile must not hang the open.
  const FileDescriptor source(openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat opened {};
  if (!source.Valid() || fstat(source.Get(), &opened) != 0) return false;
  if (!S_ISREG(opened.st_mode)) {
    errno = EINVAL;
    return false;
  }
  const FileDescriptor copy(openat(to, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!copy.Valid()) return false;
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t got = read(source.Get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    if (!WriteAll(copy.Get(), {buffer.data(), static_cast<std::size_t>(got)})) return false;
  }
  struct stat written {};
  if (fchmod(copy.Get(), opened.st_mode & 0777) != 0 || fstat(copy.Get(), &written) != 0) return false;
  made[IdOf(written)] = {opened.st_uid, opened.st_gid, std::nullopt};
  return true;
}

// Mirrors the folder `from` into the empty private folder `to`: folders with
// their owners and modes (given at the handover), files as hard links (copies
// where a link is refused), links as links.
bool MirrorFolder(int from, int to, const fs::path& place, Made& made, std::string& error) {
  for (const std::string& name : EntryNames(from)) {
    Step();
    struct stat info {};
    if (fstatat(from, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      error = Describe(place / name, errno);
      return false;
    }
    if (S_ISDIR(info.st_mode)) {
      if (mkdirat(to, name.c_str(), 0700) != 0) {
        error = Describe(place / name, errno);
        return false;
      }
      const FileDescriptor source = OpenFolderAt(from, name);
      const FileDescriptor copy = OpenFolderAt(to, name);
      struct stat folder {};
      if (!source.Valid() || !copy.Valid() || fstat(copy.Get(), &folder) != 0) {
        error = Describe(place / name, errno);
        return false;
      }
      made[IdOf(folder)] = {info.st_uid, info.st_gid, info.st_mode & 07777};
      if (!MirrorFolder(source.Get(), copy.Get(), place / name, made, error)) return false;
    } else if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) {
      // Without AT_SYMLINK_FOLLOW a link is linked itself, never what it names.
      if (linkat(from, name.c_str(), to, name.c_str(), 0) != 0 && !CopyEntry(from, to, name, info, made)) {
        error = Describe(place / name, errno);
        return false;
      }
    } else {
      error = (place / name).string() + ": a special file cannot be carried into the updated folder.";
      return false;
    }
  }
  return true;
}

// Removes everything in `folder`, never leaving it through a link.
void RemoveContents(int folder) {
  for (const std::string& name : EntryNames(folder)) {
    struct stat info {};
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if (const FileDescriptor inner = OpenFolderAt(folder, name); inner.Valid()) RemoveContents(inner.Get());
      unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    } else {
      unlinkat(folder, name.c_str(), 0);
    }
  }
}

// Gives an opened folder the owner and mode recorded for it.
void HandOverFolder(int folder, const Made& made) {
  struct stat info {};
  if (fstat(folder, &info) != 0) return;
  const auto found = made.find(IdOf(info));
  if (found == made.end()) return;
  // Best effort: what root may not hand over stays root's.
  if (geteuid() == 0) {
    [[maybe_unused]] const int owned = fchown(folder, found->second.uid, found->second.gid);
  }
  if (found->second.mode) {
    [[maybe_unused]] const int moded = fchmod(folder, *found->second.mode);
  }
}

// Hands over what the updater made below `folder`, deepest first: a folder
// stays private to the updater until everything in it is done, so nobody can
// swap an entry between the look and the change. Hard links to the old
// tree's files were not made here and keep their owner.
void HandOverContents(int folder, const Made& made) {
  for (const std::string& name : EntryNames(folder)) {
    Step();
    struct stat info {};
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if (const FileDescriptor inner = OpenFolderAt(folder, name); inner.Valid()) {
        HandOverContents(inner.Get(), made);
        HandOverFolder(inner.Get(), made);
      }
    } else if (const auto found = made.find(IdOf(info)); found != made.end() && geteuid() == 0) {
      [[maybe_unused]] const int owned =
          fchownat(folder, name.c_str(), found->second.uid, found->second.gid, AT_SYMLINK_NOFOLLOW);
    }
  }
}

// True when `name` in `folder` is still the file open as `fd`.
bool IsSameFile(int folder, const std::string& name, int fd) {
  struct stat named {}, opened {};
  return fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &opened) == 0 &&
         IdOf(named) == IdOf(opened);
}

std::string RandomSuffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
  std::string suffix(6, ' ');
  for (char& letter : suffix) letter = kLetters[pick(random)];
  return suffix;
}

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) close(m_fd);
    m_fd = std::exchange(other.m_fd, -1);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (m_fd >= 0) close(m_fd);
}

void SetFolderStepHookForTesting(std::function<void()> hook) { StepHook() = std::move(hook); }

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

StagingFolder::StagingFolder(fs::path folder) : m_folder(std::move(folder)) {
  if (!m_folder.has_filename()) m_folder = m_folder.parent_path();
  m_folderName = m_folder.filename().string();
}

StagingFolder::~StagingFolder() {
  if (!m_staging.Valid() || m_committed) return;
  RemoveContents(m_staging.Get());
  if (IsSameFile(m_parent.Get(), m_stagingName, m_staging.Get())) unlinkat(m_parent.Get(), m_stagingName.c_str(), AT_REMOVEDIR);
}

void StagingFolder::Record(int fd, const Handover& handover) {
  struct stat info {};
  if (fstat(fd, &info) == 0) m_made[IdOf(info)] = handover;
}

bool StagingFolder::Create(std::string& error) {
  const fs::path parent = m_folder.has_parent_path() ? m_folder.parent_path() : fs::path(".");
  // The parent is opened once; everything after works from it.
  m_parent = FileDescriptor(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!m_parent.Valid()) {
    error = Describe(parent, errno);
    return false;
  }
  m_program = OpenFolderAt(m_parent.Get(), m_folderName);
  struct stat program {};
  if (!m_program.Valid() || fstat(m_program.Get(), &program) != 0) {
    error = Describe(m_folder, errno);
    return false;
  }
  m_owner = {program.st_uid, program.st_gid, program.st_mode & 07777};
  for (int attempt = 0;; ++attempt) {
    m_stagingName = "." + m_folderName + ".update-" + RandomSuffix();
    if (mkdirat(m_parent.Get(), m_stagingName.c_str(), 0700) == 0) break;
    if (errno != EEXIST || attempt == 100) {
      error = Describe(parent, errno);
      return false;
    }
  }
  Step();
  m_staging = OpenFolderAt(m_parent.Get(), m_stagingName);
  // Whoever may rename entries beside the program folder could have put a
  // folder of their own in its place: only a private folder of ours is used.
  struct stat staging {};
  if (!m_staging.Valid() || fstat(m_staging.Get(), &staging) != 0 || staging.st_uid != geteuid() ||
      (staging.st_mode & 077) != 0) {
    m_staging = FileDescriptor();
    error = "The folder beside " + m_folder.string() + " was changed by someone else while the update was prepared.";
    return false;
  }
  Record(m_staging.Get(), m_owner);
  return MirrorFolder(m_program.Get(), m_staging.Get(), m_folder, m_made, error);
}

bool StagingFolder::OpenParentFolder(const fs::path& member, FileDescriptor& folder, std::string& error) {
  folder = OpenFolderAt(m_staging.Get(), ".");
  fs::path place = m_folder;
  for (const fs::path& part : member.parent_path()) {
    Step();
    const std::string name = part.string();
    place /= part;
    struct stat info {};
    const bool exists = fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !S_ISDIR(info.st_mode)) {
      error = "The package writes through \"" + member.string() + "\", which is not a folder in the program.";
      return false;
    }
    if ((!exists && errno != ENOENT) || (!exists && mkdirat(folder.Get(), name.c_str(), 0700) != 0)) {
      error = Describe(place, errno);
      return false;
    }
    FileDescriptor inner = OpenFolderAt(folder.Get(), name);
    if (!inner.Valid()) {
      error = Describe(place, errno);
      return false;
    }
    if (!exists) Record(inner.Get(), {m_owner.uid, m_owner.gid, 0755});
    folder = std::move(inner);
  }
  return true;
}

bool StagingFolder::MakeDirectory(const fs::path& member, std::string& error) {
  if (member.empty()) return true;
  FileDescriptor folder;
  return OpenParentFolder(member / "x", folder, error);
}

bool StagingFolder::WriteFile(const fs::path& member, std::uint32_t mode,
                              const std::function<bool(const DataSink&)>& produce, std::string& error) {
  FileDescriptor folder;
  if (!OpenParentFolder(member, folder, error)) return false;
  const fs::path target = m_folder / member;
  const std::string name = member.filename().string();
  struct stat info {};
  if (fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
    error = "The package's file \"" + member.string() + "\" would replace a folder of the program.";
    return false;
  }
  std::string temporary;
  FileDescriptor file;
  for (int attempt = 0; !file.Valid(); ++attempt) {
    temporary = ".kzpart-" + std::to_string(attempt);
    file = FileDescriptor(
        openat(folder.Get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.Valid() && errno != EEXIST) {
      error = Describe(target.parent_path(), errno);
      return false;
    }
  }
  bool written = produce([&](std::span<const char> data) {
    if (WriteAll(file.Get(), data)) return true;
    error = Describe(target, errno);
    return false;
  });
  // Set-id and sticky bits never come from a package.
  if (written && fchmod(file.Get(), mode & 0777) != 0) {
    error = Describe(target, errno);
    written = false;
  }
  Step();
  if (written && renameat(folder.Get(), temporary.c_str(), folder.Get(), name.c_str()) != 0) {
    error = Describe(target, errno);
    written = false;
  }
  if (!written) {
    unlinkat(folder.Get(), temporary.c_str(), 0);
    return false;
  }
  Record(file.Get(), {m_owner.uid, m_owner.gid, std::nullopt});
  return true;
}

bool StagingFolder::Commit(std::string& error) {
  Step();
  const int parent = m_parent.Get();
  // Both names must still be the folders worked on, or the exchange would move others.
  if (!IsSameFile(parent, m_stagingName, m_staging.Get()) || !IsSameFile(parent, m_folderName, m_program.Get())) {
    error = "The program folder " + m_folder.string() + " was changed by someone else during the update.";
    return false;
  }
  std::string oldName = m_stagingName;
  if (renameat2(parent, m_stagingName.c_str(), parent, m_folderName.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) {
      error = Describe(m_folder, errno);
      return false;
    }
    // A file system without the exchange: two renames, undone if the second fails.
    oldName = m_stagingName + ".old";
    if (renameat(parent, m_folderName.c_str(), parent, oldName.c_str()) != 0) {
      error = Describe(m_folder, errno);
      return false;
    }
    if (renameat(parent, m_stagingName.c_str(), parent, m_folderName.c_str()) != 0) {
      error = Describe(m_folder, errno);
      renameat(parent, oldName.c_str(), parent, m_folderName.c_str());
      return false;
    }
  }
  m_committed = true;
  Step();
  HandOverContents(m_staging.Get(), m_made);
  HandOverFolder(m_staging.Get(), m_made);
  // The old tree now lies at `oldName`.
  RemoveContents(m_program.Get());
  if (IsSameFile(parent, oldName, m_program.Get())) unlinkat(parent, oldName.c_str(), AT_REMOVEDIR);
  return true;
}

}  // namespace quorzad
