#include "ds_client.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "IKestrunePipeServer.h"
#include "KestrunePseudoUrl.h"
#include "platform/folders.h"
#include "platform/text.h"
#include "server_fixture.h"

namespace dstest {

Client::Client() {
  const std::string path = (plat::RuntimeFolder() / plat::Utf16ToUtf8(KESTRUNE_DATA_SERVER_PIPE)).string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(m_fd);
    m_fd = -1;
  }
}

Client::~Client() {
  if (m_fd >= 0) close(m_fd);
}

void Client::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ASSERT_GT(sent, 0);
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

void Client::CloseWrites() { shutdown(m_fd, SHUT_WR); }

std::string Client::ReadAll() {
  std::string all;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = recv(m_fd, buffer, sizeof buffer, 0)) > 0) all.append(buffer, static_cast<std::size_t>(got));
  return all;
}

Reply SplitReply(const std::string& raw) {
  Reply reply;
  const std::size_t headerEnd = raw.find("\n\n");
  if (headerEnd == std::string::npos) return reply;
  const std::string header = raw.substr(0, headerEnd + 1);
  EXPECT_EQ(header.rfind("Content-Length: ", 0), 0u) << header;
  const std::size_t typeAt = header.find("\nContent-Type: ");
  if (typeAt != std::string::npos) reply.type = header.substr(typeAt + 15, header.find('\n', typeAt + 1) - typeAt - 15);
  reply.body = raw.substr(headerEnd + 2);
  EXPECT_EQ(std::stoul(header.substr(16)), reply.body.size());
  return reply;
}

Reply Exchange(std::string_view request) {
  Client client;
  EXPECT_TRUE(client.Connected());
  if (!client.Connected()) return {};
  client.Send(request);
  return SplitReply(client.ReadAll());
}

Reply Get(std::string_view path) { return Exchange("GET /" DATA_SERVER_HOST "/" + std::string(path) + "\n\n"); }

Reply Post(std::string_view path, std::string_view body) {
  return Exchange("POST /" DATA_SERVER_HOST "/" + std::string(path) + "\nContent-Length: " +
                  std::to_string(body.size()) + "\n\n" + std::string(body));
}

bool ServerTest::Listening() {
  for (int i = 0; i < 100; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(10)))
    if (Client().Connected()) return true;
  return false;
}

}  // namespace dstest
