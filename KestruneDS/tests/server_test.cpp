// The socket server: starting and stopping, requests that arrive in pieces,
// limits, concurrent clients and the peer check.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "KestrunePseudoUrl.h"
#include "ds_client.h"
#include "ds_environment.h"
#include "server_fixture.h"
#include "SocketIo.h"
#include "platform/folders.h"
#include "platform/testing/unprivileged.h"

namespace kestruneds {
namespace {

using dstest::Client;
using namespace std::chrono_literals;

const std::string kCssRequest = "GET /" DATA_SERVER_HOST "/retrieve/res/start.css\n\n";

using DsServer = dstest::ServerTest;

TEST_F(DsServer, FactoryMakesTheServerByItsExactName) {
  EXPECT_FALSE(CreateObject<IKestrunePipeServer>(u"KestruneDS", u"ikestrunepipeserver"));
  const auto server = CreateObject<IKestrunePipeServer>(u"KestruneDS", u"IKestrunePipeServer");
  ASSERT_TRUE(server);
  EXPECT_EQ(server->Reserved(), E_NOTIMPL);
}

TEST_F(DsServer, StartsAndStopsTwice) {
  EXPECT_EQ(m_server->Start(), S_OK);  // running: nothing happens
  EXPECT_EQ(dstest::Exchange(kCssRequest).type, "text/css");
  EXPECT_EQ(m_server->Stop(), S_OK);
  EXPECT_EQ(m_server->Stop(), S_OK);
  EXPECT_FALSE(Client().Connected());
  EXPECT_EQ(m_server->Start(), S_OK);
  ASSERT_TRUE(Listening());
  EXPECT_EQ(dstest::Exchange(kCssRequest).type, "text/css");
}

TEST_F(DsServer, SocketIsPrivateToItsUser) {
  struct stat info {};
  ASSERT_EQ(stat((plat::RuntimeFolder() / "KestruneDataServerPipe").c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0077, 0u);
}

TEST_F(DsServer, RequestSplitAcrossTwoWrites) {
  Client client;
  EXPECT_TRUE(client.Send(kCssRequest.substr(0, 20)));
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(client.Send(kCssRequest.substr(20)));
  EXPECT_EQ(dstest::SplitReply(client.ReadAll()).type, "text/css");
}

TEST_F(DsServer, PostBodyThatComesLaterIsWaitedFor) {
  const std::string body = "<notes>Written later</notes>";
  Client client;
  EXPECT_TRUE(client.Send("POST /" DATA_SERVER_HOST "/update/?recordtype=collectionnotes\nContent-Length: " +
              std::to_string(body.size()) + "\n\n"));
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(client.Send(body.substr(0, 10)));
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(client.Send(body.substr(10)));
  const auto reply = dstest::SplitReply(client.ReadAll());
  EXPECT_EQ(reply.body, "<Operation>Successful</Operation>");
  EXPECT_EQ(reply.type, "text/xml");
}

TEST_F(DsServer, CutOrOversizedRequestsAreNotAnswered) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"body cut short", "POST /" DATA_SERVER_HOST "/update/?recordtype=collectionnotes\nContent-Length: 100\n\n<notes>"},
      {"nothing at all", ""},
  };
  for (const auto& c : cases) {
    Client client;
    EXPECT_TRUE(client.Send(c.bytes));
    client.CloseWrites();
    EXPECT_EQ(client.ReadAll(), "") << c.name;
  }
}

// A request whose body is `size` bytes, all of them sent.
std::string CssRequestWithBody(std::size_t size) {
  return "GET /" DATA_SERVER_HOST "/retrieve/res/start.css\nContent-Length: " + std::to_string(size) + "\n\n" +
         std::string(size, 'b');
}

TEST_F(DsServer, BodyOfExactlyTheCapIsServedAndOneByteMoreIsRefused) {
  {
    Client client;
    EXPECT_TRUE(client.Send(CssRequestWithBody(kMaxBody)));
    EXPECT_EQ(dstest::SplitReply(client.ReadAll()).type, "text/css");
  }
  Client client;
  client.Send(CssRequestWithBody(kMaxBody + 1));  // the server may close before all is sent
  client.CloseWrites();
  EXPECT_EQ(client.ReadAll(), "");
}

// A request for the style sheet whose header ends after `headerBytes` bytes.
std::string CssRequestWithHeaderOf(std::size_t headerBytes) {
  std::string header = "GET /" DATA_SERVER_HOST "/retrieve/res/start.css\nX-Padding: ";
  header.resize(headerBytes, 'p');
  return header + "\n\n";
}

