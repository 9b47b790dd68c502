#pragma once
// A private world for running the test program as a child process: its own
// home, config, data and runtime folders, the fake frame's log, and helpers
// to start the program and wait for what it logs.
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

namespace kestrune::test {

using Settings = std::map<QString, QString>;

class HostWorld {
public:
  HostWorld();

  std::filesystem::path Root() const { return m_dir.path().toStdString(); }
  std::filesystem::path DataFolder() const { return Root() / "data"; }
  std::filesystem::path ConfigFolder() const { return Root() / "config"; }
  std::filesystem::path RuntimeFolder() const { return Root() / "runtime"; }
  std::filesystem::path ReportPath() const { return DataFolder() / "Kestrune" / "KestruneErrorInfo.dmp"; }
  QString BoxLogPath() const { return m_dir.filePath("boxes.log"); }

  // Starts the test program with `arguments`; `settings` add to or replace
  // the world's environment.
  std::unique_ptr<QProcess> Start(const QStringList& arguments = {}, const Settings& settings = {}) const;
  // Starts it and waits until it has ended.
  std::unique_ptr<QProcess> Run(const QStringList& arguments = {}, const Settings& settings = {}) const;

  // The fake frame's log, one entry a line.
  QStringList Log() const;
  // Waits until the log holds `line` at least `count` times.
  bool WaitForLog(const QString& line, int count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  QString ReadFile(const QString& path) const;

private:
  QTemporaryDir m_dir;
};

// Waits for the end of the process; true when it ended in time.
bool WaitForEnd(QProcess& process);

// True when `expected` appear in `lines` in this order (others may lie between).
bool InOrder(const QStringList& lines, const QStringList& expected);

}  // namespace kestrune::test
