/*
 * Sets up an installed version 1.0.0 in a temporary folder and runs the updater on it inside the
 * test process. The program is a shell script that appends its name to a record file, so a test
 * learns from Starts whether the old or the new one was launched. Message boxes go through a hook
 * into m_boxes instead of the screen, and the destructor removes the hook and restores TMPDIR.
 */
#include "updater_fixture.h"

#include <unistd.h>

#include <QTest>

#include "Updater.h"
#include "platform/diag.h"

namespace fs = std::filesystem;

namespace quorzad_test {
namespace {

// Program folders are owned by this ordinary user when the tests run as root:
// the updater never starts a program as root.
constexpr uid_t kProgramUser = 65534;

// Copies the texts into the fixture's vector and answers IDOK, so the caller goes on as if the
// user had confirmed.
int RecordBox(void* context, HWND, const char16_t* text, const char16_t* caption, UINT type) {
  static_cast<std::vector<RecordedBox>*>(context)->push_back({text, caption, type});
  return IDOK;
}

}  // namespace

UpdaterTest::UpdaterTest() {
  const fs::path root = m_folder.Path() / "root";
  m_program = root / "program";
  // The record, download and temporary folders lie outside root, so starts and packages do not
  // alter Digest.
  m_record = m_folder.Path() / "record" / "starts.txt";
  m_package = m_folder.Path() / "download" / "Kestrune 1.1.0-linux-x86_64.tar.gz";
  fs::create_directories(m_program / "DataSource");
  fs::create_directories(m_record.parent_path());
  fs::create_directories(m_package.parent_path());
  fs::permissions(m_record.parent_path(), fs::perms::all);
  m_temp = m_folder.Path() / "tmp";
  fs::create_directories(m_temp);
  if (const char* saved = getenv("TMPDIR")) m_savedTemp = saved;
  setenv("TMPDIR", m_temp.c_str(), 1);
  WriteFile(m_program / "Kestrune", ProgramScript(m_record, "old"), 0755);
  WriteFile(m_program / "UPDATE.ini", "[Update]\nProduct=Kestrune\nVersion=1.0.0\nArchitecture=x86_64\n");
  WriteFile(m_program / "WebStore.ini", "secret=1\n", 0600);
  WriteFile(m_program / "DataSource" / "Extra.xml", "<source/>");
  // Must follow the writes above, because the ownership change reaches only files that already
  // exist.
  GiveProgramToItsUser();
  QuorSetMessageBoxHook(&RecordBox, &m_boxes);
}

UpdaterTest::~UpdaterTest() {
  QuorSetMessageBoxHook(nullptr, nullptr);
  if (m_savedTemp.empty()) {
    unsetenv("TMPDIR");
  } else {
    setenv("TMPDIR", m_savedTemp.c_str(), 1);
  }
}

void UpdaterTest::GiveProgramToItsUser() {
  if (geteuid() == 0) ChownTree(m_program, kProgramUser);
}

// Appending gives one line per start, which Starts counts; the single quotes keep a record path
// with spaces in one piece.
std::string UpdaterTest::ProgramScript(const fs::path& record, const std::string& name) {
  return "#!/bin/sh\necho " + name + " >> '" + record.string() + "'\n";
}

std::string UpdaterTest::NewPackage(const std::string& version) const {
  return Gzip(Ustar({Info(version, "x86_64", "kestrune.png"), File("Kestrune", ProgramScript(m_record, "new"), 0755),
                     File("QuorNew.so", "new component")}));
}

std::u16string UpdaterTest::WaitForSwitch() const {
  return u"/WaitFor:\"" + QString::fromStdString((m_program / "Kestrune").string()).toStdU16String() + u"\"";
}

int UpdaterTest::Run(const std::u16string& arguments) {
  const auto key = quorzad::DecodePublicKey(ReadFile(TestDataFolder() / "test.pub"));
  return quorzad::RunUpdater(arguments, {key, "x86_64"});
}

int UpdaterTest::RunWithPackage(const std::u16string& extra) {
  const std::u16string package = QString::fromStdString(m_package.string()).toStdU16String();
  return Run(u"/Package:\"" + package + u"\" " + WaitForSwitch() + extra);
}

// Returns as soon as at least `count` lines exist, or after ten seconds with whatever is there, so
// a missing start shows up in the caller's comparison.
std::string UpdaterTest::Starts(std::size_t count) {
  std::string starts;
  [[maybe_unused]] const bool reached = QTest::qWaitFor(
      [&] {
        starts = ReadFile(m_record);
        return static_cast<std::size_t>(std::count(starts.begin(), starts.end(), '\n')) >= count;
      },
      10000);
  return starts;
}

}  // namespace quorzad_test
