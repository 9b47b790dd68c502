// The request worker against a scripted stand-in of the data server.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "ErrorPage.h"
#include "KestruneProtocol.h"
#include "RequestWorker.h"
#include "PipeClient.h"
#include "SchemeHandler.h"
#include "platform/testing/unprivileged.h"
#include "scripted_server.h"

namespace {

using vostrel::CRequestWT;
using vostrel::Exchange;
using vostreltest::ScriptedServer;
using vostreltest::Step;
using namespace std::chrono_literals;

// QCoreApplication keeps using argc and argv after its construction, so they are stored beside it.
// As the last member, app is destroyed first, while the others still exist.
struct World {
  QTemporaryDir runtime;
  int argc = 1;
  char name[8] = "tests";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QCoreApplication> app;
};
World* g_world = nullptr;

class WorkerEnvironment final : public ::testing::Environment {
public:
  void SetUp() override {
    g_world = new World;
    // Set before any test runs, so the sockets belong in a temporary folder and not in the user's
    // own runtime folder.
    qputenv("XDG_RUNTIME_DIR", g_world->runtime.path().toUtf8());
    g_world->app = std::make_unique<QCoreApplication>(g_world->argc, g_world->argv);
  }
  void TearDown() override { delete g_world; }
};
// The initialiser registers the environment before main runs. The test framework takes ownership
// and deletes it.
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WorkerEnvironment);

constexpr const char* kAction = "GET kestrune://dataserver/retrieve/res/index.html\r\n";

// Runs one worker to its result, delivered through the event loop.
std::optional<Exchange> Fetch(const std::string& request = "GET /dataserver/retrieve/res/index.html\n\n") {
  // Declared before the worker, so it outlives the callback that writes to it.
  std::optional<Exchange> result;
  CRequestWT worker(request, kAction, [&](const Exchange& done) { result = done; });
  EXPECT_EQ(worker.Start(), 1);
  // The result comes as a queued call, so this thread must run its event loop to receive it. After
  // 30 seconds the optional is returned empty, and the caller's ASSERT_TRUE reports it.
  const QDeadlineTimer limit(30000);
  while (!result && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return result;
}

// The length comes first because FindHeader reads it only at the very start of the header.
std::string Header(std::size_t length, const char* type = "text/plain") {
  return "Content-Length: " + std::to_string(length) + "\nContent-Type: " + type + "\n\n";
}

TEST(RequestWorker, GathersTheWholeReply) {
  struct Case {
    const char* name;
    std::vector<Step> script;
    std::string type;
    std::string body;
  };
  const std::string big(20000, 'x');
  // The split reply promises 10 bytes and brings 5, so the client must wait through the 50 ms
  // pause for the rest. The 20000-byte body needs at least three reads of 8192. Without a length
  // only the server's close ends the reply. Bytes without a header end keep Exchange's default
  // type, while a header that names no type leaves it empty.
  const Case cases[] = {
      {"split reply", {{Header(10) + "01234"}, {"56789", 50}}, "text/plain", "0123456789"},
      {"reply over 8 KiB", {{Header(big.size(), "image/png") + big}}, "image/png", big},
      {"no Content-Length, then close", {{"Content-Type: text/css\n\nabc"}, {"def", 30}}, "text/css", "abcdef"},
      {"no header end", {{"just some bytes"}}, "text/html", "just some bytes"},
      {"no Content-Type", {{"Content-Length: 2\n\nok"}}, "", "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(c.script);
    const auto result = Fetch();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->mimeType, c.type);
    EXPECT_EQ(result->body, c.body);
    // The server publishes the request before it writes its first reply byte, so it is already
    // there when the result arrives.
    EXPECT_EQ(server.Request(), "GET /dataserver/retrieve/res/index.html\n\n");
  }
}

TEST(RequestWorker, NoBodyGivesTheErrorPage) {
  {
    // With an empty script the server reads the request and closes. That is no connection error,
    // so the page's error element stays empty and only the action is shown.
    ScriptedServer closesAtOnce({});
    const auto result = Fetch();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->mimeType, "text/html");
    EXPECT_NE(result->body.find("<pre id=\"error\"></pre>"), std::string::npos);
    EXPECT_NE(result->body.find("GET kestrune://dataserver/retrieve/res/index.html"), std::string::npos);
  }
  // No server at all: the socket is missing (ENOENT), after all attempts.
  const auto result = Fetch();
  // Ten attempts have nine pauses of 100 ms between them, so this result takes about 0.9 seconds.
  ASSERT_TRUE(result);
  EXPECT_NE(result->body.find("Cannot connect to the pipe. Error code: 2."), std::string::npos);
}

