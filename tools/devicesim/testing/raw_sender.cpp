/*
 * Sends one job over a plain blocking TCP connection and reports socket failures as test failures.
 */
#include "devicesim_testing/raw_sender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace devicesim::testing {

int SendRawJob(std::uint16_t port, const std::string& bytes, bool close) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // MSG_NOSIGNAL turns a connection the peer has closed into a failed expectation instead of a
  // SIGPIPE that would end the test process.
  EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  if (close) ::close(fd);
  return fd;
}

}  // namespace devicesim::testing
