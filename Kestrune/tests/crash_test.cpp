// Faults in child processes: the report, the crash box (recorded) and the
// crash mail (a recording xdg-email on the PATH).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <csignal>

#include "host_world.h"

namespace kestrune::test {
namespace {

// The log gives the box's title, then its flags in hexadecimal: 0x10 | 0x01 is written as 11.
constexpr char kBoxHead[] = "Kestrune|11\n";  // MB_ICONERROR | MB_OKCANCEL

// Runs the program in a child process with a crash kind set for the fake frame, then reads back
// the files it left: the report, the box log and the mail log. m_settings holds what the runs
// share; Crash works on a copy, so the settings of one case do not reach the next.
class CrashTest : public testing::Test {
protected:
  void SetUp() override {
    const QString bin = QString::fromStdString((m_world.Root() / "bin").string());
    std::filesystem::create_directory(bin.toStdString());
    // Stands in for the user's mail program: records its arguments.
    QFile mailer(bin + "/xdg-email");
    ASSERT_TRUE(mailer.open(QIODevice::WriteOnly));
    // Each argument gets a line of its own, so the log shows where one ends. The file is
    // overwritten, not appended to, so it holds the last call.
    mailer.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$MAIL_LOG\"\n");
    mailer.close();
    mailer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The recorder's folder comes first in PATH, so it is found before an installed xdg-email.
    m_settings = {{"PATH", bin + ":" + qEnvironmentVariable("PATH")}, {"MAIL_LOG", MailLogPath()}};
  }

  std::unique_ptr<QProcess> Crash(const QString& kind, Settings extra = {}) {
    Settings settings = m_settings;
    settings["FAKE_FRAME_CRASH"] = kind;
    // Crashing in its constructor, the frame has not yet made the user's folders.
    if (kind == "construct") std::filesystem::remove_all(m_world.DataFolder() / "Kestrune");
    // These come last, so a test can replace a shared setting as well as add one.
    for (const auto& [name, value] : extra) settings[name] = value;
    return m_world.Run({"crash.kdb"}, settings);
  }

  QString Report() const { return m_world.ReadFile(QString::fromStdString(m_world.ReportPath().string())); }
  QString Boxes() const { return m_world.ReadFile(m_world.BoxLogPath()); }
  QString MailLogPath() const { return QString::fromStdString((m_world.Root() / "mail.log").string()); }
  QString ReportPathText() const { return QString::fromStdString(m_world.ReportPath().string()); }

  HostWorld m_world;
  Settings m_settings;
};

TEST_F(CrashTest, FaultsWriteAReportAndTellTheUser) {
  // `worker` marks a fault outside the main thread. An exception that leaves a thread's function
  // ends in std::terminate, which aborts, so that case expects SIGABRT and not a signal of its
  // own.
  const struct {
    const char* kind;
    int signal;
    bool worker;
    bool exception;
  } cases[] = {
      {"segv", SIGSEGV, false, false},
      {"overflow", SIGSEGV, false, false},
      {"worker", SIGSEGV, true, false},
      {"exception", SIGABRT, true, true},
      {"abort", SIGABRT, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Without the removal a case could pass on the box or the report of the case before it.
    QFile::remove(m_world.BoxLogPath());
    QFile::remove(ReportPathText());
    auto process = Crash(c.kind);
    // A written report ends the process with 128 + the signal number.
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    // On Linux SIGSEGV is 11 and SIGABRT is 6, so the codes are 139 and 134.
    EXPECT_EQ(process->exitCode(), 128 + c.signal);

    const QString report = Report();
    EXPECT_TRUE(report.startsWith("Kestrune crash report\nVersion: " KESTRUNE_VERSION "\n")) << report.toStdString();
    EXPECT_TRUE(report.contains(QString("Signal: %1 (").arg(c.signal)));
    EXPECT_EQ(report.contains("uncaught C++ exception"), c.exception);
    EXPECT_TRUE(report.contains("Command line: ")) << report.toStdString();
    EXPECT_TRUE(report.contains("\nRegisters:\n"));
    EXPECT_TRUE(report.contains("\nBacktrace:\n"));
    // The faulting thread is named: the worker's own id, else the main thread's (the process id).
    const QStringList log = m_world.Log();
    // The search runs from the end, so it finds the latest worker even if the log still holds
    // lines of earlier cases.
    const auto worker =
        std::find_if(log.rbegin(), log.rend(), [](const QString& l) { return l.startsWith("worker-thread "); });
    const QString pid = report.section("Process id: ", 1).section(u'\n', 0, 0);
    // "worker-thread " is 14 characters long, so what remains is the bare id.
    const QString thread = c.worker && worker != log.rend() ? worker->mid(14) : pid;
    EXPECT_FALSE(pid.isEmpty());
    // The newline in the searched text matters: without it the id 123 would also be found in 1234.
    EXPECT_EQ(report.contains("Thread id: " + pid + "\n"), !c.worker) << report.toStdString();
    EXPECT_TRUE(report.contains("Thread id: " + thread + "\n")) << report.toStdString();

    EXPECT_TRUE(Boxes().startsWith(kBoxHead + QString("Kestrune has encountered a severe problem")));
    // A recorded box ends with a line of two dashes, so a single one means that the user was told
    // once.
    EXPECT_EQ(Boxes().count("\n--\n"), 1);
    EXPECT_TRUE(Boxes().endsWith("\n\nSuccessfully saved dump file to:\n" + ReportPathText() + "\n\n--\n"))
        << Boxes().toStdString();
  }
}

TEST_F(CrashTest, WithoutTheDataFolderTheBoxSaysSoAndTheSignalTakesItsCourse) {
  // The fake frame crashes before the options store makes the user's folders.
  auto process = Crash("construct");
  // Error 2 is ENOENT: the folder for the report is gone. With no report written the child dies of
  // the signal itself, which QProcess reports as a crash and not as an exit code of 128 + n.
  EXPECT_EQ(process->exitStatus(), QProcess::CrashExit);
  EXPECT_FALSE(QFileInfo::exists(ReportPathText()));
  EXPECT_TRUE(Boxes().endsWith("\n\nFailed to create dump file:\n" + ReportPathText() + " (error 2)\n\n--\n"))
      << Boxes().toStdString();
}

TEST_F(CrashTest, MailIsOfferedOnlyWithAnAddressAndOnOk) {
  // The expected mail is the recorder's argument list in order: the fixed options, the attachment
  // if there is a report, and the address last.
  const QString subject = "--utf8\n--subject\nKestrune Crash Report\n--body\nKestrune Crash Report Content\n";
  const struct {
    const char* kind;
    const char* answer;
    const char* address;
    QString mail;  // empty: no mail
  } cases[] = {
      {"segv", "ok", "support@example.org", subject + "--attach\n" + ReportPathText() + "\nsupport@example.org\n"},
      {"segv", "cancel", "support@example.org", ""},
      {"segv", "ok", "", ""},
      {"construct", "ok", "support@example.org", subject + "support@example.org\n"},  // no report, no attachment
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.answer + " " + c.address);
    // No mail is expected as empty text, so the log of the first case would make the second one
    // fail.
    QFile::remove(MailLogPath());
    Crash(c.kind, {{"KESTRUNE_TEST_BOX_ANSWER", c.answer}, {"KESTRUNE_TEST_MAIL", c.address}});
    EXPECT_EQ(m_world.ReadFile(MailLogPath()), c.mail);
  }
}

}  // namespace
}  // namespace kestrune::test