TEST_F(DsServer, HeaderLimitCountsTheBytesBeforeItsEnd) {
  // Sent at once, the end of the longer header arrives in the server's second read.
  EXPECT_EQ(dstest::Exchange(CssRequestWithHeaderOf(kMaxHeader)).type, "text/css");
  const auto reply = dstest::Exchange(CssRequestWithHeaderOf(kMaxHeader + 1));
  EXPECT_EQ(reply.type, "text/html");
  EXPECT_NE(reply.body.find("could not be made"), std::string::npos);
}

TEST_F(DsServer, HeaderWithoutItsEndGetsTheErrorPage) {
  Client client;
  EXPECT_TRUE(client.Send("GET /" DATA_SERVER_HOST "/retrieve/" + std::string(9000, 'a')));
  const auto reply = dstest::SplitReply(client.ReadAll());
  EXPECT_EQ(reply.type, "text/html");
  EXPECT_NE(reply.body.find("could not be made"), std::string::npos);
}

TEST_F(DsServer, SecondClientIsServedWhileTheFirstIsStillWriting) {
  Client first;
  EXPECT_TRUE(first.Send(kCssRequest.substr(0, 20)));
  EXPECT_EQ(dstest::Get("retrieve/res/start.js").type, "text/javascript");
  EXPECT_TRUE(first.Send(kCssRequest.substr(20)));
  EXPECT_EQ(dstest::SplitReply(first.ReadAll()).type, "text/css");
}

TEST_F(DsServer, ConcurrentClientsEachGetTheirOwnReply) {
  const std::string paths[] = {"retrieve/res/start.css", "retrieve/res/start.js", "retrieve/res/error-selempty.htm"};
  const std::string types[] = {"text/css", "text/javascript", "text/html"};
  std::vector<std::thread> clients;
  std::string got[12];
  for (int i = 0; i < 12; ++i)
    clients.emplace_back([&, i] { got[i] = dstest::Get(paths[i % 3]).type; });
  for (auto& client : clients) client.join();
  for (int i = 0; i < 12; ++i) EXPECT_EQ(got[i], types[i % 3]) << i;
}

TEST_F(DsServer, StopEndsSilentConnections) {
  Client silent;
  EXPECT_TRUE(silent.Send("GET /" DATA_SERVER_HOST "/retr"));
  std::this_thread::sleep_for(50ms);
  m_server->Stop();  // returns although the client never finishes
  EXPECT_EQ(silent.ReadAll(), "");
}

// The frame's order at a reconnect and at the end: the server stops, which
// waits for the connections it serves, before the library closes its
// workers. Under AddressSanitizer a page still being made on a released
// worker would show.
TEST_F(DsServer, CloseAndReconnectWhilePagesAreServed) {
  const std::string page = "GET /" DATA_SERVER_HOST "/retrieve/?output=html&style=virtualshelfcrop&records=id[" +
                           std::to_string(dstest::Items()[0].id) + "]&recordtype=item\n\n";
  const char16_t* text = nullptr;
  ASSERT_EQ(dstest::DataLayer()->GetConnectionString(&text), S_OK);
  const std::u16string connection = std::u16string(text).replace(0, 1, u"O");  // reopen, not create
  std::atomic<bool> done{false};
  std::atomic<int> served{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!done) {
        Client client;
        if (client.Connected() && client.Send(page) && !client.ReadAll().empty()) ++served;
      }
    });
  }
  // Each round waits for a few more pages, so that some are in flight when the server stops.
  const auto serveMore = [&served] {
    const int target = served + 3;
    for (int wait = 0; wait < 1000 && served < target; ++wait) std::this_thread::sleep_for(10ms);
    return served >= target;
  };
  for (int round = 0; round < 5; ++round) {
    EXPECT_TRUE(serveMore()) << round;
    m_server->Stop();
    int result = 0;
    EXPECT_EQ(dstest::DataLayer()->Open(connection.c_str(), &result), S_OK);  // closes the workers first
    m_server->Start();
  }
  EXPECT_TRUE(serveMore());
  m_server->Stop();
  dstest::DataLayer()->Close();
  done = true;
  for (std::thread& reader : readers) reader.join();
  int result = 0;
  ASSERT_EQ(dstest::DataLayer()->Open(connection.c_str(), &result), S_OK);
}

TEST_F(DsServer, PeerOfAnotherUserIsNotServed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  const std::string path = (plat::RuntimeFolder() / "KestruneDataServerPipe").string();
  // Opened up here so that only the peer check stands between the other user and the server.
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(chmod(plat::RuntimeFolder().c_str(), 0755), 0);
  const int result = kestrune::testing::RunUnprivileged([&path] {
    Client client(path);
    if (!client.Connected()) return 3;
    // A refused peer may be closed before its request is written: not served either.
    if (!client.Send(kCssRequest)) return 0;
    return client.ReadAll().empty() ? 0 : 1;
  });
  chmod(plat::RuntimeFolder().c_str(), 0700);
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace kestruneds
