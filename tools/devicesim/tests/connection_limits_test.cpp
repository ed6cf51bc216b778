// Clients that would hold the simulator up: slow or endless headers, a trickled TLS handshake.
// They are cut off while others are answered. Traffic stays on loopback, bounded in count and time.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "devicesim_testing/http_client.h"
#include "devicesim_testing/simulator_fixture.h"

namespace devicesim {
namespace {

using namespace std::chrono_literals;
using testing::HttpCall;
using testing::HttpReply;

// A TCP client on loopback that sends what it is told, when it is told.
class SlowClient {
 public:
  explicit SlowClient(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    EXPECT_EQ(::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }
  ~SlowClient() { ::close(fd_); }
  SlowClient(const SlowClient&) = delete;
  SlowClient& operator=(const SlowClient&) = delete;

  // Sends all of `bytes` unless the server stops taking them for a second or ends the connection.
  bool Offer(std::string_view bytes) {
    while (!bytes.empty()) {
      pollfd ready{fd_, POLLOUT, 0};
      if (::poll(&ready, 1, 1000) != 1) return false;
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // Whether the server has answered or ended the connection.
  bool Ended() const {
    pollfd ready{fd_, POLLIN | POLLRDHUP, 0};
    return ::poll(&ready, 1, 0) == 1;
  }
  // What the server sent, up to its end of the connection (or 5 s).
  std::string Reply() {
    std::string reply;
    char buffer[4096];
    pollfd ready{fd_, POLLIN, 0};
    while (::poll(&ready, 1, 5000) == 1) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      reply.append(buffer, static_cast<std::size_t>(n));
    }
    return reply;
  }

 private:
  int fd_;
};

class ConnectionLimitsTest : public testing::SimulatorFixture {
 protected:
  SimulatorOptions Options() const override {
    SimulatorOptions options;
    options.httpLimits.headerDeadline = 500ms;
    options.httpLimits.maxHeaderBytes = 16u << 10;
    return options;
  }

  // A normal request, sent on a thread of its own.
  std::future<HttpReply> NormalRequest(const std::string& url, const std::string& caFile = {}) {
    HttpCall call;
    call.url = url;
    call.body = "<REQUEST><COMMAND>GETMACHINESETTINGS</COMMAND></REQUEST>";
    call.caFile = caFile;
    call.timeoutMs = 5000;
    return std::async(std::launch::async, [call] { return testing::Send(call); });
  }

  // Gives each client `piece` every 100 ms until the server has ended every connection, for at
  // most `rounds` rounds; the number of connections it ended.
  static std::size_t Trickle(std::vector<std::unique_ptr<SlowClient>>& clients, const std::string& piece, int rounds) {
    std::size_t ended = 0;
    for (int round = 0; round < rounds && ended < clients.size(); ++round) {
      ended = 0;
      for (auto& client : clients) {
        if (client->Ended())
          ++ended;
        else
          client->Offer(piece);
      }
      std::this_thread::sleep_for(100ms);
    }
    return ended;
  }
};

TEST_F(ConnectionLimitsTest, TricklingClientsAreCutOffWhileOthersAreAnswered) {
  std::vector<std::unique_ptr<SlowClient>> slow;
  for (int i = 0; i < 40; ++i) {
    slow.push_back(std::make_unique<SlowClient>(HttpPort()));
    slow.back()->Offer("POST /cgi-bin/GetMachineSettings.cgi HTTP/1.1\r\nHost: device\r\n");
  }
  std::future<HttpReply> normal = NormalRequest(HttpUrl("/cgi-bin/GetMachineSettings.cgi"));
  EXPECT_EQ(Trickle(slow, "X-Slow: 1\r\n", 100), slow.size());
  const HttpReply reply = normal.get();
  EXPECT_EQ(reply.code, CURLE_OK) << curl_easy_strerror(reply.code);
  EXPECT_EQ(reply.status, 200);
  for (auto& client : slow) EXPECT_EQ(client->Reply().substr(0, 12), "HTTP/1.1 400");
}

TEST_F(ConnectionLimitsTest, EndlessHeadersAreCutOffAtTheCap) {
  SlowClient client(HttpPort());
  const std::string line = "X-Filler: " + std::string(1000, 'f') + "\r\n";
  std::size_t offered = 0;
  bool taken = client.Offer("GET /cgi-bin/GetMachineSettings.cgi HTTP/1.1\r\nHost: device\r\n");
  for (; taken && offered < (4u << 20); offered += line.size()) taken = client.Offer(line);
  taken = taken && client.Offer("\r\n");
  const std::string reply = client.Reply();
  EXPECT_LT(offered, 4u << 20);
  EXPECT_TRUE(reply.empty() || reply.starts_with("HTTP/1.1 400")) << reply.substr(0, 40);
  // The simulator goes on answering.
  EXPECT_EQ(NormalRequest(HttpUrl("/cgi-bin/GetMachineSettings.cgi")).get().status, 200);
}

TEST_F(ConnectionLimitsTest, ATrickledTlsHandshakeIsCutOff) {
  std::vector<std::unique_ptr<SlowClient>> slow;
  for (int i = 0; i < 20; ++i) {
    slow.push_back(std::make_unique<SlowClient>(HttpsPort()));
    slow.back()->Offer("\x16\x03\x01\x02\x00");  // a TLS record of 512 bytes begins
  }
  std::future<HttpReply> normal = NormalRequest(HttpsUrl("/cgi-bin/GetMachineSettings.cgi"), CertificateFile());
  EXPECT_EQ(Trickle(slow, std::string(1, '\x01'), 100), slow.size());
  EXPECT_EQ(normal.get().status, 200);
}

// The simulator's own limits: a header deadline of 10 s, a keep-alive time of 1 s.
using FirstRequestTest = testing::SimulatorFixture;

// A client slowed down between connecting and sending is answered: its first request has the
// header deadline to begin, not the keep-alive time between requests. A silent connection still
// lets the simulator stop: it is ended by the time the stop returns.
TEST_F(FirstRequestTest, MayBeginAfterTheKeepAliveTimeAndASilentOneDoesNotHoldUpTheStop) {
  SlowClient late(HttpPort());
  const SlowClient silent(HttpPort());
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(late.Offer("GET /cgi-bin/GetMachineSettings.cgi HTTP/1.1\r\nHost: device\r\nConnection: close\r\n\r\n"));
  EXPECT_EQ(late.Reply().substr(0, 9), "HTTP/1.1 ");
  EXPECT_FALSE(silent.Ended());
  Sim().Stop();
  EXPECT_TRUE(silent.Ended());
}

}  // namespace
}  // namespace devicesim
