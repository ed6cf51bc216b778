// The monitor's road as scripts/demo runs it: the program started with the password on its
// standard input, against the device of a state file.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QImage>
#include <fstream>
#include <sstream>

#include "MonitoredEntry/EntryManager.h"
#include "MonitoredEntry/Serializer.h"
#include "System/ConfigSnapshot.h"
#include "UI/Config.h"
#include "platform/atomic_file.h"
#include "platform/launcher.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;

// A UDP port nothing listens on now, for the monitor's event signal receiver.
int FreeUdpPort() {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(s, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(s);
  return ntohs(address.sin_port);
}

// The monitor's settings with the receiver on `port` (the default one may be taken by another run).
void UseSignalPort(int port) {
  Watchpost::Config::Instance().Load();  // writes the defaults
  const fs::path path = platform::WideToUtf8(Watchpost::GetDataDir() + u"config.dat");
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  std::string file = text.str();
  const std::size_t start = file.find("PORT = ");
  ASSERT_NE(start, std::string::npos);
  file.replace(start, file.find('\n', start) - start, "PORT = " + std::to_string(port));
  std::ofstream(path, std::ios::trunc) << file;
}

// Runs the program with `input` on standard input; its exit status.
int RunProgram(const std::vector<std::string>& arguments, const std::string& input) {
  platform::Process process = platform::StartProgram(platform_testing::BinaryFolder() / "monitor_demo", arguments,
                                                     {.workingFolder = {}, .standardInput = input});
  if (!process || !process.Wait()) return -1;
  return process.ExitCode().value_or(-1);
}

// The events data.dat keeps for its one entry, as "category: info (read|unread)".
std::vector<std::string> StoredEvents() {
  std::string bytes;
  EXPECT_FALSE(platform::ReadWholeFile(platform::WideToUtf8(Watchpost::Serializer::GetDataFilePath()), bytes));
  const auto manager = Watchpost::Serializer::FromBytes(bytes);
  const Watchpost::MonitoredEntry::EntryLock lock(*manager);
  const auto& entries = manager->GetEntryDB().GetEntryList();
  EXPECT_EQ(entries.size(), 1u);
  std::vector<std::string> events;
  for (const auto& entry : entries)
    for (const auto& event : entry->GetEventLogRef())
      events.push_back(platform::WideToUtf8(event.GetProperty().GetCategory()) + ": " +
                       platform::WideToUtf8(event.GetProperty().GetInfo()) +
                       (event.IsRead() ? " (read)" : " (unread)"));
  return events;
}

TEST(MonitorDemo, InstallsTheEntryAndShowsTheDevicesEvent) {
  const fs::path root = platform_testing::CurrentRoot(), out = root / "out";
  UseSignalPort(FreeUdpPort());
  std::ofstream(root / "device.state") << "[device]\nmodel = Demo MFP 7100\nname = DEMO-MFP\n"
                                          "[user alice]\npassword = wonderland\ndisplayname = Alice Example\n";
  ASSERT_EQ(RunProgram({"--state", (root / "device.state").string(), "--uid", "alice", "--uname", "Alice Example",
                        "--out", out.string()},
                       "wonderland\n"),
            0);
  EXPECT_EQ(StoredEvents(), std::vector<std::string>{"Scan: Scanned pages stored (read)"});
  for (const char* screenshot : {"entry-settings.png", "event-notice.png", "event-log.png"})
    EXPECT_FALSE(QImage(QString::fromStdString((out / screenshot).string())).isNull()) << screenshot;
}

TEST(MonitorDemo, AWrongLineIsRefused) { EXPECT_EQ(RunProgram({"--state", "x", "--uid", "alice"}, ""), 2); }

}  // namespace
