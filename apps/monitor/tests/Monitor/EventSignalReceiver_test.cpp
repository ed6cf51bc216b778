#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "Monitor/EventSignal.h"
#include "Monitor/EventSignalReceiver.h"
#include "MonitorHost.h"
#include "System/ConfigSnapshot.h"

namespace Watchpost::Monitor::testing {
namespace {

// Sends `bytes` from `from` to the receiver's port on 127.0.0.1.
void SendDatagram(std::uint16_t port, const std::string& bytes, const char* from = "127.0.0.1") {
  // Zeroed, so the source port stays 0 and the system picks one; only the source address matters
  // to the tests.
  sockaddr_in source{};
  sockaddr_in target{};
  source.sin_family = target.sin_family = AF_INET;
  inet_pton(AF_INET, from, &source.sin_addr);
  inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
  target.sin_port = htons(port);
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&source), sizeof source), 0);
  // An empty string is still sent as a datagram, with a result of 0, which is what the test of
  // empty datagrams relies on.
  ASSERT_EQ(sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target),
            static_cast<ssize_t>(bytes.size()));
  close(s);
}

// Builds the identity of a device on HTTP port 80; passing nullopt for `https` gives a device
// without an HTTPS port.
MonitoredEntry::Distinction DeviceAt(const std::u16string& host, bool ssl = false,
                                     MonitoredEntry::OptionalInt https = 443) {
  MonitoredEntry::EntryProperty property;
  property.SetMFP(MonitoredEntry::MFP(std::nullopt, host, 80, https, ssl));
  return MonitoredEntry::Distinction(property);
}

// Records the sender of every signal; can hold a delivery until released, or throw.
class RecordingObserver : public EventSignalObserver {
 public:
  // The sender is recorded before the hold, so WaitFor can return while the delivery is still in
  // progress. Waiting releases mutex_, which lets Hold and WaitFor run meanwhile.
  void OnSignal(const Signal& signal) override {
    std::unique_lock lock(mutex_);
    // The cast is unchecked: this observer may only be registered where the signals are
    // EventSignal objects.
    senders_.push_back(static_cast<const EventSignal&>(signal).GetSender().to_string());
    changed_.notify_all();
    changed_.wait(lock, [&] { return !hold_; });
    if (throws_) throw std::runtime_error("observer failure");
  }
  std::vector<std::string> WaitFor(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return senders_.size() >= n; });
    return senders_;
  }
  void Hold(bool hold) {
    std::lock_guard lock(mutex_);
    hold_ = hold;
    changed_.notify_all();
  }
  // Read on the receiving thread and set without the lock, so set it before Start.
  bool throws_ = false;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> senders_;
  bool hold_ = false;
};

class EventSignalReceiverTest : public ::testing::Test {
 protected:
  EventSignalReceiverTest() : receiver_(MakeReceiver()) {}
  // Port 0 lets the system choose a free port, so tests do not collide with a running receiver;
  // GetPort tells which it is. The configured port is put back as soon as the receiver exists.
  static EventSignalReceiver MakeReceiver() {
    const auto port = ConfigSnapshot::PORT;
    ConfigSnapshot::PORT = 0;
    EventSignalReceiver receiver;
    ConfigSnapshot::PORT = port;
    return receiver;
  }
  EventSignalReceiver receiver_;
  RecordingObserver observer_;
};

TEST_F(EventSignalReceiverTest, EveryNonEmptyDatagramIsOneSignalFromItsSender) {
  EXPECT_TRUE(receiver_.AddObserver(observer_));
  EXPECT_FALSE(receiver_.AddObserver(observer_));
  receiver_.Start();
  SendDatagram(receiver_.GetPort(), "E");
  SendDatagram(receiver_.GetPort(), "");  // wakes nobody
  SendDatagram(receiver_.GetPort(), std::string(200, 'x'), "127.0.0.2");
  EXPECT_EQ(observer_.WaitFor(2), (std::vector<std::string>{"127.0.0.1", "127.0.0.2"}));
  receiver_.Stop();
  // Stopped and started again: reception goes on.
  receiver_.Start();
  SendDatagram(receiver_.GetPort(), "E", "127.0.0.3");
  EXPECT_EQ(observer_.WaitFor(3).back(), "127.0.0.3");
  receiver_.Stop();
  EXPECT_TRUE(receiver_.RemoveObserver(observer_));
  EXPECT_FALSE(receiver_.RemoveObserver(observer_));
}

TEST_F(EventSignalReceiverTest, AnObserverFailureIsKeptAndReceptionGoesOn) {
  observer_.throws_ = true;
  receiver_.AddObserver(observer_);
  receiver_.Start();
  SendDatagram(receiver_.GetPort(), "E");
  // Waiting here separates the two deliveries: the second is sent only after the observer was
  // reached, and its arrival shows that the exception did not end reception.
  observer_.WaitFor(1);
  SendDatagram(receiver_.GetPort(), "E");
  observer_.WaitFor(2);
  receiver_.Stop();
  EXPECT_TRUE(receiver_.LastFailure());
}

TEST_F(EventSignalReceiverTest, StopWaitsForTheDeliveryInProgress) {
  receiver_.Stop();  // never started: nothing to do
  receiver_.AddObserver(observer_);
  receiver_.Start();
  // Set before sending, so that the delivery is sure to stall in the observer.
  observer_.Hold(true);
  SendDatagram(receiver_.GetPort(), "E");
  observer_.WaitFor(1);
  std::atomic<bool> released{false};
  auto stopping = std::async(std::launch::async, [&] {
    receiver_.Stop();
    return released.load();
  });
  // Set before the hold is lifted. A Stop that waits for the delivery can only return afterwards
  // and reads true; one that returned early could read false.
  released = true;
  observer_.Hold(false);
  EXPECT_TRUE(stopping.get());
}

TEST(EventSignalTest, MatchesEveryAddressTheHostResolvesTo) {
  const EventSignal signal(boost::asio::ip::make_address("127.0.0.1"));
  const struct {
    MonitoredEntry::Distinction device;
    bool expected;
    const char* what;
  } cases[] = {
      {DeviceAt(u"127.0.0.1"), true, "the sender's own address"},
      {DeviceAt(u"localhost"), true, "a name that resolves to it"},
      {DeviceAt(u"127.0.0.2"), false, "another address"},
      {DeviceAt(u"::1"), false, "the same machine's IPv6 address"},
      {DeviceAt(u"127.1"), true, "a short form that only the resolver reads"},
      {DeviceAt(u"127.000.0.1"), true, "leading zeros, which only the resolver reads"},
      {DeviceAt(u"no-such-host.invalid"), false, "a host that does not resolve"},
      {DeviceAt(u"localhost", true), true, "SSL with an HTTPS port"},
      {DeviceAt(u"127.0.0.1", true, std::nullopt), true, "SSL without an HTTPS port: http only"},
  };
  // The text of the row is printed on failure, since the rows share this one line.
  for (const auto& c : cases) EXPECT_EQ(signal.IsFrom(c.device), c.expected) << c.what;
}

}  // namespace
}  // namespace Watchpost::Monitor::testing
