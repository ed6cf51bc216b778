// From a device's event signal to the change notice of the logged event, through the whole core
// (receiver, event monitor, feed fetch over HTTP, detected-event manager) with 1 and with 200
// monitored entries: one device live on the simulator, the others on loopback addresses where
// nothing listens. The detected-event batch window (300 ms in the program) is zero here, and the
// core's timers exact, so that only the path is timed; add the window to read the program's figure.
// Beside it, the least work a signal needs: receive a datagram, GET the same feed with libcurl,
// parse it with the XML command library; and the same loop fetching through the monitor's HTTP
// client instead of libcurl. Every case times the device's side of an event (a new feed item)
// alike.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "HTTP/Net.h"
#include "HTTP/Parser.h"
#include "IS/Config.h"
#include "Monitor/Core.h"
#include "System/ConfigSnapshot.h"
#include "devicesim/information_server.h"
#include "devicesim/simulator.h"
#include "platform/text.h"
#include "platform_testing/temporary_root.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace Watchpost;

constexpr char kUser[] = "alice";
constexpr char kPassword[] = "pw-alice";

void StartDevice(devicesim::Simulator& device) {
  device.GetDevice().Update([](devicesim::DeviceState& state) {
    state.users.push_back({kUser, kPassword, "Alice Able", "staff"});
  });
  device.Start();
  // A full feed, as a busy device keeps it.
  for (int i = 0; i < static_cast<int>(devicesim::kFeedItemLimit); ++i)
    devicesim::AddFeedItem(device.GetDevice(), kUser, "Warm " + std::to_string(i), "Scan", "");
}

// The device's side of an event: a new item in the user's feed (and a signal to its subscribers).
void AddEvent(devicesim::Simulator& device, int& item) {
  devicesim::AddFeedItem(device.GetDevice(), kUser, "Event " + std::to_string(item++), "Scan", "");
}

class SilentPresenter : public MachineEvent::NoticePresenter {
 public:
  MachineEvent::NoticeResult Show(const MachineEvent::Event&, MonitoredEntry::EntryManager&, const ID&,
                                  const ID&) override {
    return {};
  }
  void Close() override {}
};

