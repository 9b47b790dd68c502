// The wait for the program to close: found by the file it runs, also after
// that file was replaced, and by its process id.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ProcessWait.h"
#include "package_writer.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace quorzad_test;

namespace {

class RunningCopy {
public:
  explicit RunningCopy(const fs::path& program) {
    m_pid = fork();
    if (m_pid == 0) {
      execl(program.c_str(), program.c_str(), "60", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~RunningCopy() { Kill(); }
  pid_t Pid() const { return m_pid; }
  void Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

private:
  pid_t m_pid = -1;
};

// Polls until the condition holds (the child needs a moment to exec).
template <class Condition>
bool Eventually(Condition condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    usleep(5000);
  }
  return false;
}

class ProcessWaitTest : public ::testing::Test {
protected:
  ProcessWaitTest() {
    fs::copy_file("/bin/sleep", m_program);
    fs::permissions(m_program, static_cast<fs::perms>(0755));
  }
  TempFolder m_folder;
  fs::path m_program = m_folder.Path() / "Kestrune";
};

TEST_F(ProcessWaitTest, SeesTheProgramUntilItEnds) {
  const fs::path canonical = quorzad::CanonicalProgramPath(m_program);
  EXPECT_FALSE(quorzad::IsProcessRunning(canonical));
  RunningCopy copy(m_program);
  EXPECT_TRUE(Eventually([&] { return quorzad::IsProcessRunning(canonical); }));
  // Another path to the same file is the same program.
  EXPECT_EQ(quorzad::CanonicalProgramPath(m_folder.Path() / "." / "Kestrune"), canonical);
  copy.Kill();
  EXPECT_FALSE(quorzad::IsProcessRunning(canonical));
}

TEST_F(ProcessWaitTest, SeesTheProgramAfterItsFileWasReplaced) {
  const fs::path canonical = quorzad::CanonicalProgramPath(m_program);
  RunningCopy copy(m_program);
  ASSERT_TRUE(Eventually([&] { return quorzad::IsProcessRunning(canonical); }));
  WriteFile(m_folder.Path() / "new", "#!/bin/sh\n", 0755);
  fs::rename(m_folder.Path() / "new", m_program);  // the running file now reads "... (deleted)"
  EXPECT_TRUE(quorzad::IsProcessRunning(canonical));
  EXPECT_FALSE(quorzad::IsProcessRunning(m_folder.Path() / "Kestrune2"));
  copy.Kill();
  EXPECT_FALSE(quorzad::IsProcessRunning(canonical));
}

TEST_F(ProcessWaitTest, WatchesAProcessId) {
  RunningCopy copy(m_program);
  const quorzad::ProcessIdWatch watch(copy.Pid());
  EXPECT_TRUE(watch.IsRunning());
  kill(copy.Pid(), SIGKILL);
  EXPECT_TRUE(Eventually([&] { return !watch.IsRunning(); }));  // ended, even before it is reaped
  copy.Kill();
  EXPECT_FALSE(quorzad::ProcessIdWatch(copy.Pid()).IsRunning());
  EXPECT_FALSE(quorzad::ProcessIdWatch(0).IsRunning());
}

}  // namespace
