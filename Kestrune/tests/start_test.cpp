// The start sequence with the fake frame, each case in a child process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>

#include <csignal>

#include "host_world.h"

namespace kestrune::test {
namespace {

TEST(HostStart, NormalRunEndsWithTheFramesQuitCodeAfterReleasingIt) {
  HostWorld world;
  // The two arguments show the quoting: the one with a space reaches the frame in quotes, the
  // other bare. The exit code 7 is the one set through FAKE_FRAME_QUIT.
  auto process = world.Run({"/srv/my library.kdb", "second"}, {{"FAKE_FRAME_AUTOCLOSE", "1"}, {"FAKE_FRAME_QUIT", "7"}});
  EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process->exitCode(), 7);
  // The hooks are in the loop: the idle handler runs and the filter sees the close message.
  EXPECT_TRUE(InOrder(world.Log(), {"construct", "initialize", "create 1 \"/srv/my library.kdb\" second", "splash none",
                                    "idle", "filter", "close", "release"}))
      << world.Log().join(u'\n').toStdString();
}

TEST(HostStart, FrameFailuresEndWithAnErrorCodeAndReleaseTheFrame) {
  // Each log shows how far the start gets: a refused factory leaves it empty, while a frame that
  // was constructed is released even when a later step fails. "create 1 " ends in a space because
  // the command line is empty.
  const struct {
    Settings settings;
    QStringList log;
  } cases[] = {
      {{{"FAKE_FRAME_FACTORY", "refuse"}}, {}},
      {{{"FAKE_FRAME_FAIL", "initialize"}}, {"construct", "initialize", "release"}},
      {{{"FAKE_FRAME_FAIL", "create"}}, {"construct", "initialize", "create 1 ", "splash none", "release"}},
  };
  for (const auto& c : cases) {
    HostWorld world;
    auto process = world.Run({}, c.settings);
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 1) << c.log.join(u',').toStdString();
    // Compared whole, not with InOrder, so an extra entry such as "idle" after a failure breaks
    // the test.
    EXPECT_EQ(world.Log(), c.log);
  }
}

TEST(HostStart, SplashFollowsTheOptions) {
  const struct {
    const char* enabled;
    // When enabled, edition 2 gives bitmap 129, and 1 and 0 give 128. The disabled case uses
    // edition 2 as well, so only the switch differs from the second case.
    const char* edition;
    const char* expected;
  } cases[] = {{"0", "2", "splash none"}, {"1", "2", "splash 129"}, {"1", "1", "splash 128"}, {"1", "0", "splash 128"}};
  for (const auto& c : cases) {
    HostWorld world;
    // Autoclose lets the child end by itself; Run would otherwise wait for its full time limit.
    auto process = world.Run({}, {{"FAKE_FRAME_AUTOCLOSE", "1"}, {"FAKE_FRAME_SPLASH", c.enabled},
                                  {"FAKE_FRAME_EDITION", c.edition}});
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_THAT(world.Log(), testing::Contains(QString(c.expected))) << c.enabled << " " << c.edition;
  }
}

TEST(HostStart, TerminationSignalsCloseTheFrameWindowAndSaveTheOptions) {
  for (int signal : {SIGTERM, SIGINT}) {
    HostWorld world;
    // No autoclose here, so the signal is what ends the child.
    auto process = world.Start({}, {{"FAKE_FRAME_QUIT", "0"}});
    // The idle entry shows that the loop is running; a signal sent sooner would reach a child that
    // is still starting.
    ASSERT_TRUE(world.WaitForLog("idle"));
    ::kill(static_cast<pid_t>(process->processId()), signal);
    ASSERT_TRUE(WaitForEnd(*process));
    // A signal left to its default action would kill the child and be reported as CrashExit.
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit) << signal;
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_TRUE(InOrder(world.Log(), {"close", "release"}));
    // The options store wrote its file when the frame released it.
    const QDir options(QString::fromStdString((world.ConfigFolder() / "Kestrune").string()));
    // A missing folder gives an empty list too, so this also fails when the folder was never made.
    EXPECT_FALSE(options.entryList(QDir::Files).isEmpty()) << signal;
  }
}

}  // namespace
}  // namespace kestrune::test
