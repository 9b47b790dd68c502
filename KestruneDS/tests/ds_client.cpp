/*
 * Gives the tests whole requests: Get and Post build the text, Exchange sends it on a fresh
 * connection and reads the answer, and SplitReply takes that apart. Mismatches are reported as
 * test failures, but a Reply is still returned.
 */
#include "ds_client.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "KestrunePseudoUrl.h"
#include "server_fixture.h"

namespace dstest {

Reply SplitReply(const std::string& raw) {
  Reply reply;
  const std::size_t headerEnd = raw.find("\n\n");
  if (headerEnd == std::string::npos) return reply;
  const std::string header = raw.substr(0, headerEnd + 1);
  EXPECT_EQ(header.rfind("Content-Length: ", 0), 0u) << header;
  const std::size_t typeAt = header.find("\nContent-Type: ");
  // 15 is the length of "\nContent-Type: ". The header keeps its last line break, so the type has
  // an end even on the last line.
  if (typeAt != std::string::npos) reply.type = header.substr(typeAt + 15, header.find('\n', typeAt + 1) - typeAt - 15);
  reply.body = raw.substr(headerEnd + 2);
  EXPECT_EQ(std::stoul(header.substr(16)), reply.body.size());
  return reply;
}

Reply Exchange(std::string_view request) {
  Client client;
  EXPECT_TRUE(client.Connected());
  if (!client.Connected()) return {};
  EXPECT_TRUE(client.Send(request));
  return SplitReply(client.ReadAll());
}

Reply Get(std::string_view path) { return Exchange("GET /" DATA_SERVER_HOST "/" + std::string(path) + "\n\n"); }

Reply Post(std::string_view path, std::string_view body) {
  return Exchange("POST /" DATA_SERVER_HOST "/" + std::string(path) + "\nContent-Length: " +
                  std::to_string(body.size()) + "\n\n" + std::string(body));
}

bool ServerTest::Listening() {
  // Tries for about a second, 100 times with 10 ms between, since the listener opens its socket on
  // its own thread.
  for (int i = 0; i < 100; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(10)))
    if (Client().Connected()) return true;
  return false;
}

}  // namespace dstest
