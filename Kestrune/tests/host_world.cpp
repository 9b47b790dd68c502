/*
 * Gives each test a temporary folder tree of its own and runs the test program in it as a child
 * process. Start points the child's home, config, data and runtime variables into that tree, and
 * Run adds the wait for the end. What the child did comes back through frame.log, which is read
 * again from disk on each look, so WaitForLog can poll it while the child is still running.
 */
#include "host_world.h"

#include <QFile>
#include <QThread>

#include <chrono>

namespace kestrune::test {

namespace fs = std::filesystem;

HostWorld::HostWorld() {
  for (const char* folder : {"home", "config", "data", "runtime"}) fs::create_directory(Root() / folder);
  // The runtime folder must be closed to other users, whatever the umask left open on creation; a
  // start does not use one that others can enter.
  fs::permissions(RuntimeFolder(), fs::perms::owner_all, fs::perm_options::replace);
}

std::unique_ptr<QProcess> HostWorld::Start(const QStringList& arguments, const Settings& settings) const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const auto path = [this](const char* name) { return QString::fromStdString((Root() / name).string()); };
  environment.insert("HOME", path("home"));
  environment.insert("XDG_CONFIG_HOME", path("config"));
  environment.insert("XDG_DATA_HOME", path("data"));
  environment.insert("XDG_RUNTIME_DIR", path("runtime"));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("FAKE_FRAME_LOG", m_dir.filePath("frame.log"));
  environment.insert("KESTRUNE_TEST_BOX_LOG", BoxLogPath());
  // Inserted last, so that a test's setting wins over a variable of the same name set above.
  for (const auto& [name, value] : settings) environment.insert(name, value);
  auto process = std::make_unique<QProcess>();
  process->setProcessEnvironment(environment);
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process->start(QStringLiteral(TEST_PROGRAM_PATH), arguments);
  // Callers pass processId() to kill, so the child has to be running before they get it.
  process->waitForStarted();
  return process;
}

std::unique_ptr<QProcess> HostWorld::Run(const QStringList& arguments, const Settings& settings) const {
  auto process = Start(arguments, settings);
  WaitForEnd(*process);
  return process;
}

QStringList HostWorld::Log() const {
  return ReadFile(m_dir.filePath("frame.log")).split(u'\n', Qt::SkipEmptyParts);
}

bool HostWorld::WaitForLog(const QString& line, int count, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Counts from the top of the log, so a second start in the same world has to be awaited with
  // count 2.
  while (Log().count(line) < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QThread::msleep(20);
  }
  return true;
}

QString HostWorld::ReadFile(const QString& path) const {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool WaitForEnd(QProcess& process) { return process.waitForFinished(60000); }

bool InOrder(const QStringList& lines, const QStringList& expected) {
  qsizetype from = 0;
  for (const QString& line : expected) {
    from = lines.indexOf(line, from);
    if (from < 0) return false;
    // Steps past the match, so a line expected twice must occur twice: {"a", "a"} against {"a"}
    // finds index 0, then searches from 1 and fails.
    ++from;
  }
  return true;
}

}  // namespace kestrune::test
