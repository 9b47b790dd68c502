// The debug log, written by a probe program under a temporary HOME so the
// settings are read fresh by each run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class DebugLog : public ::testing::Test {
protected:
  void SetUp() override { fs::create_directories(home / "Documents" / "QuorCOM"); }

  void WriteSettings(const std::string& text) {
    std::ofstream(home / "Documents" / "QuorCOM" / "QuorCOM.ini") << text;
  }
  // Runs the probe with HOME set to the temp folder; pairs of level, text.
  void RunProbe(std::initializer_list<const char*> args) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("HOME", home.c_str(), 1);
      unsetenv("XDG_DOCUMENTS_DIR");
      setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(probe.c_str())};
      for (const char* a : args) argv.push_back(const_cast<char*>(a));
      argv.push_back(nullptr);
      execv(probe.c_str(), argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
  }
  std::string LogBytes() {
    std::ifstream in(home / "Documents" / "QuorCOM" / "Debug.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string Utf16Le(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
      out.push_back(c);
      out.push_back('\0');
    }
    return out;
  }

  kestrune::testing::TempFolder folder;
  fs::path home = folder.Path();
  const std::string probe = KESTRUNE_OUTPUT_DIR "/debuglog_probe";
};

TEST_F(DebugLog, WritesNothingUnlessEnabled) {
  struct Case {
    const char* settings;  // null: no settings file
  };
  const Case cases[] = {{nullptr}, {"[Debug]\nDebug=0\nLevel=10\n"}, {"[Other]\nDebug=1\n"}, {"[Debug]\nDebug=2\n"}};
  for (const Case& c : cases) {
    fs::remove(home / "Documents" / "QuorCOM" / "QuorCOM.ini");
    if (c.settings) WriteSettings(c.settings);
    RunProbe({"1", "hello"});
    EXPECT_FALSE(fs::exists(home / "Documents" / "QuorCOM" / "Debug.txt")) << (c.settings ? c.settings : "none");
  }
}

TEST_F(DebugLog, LevelFilterAndExactBytes) {
  WriteSettings("[Debug]\r\nDebug=1\r\nLevel=10\r\n");
  RunProbe({"11", "too detailed", "10", "first line", "0", "second"});
  const std::string expected = Utf16Le(probe + " first line\r\n") + Utf16Le(probe + " second\r\n");
  EXPECT_EQ(LogBytes(), expected);
  // Appends on a later run.
  RunProbe({"3", "third"});
  EXPECT_EQ(LogBytes(), expected + Utf16Le(probe + " third\r\n"));
}

TEST_F(DebugLog, DefaultLevelIsTenAndNonAsciiIsUtf16) {
  WriteSettings("[Debug]\nDebug=1\n");
  RunProbe({"11", "no", "10", "\xC3\xA9t\xC3\xA9"});
  std::string expected = Utf16Le(probe + " ");
  expected += std::string("\xE9\0t\0\xE9\0", 6);
  expected += Utf16Le("\r\n");
  EXPECT_EQ(LogBytes(), expected);
}

TEST_F(DebugLog, MissingFolderDropsTheLine) {
  fs::remove_all(home / "Documents");
  RunProbe({"1", "lost"});
  EXPECT_FALSE(fs::exists(home / "Documents"));
}

}  // namespace