// The time of the first change notice that shows the live entry's log past a given next id.
class LogWatch : public MonitoredEntry::Observer {
 public:
  void OnEntriesChanged(MonitoredEntry::EntryManager& manager) override {
    std::int32_t next = 0;
    {
      MonitoredEntry::EntryLock lock(manager);
      next = manager.GetEntryDB().GetEntry(ID(0)).GetEventLogRef().GetNextID().GetValue();
    }
    std::lock_guard guard(mutex_);
    if (next != next_) {
      next_ = next;
      seen_ = Clock::now();
      changed_.notify_all();
    }
  }
  Clock::time_point WaitPast(std::int32_t next) {
    std::unique_lock guard(mutex_);
    changed_.wait(guard, [&] { return next_ > next; });
    return seen_;
  }
  std::int32_t Next() {
    std::lock_guard guard(mutex_);
    return next_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int32_t next_ = 0;
  Clock::time_point seen_;
};

void BM_SignalToLoggedEvent(benchmark::State& state) {
  platform_testing::TemporaryRoot();
  const int entries = static_cast<int>(state.range(0));
  devicesim::Simulator device;
  StartDevice(device);
  IS::Config config;
  for (std::size_t record = 0; record < IS::Config::kRecordCount; ++record)
    config[static_cast<IS::Config::Record>(record)] = {3000, 0, 3000, 3000};
  IS::SetConfig(config);
  ConfigSnapshot::ENTRY_MAX = entries;
  ConfigSnapshot::REGULAR_CHECK_INTERVAL_MS_MIN = 1;
  ConfigSnapshot::RETRY_SUBSCRIBE_INTERVAL_MS = 3600000;
  static Monitor::EventSignalReceiver& receiver = []() -> Monitor::EventSignalReceiver& {
    ConfigSnapshot::PORT = 0;
    return Monitor::GetEventSignalReceiver();
  }();
  ConfigSnapshot::PORT = receiver.GetPort();

  // The core's threads inherit this thread's timer slack: exact, the zero window ends at once.
  const int slack = prctl(PR_GET_TIMERSLACK);
  prctl(PR_SET_TIMERSLACK, 1UL);
  SilentPresenter presenter;
  Monitor::Core core(presenter, {std::chrono::milliseconds(0), std::chrono::milliseconds(1)}, &receiver);
  core.Start();
  LogWatch watch;
  core.GetEntryManager().AddObserver(&watch);
  {
    MonitoredEntry::Transaction transaction(core.GetEntryManager());
    for (int i = 0; i < entries; ++i) {
      MonitoredEntry::EntryProperty property;
      property.SetMonitoring(true);
      const std::u16string host = i == 0 ? u"127.0.0.1" : platform::Utf8ToWide("127.0.1." + std::to_string(i));
      property.SetMFP(MonitoredEntry::MFP(u"Simulated MFP", host, device.HttpPort(), 443, false));
      property.SetUser(MonitoredEntry::User(u"Alice Able", u"alice", MonitoredEntry::Password(u"pw-alice")));
      property.SetConfig(MonitoredEntry::Config{25, 3600000, true, 10000, false, true});
      transaction.Append(property);
    }
    transaction.Commit();
  }
  // The first fetch logs the whole feed; from then on each item is one event.
  watch.WaitPast(static_cast<std::int32_t>(devicesim::kFeedItemLimit) - 1);
  int item = 0;
  for (auto _ : state) {
    const std::int32_t before = watch.Next();
    const auto start = Clock::now();
    AddEvent(device, item);
    const auto seen = watch.WaitPast(before);
    state.SetIterationTime(std::chrono::duration<double>(seen - start).count());
  }
  core.GetEntryManager().RemoveObserver(&watch);
  core.Stop();
  prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slack));
}
BENCHMARK(BM_SignalToLoggedEvent)->Arg(1)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// A datagram sent to itself and received, standing for the device's signal.
class LoopbackSignal {
 public:
  LoopbackSignal() {
    address_.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &address_.sin_addr);
    bind(receiver_, reinterpret_cast<sockaddr*>(&address_), sizeof address_);
    socklen_t length = sizeof address_;
    getsockname(receiver_, reinterpret_cast<sockaddr*>(&address_), &length);
  }
  ~LoopbackSignal() {
    close(sender_);
    close(receiver_);
  }
  LoopbackSignal(const LoopbackSignal&) = delete;
  LoopbackSignal& operator=(const LoopbackSignal&) = delete;
  void SendAndReceive() {
    const char byte = 'E';
    sendto(sender_, &byte, 1, 0, reinterpret_cast<sockaddr*>(&address_), sizeof address_);
    char in = 0;
    recv(receiver_, &in, 1, 0);
  }

 private:
  int receiver_ = socket(AF_INET, SOCK_DGRAM, 0);
  int sender_ = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address_{};
};

void BM_PlainReceiveFetchParse(benchmark::State& state) {
  devicesim::Simulator device;
  StartDevice(device);
  LoopbackSignal signal;
  CURL* curl = curl_easy_init();
  const std::string url = "http://127.0.0.1:" + std::to_string(device.HttpPort()) + devicesim::FeedPath(kUser);
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
  curl_easy_setopt(curl, CURLOPT_USERPWD, (std::string(kUser) + ":" + kPassword).c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  // A connection per fetch, as the monitor's client makes it.
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  int item = 0;
  for (auto _ : state) {
    AddEvent(device, item);
    signal.SendAndReceive();
    body.clear();
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("the feed could not be fetched");
    HTTP::XML::Parser parser;
    parser.Parse(std::vector<std::uint8_t>(body.begin(), body.end()));
    benchmark::DoNotOptimize(parser);
  }
  curl_easy_cleanup(curl);
}
BENCHMARK(BM_PlainReceiveFetchParse)->Unit(benchmark::kMillisecond);

// The plain loop with the monitor's HTTP client (the XML command library's session) for the GET,
// opened and closed per fetch as the monitor's event check does.
void BM_ReceiveLibraryFetchParse(benchmark::State& state) {
  devicesim::Simulator device;
  StartDevice(device);
  LoopbackSignal signal;
  HTTP::Net net("127.0.0.1");
  const std::string target = devicesim::FeedPath(kUser);
  int item = 0;
  for (auto _ : state) {
    AddEvent(device, item);
    signal.SendAndReceive();
    HTTP::XML::Parser parser;
    try {
      net.Open(device.HttpPort(), false, HTTP::Timeout{3000, 0, 3000, 3000});
      net.SetCredentials(kUser, kPassword);
      net.Send(HTTP::Net::MethodTag::Get, target, nullptr);
      net.RecvXml(parser);
      net.Close();
    } catch (...) {
      state.SkipWithError("the feed could not be fetched");
      break;
    }
    benchmark::DoNotOptimize(parser);
  }
}
BENCHMARK(BM_ReceiveLibraryFetchParse)->Unit(benchmark::kMillisecond);

}  // namespace
