#pragma once
// The program folder is never changed in place: a staging folder beside it
// gets hard links to (or copies of) every entry, the package is written over
// the staging folder one member at a time, and the two folders are then
// exchanged in one step.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorzad {

// The member's place below the folder, as relative path; nothing when the
// name is absolute or climbs out with "..". "./" parts are dropped, so "./"
// alone is the folder itself (an empty path).
std::optional<std::filesystem::path> SafeMemberPath(std::string_view name);

// A staging folder beside `folder`, filled with hard links (or copies) of
// its tree. Removed again when the object goes without Commit().
class StagingFolder {
public:
  explicit StagingFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {}
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  bool Create(std::string& error);
  const std::filesystem::path& Path() const { return m_staging; }

  // Creates the member's folder (and missing parents) below the staging folder.
  bool MakeDirectory(const std::filesystem::path& member, std::string& error);
  // Writes a member file to a temporary name and renames it over its place,
  // so a hard link to the program folder's file is replaced, never written
  // through. `produce` hands the data to the sink it is given.
  using DataSink = std::function<bool(std::span<const char>)>;
  bool WriteFile(const std::filesystem::path& member, std::uint32_t mode,
                 const std::function<bool(const DataSink&)>& produce, std::string& error);

  // Exchanges the staging folder with the program folder and removes the old tree.
  bool Commit(std::string& error);

private:
  bool MakeParents(const std::filesystem::path& member, std::string& error);
  // Run as root, what the updater makes goes to the program folder's owner.
  void TakeOwner(const std::filesystem::path& path, int descriptor = -1) const;

  std::filesystem::path m_folder;
  unsigned m_ownerUid = 0;
  unsigned m_ownerGid = 0;
  std::filesystem::path m_staging;
  bool m_committed = false;
};

}  // namespace quorzad
