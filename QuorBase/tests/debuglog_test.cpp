// The debug log, written by a probe program under a temporary HOME so the
// settings are read fresh by each run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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
  // Runs the probe with HOME set to the temp folder and its standard error in
  // probe-stderr.txt; pairs of level, text. `debugVariable` (when not null)
  // becomes KESTRUNE_DEBUG_OUTPUT.
  void RunProbe(std::initializer_list<const char*> args, const char* debugVariable = nullptr) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (!freopen((home / "probe-stderr.txt").c_str(), "w", stderr)) _exit(126);
      if (debugVariable) setenv("KESTRUNE_DEBUG_OUTPUT", debugVariable, 1);
      else unsetenv("KESTRUNE_DEBUG_OUTPUT");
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
  std::string ProbeStderr() {
    std::ifstream in(home / "probe-stderr.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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

// Debugger output without a sink reaches standard error only while the
// debug switch (the log's own, or the environment variable) is on.
TEST_F(DebugLog, DebuggerOutputFollowsTheDebugSwitch) {
  struct Case {
    const char* settings;  // null: no settings file
    const char* variable;  // null: not set
    bool written;
  } const cases[] = {
      {nullptr, nullptr, false},
      {"[Debug]\nDebug=0\n", nullptr, false},
      {nullptr, "0", false},
      {nullptr, "", false},
      {"[Debug]\nDebug=1\n", nullptr, true},
      {nullptr, "1", true},
      {"[Debug]\nDebug=0\n", "yes", true},
  };
  for (const Case& c : cases) {
    fs::remove(home / "Documents" / "QuorCOM" / "QuorCOM.ini");
    if (c.settings) WriteSettings(c.settings);
    RunProbe({"--output", "SELECT 1\n", "second"}, c.variable);
    EXPECT_EQ(ProbeStderr(), c.written ? "SELECT 1\nsecond\n" : "")
        << (c.settings ? c.settings : "no settings") << " / " << (c.variable ? c.variable : "unset");
  }
}

}  // namespace
