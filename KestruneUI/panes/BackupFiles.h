#pragma once
// The file operations of a backup, behind one small interface so tests can
// make any call fail. Each failing call fills `error` with "%d: %s", the
// system's error code and its message.
#include <filesystem>
#include <string>

namespace kestruneui::panes {

class BackupFiles {
public:
  virtual ~BackupFiles() = default;
  virtual bool Exists(const std::filesystem::path& file);
  virtual bool Remove(const std::filesystem::path& file, std::u16string& error);
  // Never replaces an existing target.
  virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to, std::u16string& error);
  // Never replaces an existing target.
  virtual bool Copy(const std::filesystem::path& from, const std::filesystem::path& to, std::u16string& error);
  // Whether both files have the same size and MD5 digest.
  virtual bool SameContent(const std::filesystem::path& a, const std::filesystem::path& b, std::u16string& error);
};

}  // namespace kestruneui::panes
