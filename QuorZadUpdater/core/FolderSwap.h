#pragma once
// The program folder is never changed in place: a staging folder beside it
// gets hard links to (or copies of) every entry, the package is written over
// the staging folder one member at a time, and the two folders are then
// exchanged in one step.
//
// The updater may run as root over a folder that another user owns. Every
// step therefore works relative to folder descriptors opened without
// following links, the staging tree stays private to the updater (mode 0700)
// while it is written, and only after the exchange does what the updater made
// get its owner and mode: no path that another user can change is followed.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace quorzad {

// The member's place below the folder, as relative path; nothing when the
// name is absolute or climbs out with "..". "./" parts are dropped, so "./"
// alone is the folder itself (an empty path).
std::optional<std::filesystem::path> SafeMemberPath(std::string_view name);

// An open file descriptor, closed when the object goes.
class FileDescriptor {
public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  ~FileDescriptor();
  int Get() const { return m_fd; }
  bool Valid() const { return m_fd >= 0; }

private:
  int m_fd = -1;
};

// A staging folder beside `folder`, filled with hard links (or copies) of
// its tree. Removed again when the object goes without Commit().
class StagingFolder {
public:
  explicit StagingFolder(std::filesystem::path folder);
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  bool Create(std::string& error);

  // Creates the member's folder (and missing parents) below the staging folder.
  bool MakeDirectory(const std::filesystem::path& member, std::string& error);
  // Writes a member file to a temporary name and renames it over its place,
  // so a hard link to the program folder's file is replaced, never written
  // through. `produce` hands the data to the sink it is given.
  using DataSink = std::function<bool(std::span<const char>)>;
  bool WriteFile(const std::filesystem::path& member, std::uint32_t mode,
                 const std::function<bool(const DataSink&)>& produce, std::string& error);

  // Exchanges the staging folder with the program folder, gives what the
  // updater made its owner and mode, and removes the old tree.
  bool Commit(std::string& error);

  // What an entry the updater made gets once the staging folder is in place.
  struct Handover {
    uid_t uid = 0;
    gid_t gid = 0;
    std::optional<mode_t> mode;  // folders only: files get theirs when written
  };
  using FileId = std::pair<dev_t, ino_t>;

private:
  // Opens the folder that holds `member`, making missing folders.
  bool OpenParentFolder(const std::filesystem::path& member, FileDescriptor& folder, std::string& error);
  void Record(int fd, const Handover& handover);

  std::filesystem::path m_folder;
  std::string m_folderName;
  std::string m_stagingName;
  FileDescriptor m_parent;
  FileDescriptor m_program;
  FileDescriptor m_staging;
  Handover m_owner;  // the program folder's owner and mode
  std::map<FileId, Handover> m_made;
  bool m_committed = false;
};

// Test seam: called between the installer's steps on the file system, so a
// test can play another user who changes the folders meanwhile.
void SetFolderStepHookForTesting(std::function<void()> hook);

}  // namespace quorzad
