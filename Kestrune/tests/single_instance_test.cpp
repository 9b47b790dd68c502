// A second start hands its command line to the running instance: child
// processes of the test program against each other and against the test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include "HandOff.h"
#include "SingleInstance.h"
#include "host_world.h"

namespace kestrune::test {
namespace {

class SingleInstanceTest : public testing::Test {
protected:
  void TearDown() override {
    if (m_first) {
      ::kill(static_cast<pid_t>(m_first->processId()), SIGTERM);
      WaitForEnd(*m_first);
    }
  }

  void StartFirst() {
    m_first = m_world.Start();
    ASSERT_TRUE(m_world.WaitForLog("idle"));
  }

  HostWorld m_world;
  std::unique_ptr<QProcess> m_first;
};

TEST(SingleInstance, SecondStartHandsItsCommandLineToTheRunningInstance) {
  const QString tooLong(1100, u'a');
  const struct {
    QStringList arguments;
    QStringList expected;
  } cases[] = {
      {{"/srv/my library.kdb"}, {"raised", "copydata e101 2048 0 \"/srv/my library.kdb\""}},
      {{}, {"raised"}},         // no text: only raise the window
      {{tooLong}, {"raised"}},  // refused whole, not cut
      {{QString(1023, u'b')}, {"raised", "copydata e101 2048 0 " + QString(1023, u'b')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.value(0).left(40).toStdString());
    // The first instance starts minimized, so its raise shows in the log.
    HostWorld world;
    auto first = world.Start();
    ASSERT_TRUE(world.WaitForLog("idle"));
    const qsizetype before = world.Log().size();
    auto second = world.Run(c.arguments);
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    // The second start returns once the first has handled its record.
    const QStringList handOff = world.Log().mid(before).filter(QRegularExpression("^(raised|copydata )"));
    EXPECT_EQ(handOff, c.expected);
    EXPECT_EQ(world.Log().count("construct"), 1);
    ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
    EXPECT_TRUE(WaitForEnd(*first));
  }
}

TEST(SingleInstance, ABoxOpenLongerThanTheHandOffMayTakeOutlivesItsSocket) {
  HostWorld world;
  SingleInstance first(world.RuntimeFolder());
  ASSERT_TRUE(first.Acquire());
  std::vector<std::u16string> handled;
  bool boxClosed = false;
  ASSERT_TRUE(first.Listen([&](const std::u16string& text) {
    handled.push_back(text);
    // Stands in for an error box left open past the 5 s a sender is given.
    QEventLoop box;
    QTimer::singleShot(6000, &box, &QEventLoop::quit);
    box.exec();
    boxClosed = true;
  }));
  std::thread second([&world] {
    SingleInstance sender(world.RuntimeFolder());
    HandOffRecord record;
    MakeHandOffRecord(u"missing.kdb", &record);
    sender.Send(record);
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return boxClosed; }, 30000));
  second.join();
  QTest::qWait(100);  // the socket's deferred deletion, if still pending
  EXPECT_EQ(handled, std::vector<std::u16string>{u"missing.kdb"});
}

TEST_F(SingleInstanceTest, RestartAfterAKilledInstanceTakesOver) {
  StartFirst();
  m_first->kill();  // SIGKILL: the lock file and the socket stay behind
  ASSERT_TRUE(WaitForEnd(*m_first));
  m_first = m_world.Start();
  ASSERT_TRUE(m_world.WaitForLog("idle", 2));
  auto third = m_world.Run({"after.kdb"});
  EXPECT_EQ(third->exitCode(), 0);
  EXPECT_THAT(m_world.Log(), testing::Contains(QString("copydata e101 2048 0 after.kdb")));
  EXPECT_EQ(m_world.Log().count("construct"), 2);
}

// Connects to the socket as uid 65534 in a forked child and sends a record;
// answers the child's exit code: 0 connect refused, 1 connected, 2 setup failed.
int ConnectAsOtherUser(const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) _exit(errno == EACCES ? 0 : 2);
    HandOffRecord record;
    MakeHandOffRecord(u"intruder.kdb", &record);
    // The server may already have closed: no SIGPIPE.
    [[maybe_unused]] const ssize_t sent = send(fd, &record, sizeof(record), MSG_NOSIGNAL);
    char byte;
    [[maybe_unused]] const ssize_t n = read(fd, &byte, 1);  // until the server closes
    _exit(1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SingleInstanceTest, OtherUsersCannotReachTheSocket) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  StartFirst();
  const std::string path = (m_world.RuntimeFolder() / kHandOffSocketName).string();
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  // Only the socket's own mode stands in the way.
  ASSERT_EQ(chmod(m_world.Root().c_str(), 0755), 0);
  ASSERT_EQ(chmod(m_world.RuntimeFolder().c_str(), 0755), 0);
  EXPECT_EQ(ConnectAsOtherUser(path), 0);
  // Opened up, the peer check still refuses the record.
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  EXPECT_EQ(ConnectAsOtherUser(path), 1);
  // Closed again: a runtime folder others can enter is not used by a later start.
  ASSERT_EQ(chmod(m_world.RuntimeFolder().c_str(), 0700), 0);
  auto own = m_world.Run({"own.kdb"});
  const QStringList log = m_world.Log();
  EXPECT_THAT(log, testing::Not(testing::Contains(QString("copydata e101 2048 0 intruder.kdb"))));
  EXPECT_THAT(log, testing::Contains(QString("copydata e101 2048 0 own.kdb")));
}

// The test holds the lock in place of a first instance that is still starting.
class LockHeldTest : public testing::Test {
protected:
  void SetUp() override {
    m_lock.setStaleLockTime(0);
    ASSERT_TRUE(m_lock.tryLock(0));
  }

  HostWorld m_world;
  QLockFile m_lock{QString::fromStdString((m_world.RuntimeFolder() / kInstanceLockName).string())};
};

TEST_F(LockHeldTest, WithoutAServerTheSecondStartDropsItsRecordAndEnds) {
  auto second = m_world.Run({"dropped.kdb"});
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_TRUE(m_world.Log().isEmpty());
}

TEST_F(LockHeldTest, TheRecordOnTheWireIsTheFixedBlock) {
  QLocalServer server;
  const QString path = QString::fromStdString((m_world.RuntimeFolder() / kHandOffSocketName).string());
  ASSERT_TRUE(server.listen(path));
  auto second = m_world.Start({"C:/x y.kdb"});
  ASSERT_TRUE(server.waitForNewConnection(30000));
  QLocalSocket* socket = server.nextPendingConnection();
  QByteArray bytes;
  while (bytes.size() < static_cast<qsizetype>(sizeof(HandOffRecord)) && socket->waitForReadyRead(30000)) {
    bytes += socket->readAll();
  }
  ASSERT_EQ(bytes.size(), static_cast<qsizetype>(sizeof(HandOffRecord)));
  HandOffRecord record;
  std::memcpy(&record, bytes.constData(), sizeof(record));
  EXPECT_EQ(record.dwData, 0xE101u);
  EXPECT_EQ(record.cbData, 2048u);
  const std::u16string expected = u"\"C:/x y.kdb\"";
  EXPECT_EQ(std::u16string(record.text), expected);
  for (std::size_t i = expected.size(); i < kHandOffTextUnits; ++i) ASSERT_EQ(record.text[i], u'\0') << i;
  socket->disconnectFromServer();
  ASSERT_TRUE(WaitForEnd(*second));
  EXPECT_EQ(second->exitCode(), 0);
}

}  // namespace
}  // namespace kestrune::test
