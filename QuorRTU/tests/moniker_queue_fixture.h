#pragma once
// A download queue with a short stall watchdog, a local HTTP server, a
// temporary folder for the targets and a recorder of the notifications.
#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "IMonikerMan.h"
#include "moniker_http_server.h"
#include "moniker_recorder.h"

namespace moniker_test {

class MonikerQueueTest : public ::testing::Test {
protected:
  MonikerQueueTest();
  ~MonikerQueueTest() override;

  // The queue under test, created on first use.
  IMonikerMan& Queue();
  // Releases the queue now (also from inside one of its notifications).
  void ReleaseQueue();
  void UseStallTimeout(std::chrono::milliseconds timeout) { m_stallTimeout = timeout; }

  std::u16string Url(const QString& path) const { return m_server.Url(path).toStdU16String(); }
  std::u16string Target(const QString& name) const { return m_dir.filePath(name).toStdU16String(); }
  void AddTask(const std::u16string& url, const std::u16string& target, const char16_t* title = u"");
  // The files left in the target folder, sorted.
  QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }
  QByteArray Contents(const QString& name) const;

  // The notifications of a task whose body arrives in one piece; `start` is
  // the overall progress before it.
  std::vector<Notification> Downloaded(const std::u16string& url, int bodySize, bool withLength, int start) const;

  TestHttpServer m_server;
  QTemporaryDir m_dir;
  NotificationRecorder m_recorder;

private:
  std::chrono::milliseconds m_stallTimeout = std::chrono::seconds(5);
  IMonikerMan* m_queue = nullptr;
};

std::vector<Notification> Concat(std::initializer_list<std::vector<Notification>> parts);

}  // namespace moniker_test
