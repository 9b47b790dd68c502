#include "moniker_queue_fixture.h"

#include <QCoreApplication>
#include <QFile>

#include "MonikerMan.h"
#include "MonikerManText.h"

namespace moniker_test {
namespace {

std::u16string UniqueCallbackName() {
  static int counter = 0;
  return u"MonikerQueueTest" + QString::number(++counter).toStdU16String();
}

}  // namespace

MonikerQueueTest::MonikerQueueTest() : m_recorder(UniqueCallbackName()) {}

MonikerQueueTest::~MonikerQueueTest() {
  ReleaseQueue();
  // Transfers and replies are freed from the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

IMonikerMan& MonikerQueueTest::Queue() {
  if (!m_queue) {
    m_queue = new CQuorObject<quorrtu::CMonikerMan>(m_stallTimeout);
    m_queue->AddRef();
    m_queue->SetCallbackName(m_recorder.Name().c_str());
  }
  return *m_queue;
}

void MonikerQueueTest::ReleaseQueue() {
  if (m_queue) std::exchange(m_queue, nullptr)->Release();
}

void MonikerQueueTest::AddTask(const std::u16string& url, const std::u16string& target, const char16_t* title) {
  ASSERT_EQ(Queue().AddTask(title, url.c_str(), target.c_str(), u"GET", u""), S_OK);
}

QByteArray MonikerQueueTest::Contents(const QString& name) const {
  QFile file(m_dir.filePath(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

std::vector<Notification> MonikerQueueTest::Downloaded(const std::u16string& url, int bodySize, bool withLength,
                                                       int start) const {
  const std::u16string size = quorrtu::ByteSizeText(bodySize);
  const std::u16string sizes = withLength ? u"(" + size + u" / " + size + u")" : u"(" + size + u")";
  const int end = start + 100;
  return {
      Progress(0, start, u"Connecting to: 127.0.0.1"),
      Progress(0, start, u"Sending information to server ..."),
      Progress(0, start, u"Downloading ..."),
      Progress(100, end, u"Downloading " + url + u" " + sizes),
      Progress(100, end, u"Completing " + url),
      Progress(100, end, u"Completing " + url),
      TaskDone(100, end, u"Completing " + url),
  };
}

std::vector<Notification> Concat(std::initializer_list<std::vector<Notification>> parts) {
  std::vector<Notification> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace moniker_test