TEST(RequestWorker, RefusesRepliesOverTheCap) {
  // One byte over the cap is refused only after the reading. The header takes 50 bytes, so raw
  // reaches 67108915, still below the loop's limit of 67108864 + 8192 = 67117056; the check of the
  // body's size after SplitReply then rejects it.
  const std::string body(vostrel::kMaxReply + 1, 'z');
  ScriptedServer server({{Header(body.size(), "image/png") + body}});
  const auto result = Fetch();
  ASSERT_TRUE(result);
  // A page this short cannot contain the refused body.
  EXPECT_EQ(result->body.size() < 4096, true);
  EXPECT_NE(result->body.find("The reply is larger than 67108864 bytes."), std::string::npos);
}

TEST(RequestWorker, WaitsForASocketThatAppearsLater) {
  std::optional<Exchange> result;
  CRequestWT worker("GET /dataserver/x\n\n", kAction, [&](const Exchange& done) { result = done; });
  ASSERT_EQ(worker.Start(), 1);
  // The attempts at about 0, 100 and 200 ms find no socket. At 250 ms the server appears, well
  // before the last attempt at about 900 ms.
  QDeadlineTimer bindLater(250);
  while (!bindLater.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  ScriptedServer server({{Header(4) + "late"}});
  const QDeadlineTimer limit(30000);
  while (!result && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, "late");
}

TEST(RequestWorker, DestroyedMidReplyStopsAtOnce) {
  // The header promises 100 bytes but 9 come, and the connection stays open, so the client keeps
  // waiting for more.
  ScriptedServer server({{Header(100) + "only part"}}, /*holdOpen=*/true);
  bool delivered = false;
  {
    CRequestWT worker("GET /dataserver/x\n\n", kAction, [&](const Exchange&) { delivered = true; });
    ASSERT_EQ(worker.Start(), 1);
    const QDeadlineTimer limit(30000);
    // Once the request has been served, the worker is past connecting and writing, so its
    // destruction falls into the wait for the reply.
    while (server.Request().empty() && !limit.hasExpired())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }  // the server still holds the connection open: only the stop event ends the read
  // Gives a result that was queued despite the stop its chance to run before the check.
  QCoreApplication::processEvents();
  EXPECT_FALSE(delivered);
  const QDeadlineTimer limit(30000);
  while (!server.ClientClosed() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(server.ClientClosed());
}

TEST(ErrorPage, InsertsEscapedTextsByReplacement) {
  // The percent sequences must come out unchanged, which would fail if either text were used as a
  // format string.
  const std::string page = vostrel::ErrorPage("code %d <b>", "GET kestrune://dataserver/a?b=<i>&c=\"%s\"\r\n");
  EXPECT_NE(page.find("code %d &lt;b&gt;"), std::string::npos);
  EXPECT_NE(page.find("a?b=&lt;i&gt;&amp;c=&quot;%s&quot;"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
}

TEST(RequestPath, DecodesOnceAsUtf8) {
  struct Case {
    const char* url;
    std::optional<std::string> path;
  };
  // "%2541" must give "%41": a second decoding would turn it into "A". "%C3%A9" stays the two
  // UTF-8 bytes of one letter. The last two decode to line feeds and a NUL, so they give no path.
  const Case cases[] = {
      {"kestrune://dataserver/retrieve/?records=id[12]&x=1", "/dataserver/retrieve/?records=id[12]&x=1"},
      {"kestrune://dataserver/retrieve/My%20Cover.png", "/dataserver/retrieve/My Cover.png"},
      {"kestrune://dataserver/retrieve/caf%C3%A9.png", "/dataserver/retrieve/caf\xC3\xA9.png"},
      {"kestrune://dataserver/retrieve/%2541", "/dataserver/retrieve/%41"},
      {"kestrune://dataserver/update/?a%0A%0A<x/>", std::nullopt},
      {"kestrune://dataserver/retrieve/a%00b", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(vostrel::RequestPath(QUrl(QString::fromUtf8(c.url))), c.path) << c.url;
}

TEST(Send, PostsEveryBodyByteAndReadsTheReply) {
  ScriptedServer server({{"Content-Length: 34\nContent-Type: text/xml\n\n<Operation>Successful</Operation>"}});
  CQuorObject<vostrel::CKestruneProtocol> protocol;
  plat::BstrHolder type, text;
  // An array without a terminator, so sizeof is 5 and the NUL in the middle counts as a body byte.
  const char body[] = {'<', 'a', '\0', '/', '>'};
  ASSERT_EQ(protocol.Send(u"kestrune://dataserver/update/?recordtype=collectionnotes", body, sizeof body,
                          type.out(), text.out()),
            S_OK);
  EXPECT_EQ(type.view(), u"text/xml");
  EXPECT_EQ(text.view(), u"<Operation>Successful</Operation>");
  // The string is built with its size, because building it from the pointer alone would stop at
  // the NUL.
  EXPECT_EQ(server.Request(), "POST /dataserver/update/?recordtype=collectionnotes\nContent-Length: 5\n\n" +
                                 std::string(body, sizeof body));
}

TEST(Send, RefusesOtherAddressesAndGivesUpAfterItsLimit) {
  CQuorObject<vostrel::CKestruneProtocol> protocol;
  plat::BstrHolder type, text;
  // The first address has the wrong host, the second the wrong scheme. No server is running yet,
  // and the code expected is that of a bad argument, not of a failed exchange.
  EXPECT_EQ(protocol.Send(u"kestrune://elsewhere/update/", "", 0, type.out(), text.out()), E_INVALIDARG);
  EXPECT_EQ(protocol.Send(u"https://dataserver/update/", "", 0, type.out(), text.out()), E_INVALIDARG);
  // This server takes the request, then neither answers nor closes, so the call can end only by a
  // limit of its own.
  ScriptedServer silent({}, /*holdOpen=*/true);
  EXPECT_EQ(protocol.Send(u"kestrune://dataserver/update/", "x", 1, type.out(), text.out()), E_FAIL);
}

// The other user's listener reports 0 when its connection closed without a
// byte, 1 when a request came, 2 when nobody connected.
int ListenAsAnotherUser(const std::string& socketPath) {
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // bind creates the file before listen is called, so a client that found it in between would be
  // refused. The socket stays reachable after the rename, since the name leads to the same file.
  const std::string staging = socketPath + ".new";
  std::memcpy(address.sun_path, staging.c_str(), staging.size() + 1);
  if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0)
    return 3;
  rename(staging.c_str(), socketPath.c_str());  // appears only once it listens
  pollfd waiting{listener, POLLIN, 0};
  if (poll(&waiting, 1, 10000) != 1) return 2;
  const int connection = accept(listener, nullptr, nullptr);
  pollfd reading{connection, POLLIN, 0};
  // A byte or a close ends this wait early. After five seconds of neither, MSG_DONTWAIT keeps recv
  // from blocking, and the result is 0 as well.
  poll(&reading, 1, 5000);
  char byte = 0;
  return recv(connection, &byte, 1, MSG_DONTWAIT) > 0 ? 1 : 0;
}

TEST(RunRequest, SendsNothingToAServerOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
  QTemporaryDir shared;  // a folder where the other user can make its socket
  // QTemporaryDir makes its folder for the owner alone, so without this the other user could not
  // bind there.
  ASSERT_EQ(chmod(shared.path().toUtf8().constData(), 01777), 0);
  const std::string theirs = shared.filePath("listener").toStdString();
  const std::string ours = g_world->runtime.filePath("KestruneDataServerPipe").toStdString();
  std::optional<Exchange> exchange;
  // The client has a thread of its own because this one is held until the listener's result is
  // back. The rename is retried for about 10 seconds, as it fails until the listener's socket
  // exists.
  std::thread client([&] {
    // The other user's socket is put where the data server's belongs, as if it had listened there.
    for (int i = 0; i < 1000 && rename(theirs.c_str(), ours.c_str()) != 0; ++i) std::this_thread::sleep_for(10ms);
    // poll skips a negative descriptor, so -1 means that no stop event can end the waits.
    exchange = vostrel::RunRequest("GET /dataserver/retrieve/res/index.html\n\n", -1, vostrel::kNoDeadline);
  });
  const int listener = kestrune::testing::RunUnprivileged([&theirs] { return ListenAsAnotherUser(theirs); });
  client.join();
  // No ScriptedServer owns this socket, so the test clears the path itself.
  unlink(ours.c_str());
  // 0 also shows that the client did connect: with no connection the listener reports 2, and a
  // failed setup gives 3.
  EXPECT_EQ(listener, 0);
  ASSERT_TRUE(exchange);
  EXPECT_TRUE(exchange->body.empty());
  // Connect sets EPERM for such a peer and returns -1, so RunRequest leaves with this text before
  // it reaches WriteAll.
  EXPECT_NE(exchange->errorDetails, "");
}

}  // namespace
