// The progress window: where it stands, that the user cannot close it during
// the install, and how the bar's progress adds up.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "MainFrame.h"
#include "updater_fixture.h"

namespace fs = std::filesystem;
using namespace quorzad_test;

namespace {

quorzad::UpdaterOptions Options(const fs::path& package, const fs::path& program) {
  quorzad::UpdaterOptions options;
  options.package = package;
  options.waitFor = quorzad::CanonicalProgramPath(program);
  options.key = quorzad::DecodePublicKey(ReadFile(TestDataFolder() / "test.pub"));
  options.architecture = "x86_64";
  return options;
}

TEST_F(UpdaterTest, TheWindowStandsAtTheBottomRightOfTheWorkArea) {
  quorzad::CMainFrame frame(Options(m_package, m_program / "Kestrune"));
  frame.Start();
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(frame.frameGeometry().bottomRight(), work.bottomRight());
  EXPECT_GT(frame.width(), 100);
  EXPECT_GT(frame.height(), 50);
}

TEST_F(UpdaterTest, TheUserCannotCloseTheWindowDuringTheInstall) {
  WriteSignedPackage(m_package, NewPackage());
  quorzad::CMainFrame frame(Options(m_package, m_program / "Kestrune"));
  bool closed = false;
  frame.SetClosedHandler([&] { closed = true; });
  {
    // Holding the thread's lock holds the install at its first report.
    std::lock_guard hold(frame.SetupThread().Lock());
    frame.Start();
    frame.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.SetupThread().IsRunning(); }, 10000));
    frame.close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame.isVisible());
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 10000));
  EXPECT_FALSE(frame.isVisible());
  EXPECT_EQ(frame.ExitCode(), 0);
  EXPECT_EQ(ReadFile(m_program / "QuorNew.so"), "new component");
}

TEST_F(UpdaterTest, ClosingWhileWaitingInstallsNothing) {
  WriteSignedPackage(m_package, NewPackage());
  const std::string before = Digest();
  quorzad::CMainFrame frame(Options(m_package, m_program / "Kestrune"));
  frame.Start();
  frame.show();
  frame.close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.isVisible(); }, 10000));
  EXPECT_EQ(frame.ExitCode(), 1);
  QTest::qWait(1200);  // past the ticks that would have started the install
  EXPECT_EQ(Digest(), before);
}

TEST(ProgressAccumulator, AddsUpToTheTotal) {
  struct Step {
    enum { Reset, Add } kind;
    std::int32_t value;
    std::int32_t total, position;  // shown afterwards
  };
  const Step steps[] = {
      {Step::Add, 400, 0, 0},  // before any reset: nothing, the hatch shows
      {Step::Reset, 1000, 1000, 0},     {Step::Add, 400, 1000, 400}, {Step::Add, 400, 1000, 800},
      {Step::Add, 400, 1000, 1000},     // capped at the total
      {Step::Reset, 500, 500, 0},       // a second reset starts again
      {Step::Add, 100, 500, 100},
  };
  quorzad::ProgressAccumulator progress;
  for (const Step& step : steps) {
    step.kind == Step::Reset ? progress.Reset(step.value) : progress.Add(step.value);
    EXPECT_EQ(progress.Total(), step.total);
    EXPECT_EQ(progress.Position(), step.position);
  }
}

}  // namespace
