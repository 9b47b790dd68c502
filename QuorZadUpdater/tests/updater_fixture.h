#pragma once
// An installed program folder whose program records each start in a file,
// a recorder of message boxes, and a run of the updater over them.
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "package_writer.h"
#include "temp_folder.h"

namespace quorzad_test {

struct RecordedBox {
  std::u16string text;
  std::u16string caption;
  unsigned type = 0;
};

class UpdaterTest : public ::testing::Test {
protected:
  UpdaterTest();
  ~UpdaterTest() override;

  // Runs the updater with the test key; answers its exit code.
  int Run(const std::u16string& arguments);
  int RunWithPackage(const std::u16string& extra = u" /LaunchAfterSetup");
  std::u16string WaitForSwitch() const;
  // The program's text for one start: what its script writes to the record.
  static std::string ProgramScript(const std::filesystem::path& record, const std::string& name);
  // The starts recorded so far, waiting (a little) for `count` of them.
  std::string Starts(std::size_t count);
  // The program folder and the folder beside it, for "nothing changed".
  std::string Digest() const { return TreeDigest(m_program.parent_path()); }
  // Package bytes of `version` whose program records itself as "new".
  std::string NewPackage(const std::string& version = "1.1.0") const;
  void GiveProgramToItsUser();

  TempFolder m_folder;
  // TMPDIR during the test, so what the updater leaves there can be counted.
  std::filesystem::path m_temp;
  std::string m_savedTemp;
  std::filesystem::path m_program;
  std::filesystem::path m_record;
  std::filesystem::path m_package;
  std::vector<RecordedBox> m_boxes;
};

}  // namespace quorzad_test
