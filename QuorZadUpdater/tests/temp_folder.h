#pragma once
// A temporary folder that others may enter (mode 0755), removed with its contents.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace quorzad_test {

class TempFolder {
public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorzad-test-XXXXXX").string();
    m_path = mkdtemp(pattern.data());
    chmod(m_path.c_str(), 0755);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return m_path; }

private:
  std::filesystem::path m_path;
};

}  // namespace quorzad_test
