// A stand-in of the fax send program for the fax driver's tests, laid beside the driver as
// QX71xFax, for the answers the program itself never gives. It takes the program's command line
// and plays what a test asks for in the file "QX71xFax.scenario" beside it (key = value lines):
//   reply    ok (default), none (ends without a word), slow (the block a byte a write,
//            "delay_ms" apart)
//   fax, to: one hand-typed fax number or mail address a line, in order
// The block has the send window's default choices: no report, TIFF, no cover page.
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/named_pipe.h"
#include "platform/text.h"
#include "tavpjlkit/tavpjlkit.h"

namespace {

using namespace std::chrono_literals;

struct Scenario {
  std::string reply = "ok";
  int delayMs = 0;
  std::vector<std::string> fax, to;
};

Scenario ReadScenario(const std::filesystem::path& file) {
  Scenario s;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    auto trim = [](std::string t) {
      t.erase(0, t.find_first_not_of(" \t\r"));
      t.erase(t.find_last_not_of(" \t\r") + 1);
      return t;
    };
    const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    if (key == "reply") s.reply = value;
    if (key == "delay_ms") s.delayMs = std::stoi(value);
    if (key == "fax") s.fax.push_back(value);
    if (key == "to") s.to.push_back(value);
  }
  return s;
}

std::vector<FaxDestinationEntry> Entries(const std::vector<std::string>& numbers) {
  std::vector<FaxDestinationEntry> entries(numbers.size());
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    std::memset(&entries[i], 0, sizeof entries[i]);
    std::memcpy(entries[i].szId, u"********", 16);
    const std::u16string number = platform::Utf8ToWide(numbers[i]).substr(0, 50);
    std::memcpy(entries[i].szNumber, number.data(), number.size() * 2);
  }
  return entries;
}

// The block as the send window builds it: a counting pass, then the same calls filling it.
std::string BuildBlock(const Scenario& s) {
  const auto fax = Entries(s.fax), to = Entries(s.to);
  auto calls = [&](FAXPOOL* pool) {
    INT total = SetPjlCmdFAX(pool, 1, 1, 0, 0, u"", u"");
    // Each list on a line of its own (no CC or BCC list follows a TO list here).
    INT index = 0;
    if (!fax.empty())
      total += SetPjlCmdFAXParam(pool, FAXDEST_FAXNUMBER, fax.data(), static_cast<INT>(fax.size()), &index, 5, 0);
    index = 0;
    if (!to.empty())
      total += SetPjlCmdFAXParam(pool, FAXDEST_MAIL_TO, to.data(), static_cast<INT>(to.size()), &index, 5, 0);
    return total;
  };
  FAXPOOL pool{};
  const INT size = calls(&pool);
  if (size <= 0 || !CreatePjlCmdFAXBuffer(&pool, size)) return {};
  calls(&pool);
  std::string block(reinterpret_cast<const char*>(pool.lpData), static_cast<std::size_t>(pool.used));
  FreePjlCmdFAXBuffer(&pool);
  return block;
}

// The service pipe of the job of the worker that started this program, waiting up to 1000 ms for
// an instance.
std::unique_ptr<platform::NamedPipe> OpenService(const std::string& server, int local) {
  const std::u16string job = u"\\pipe\\tervanesvc_" + platform::Utf8ToWide(std::to_string(::getppid()));
  std::u16string name = u"\\\\." + job;
  if (server.starts_with("\\\\") && local == 0) name = platform::Utf8ToWide(server) + job;
  const auto deadline = std::chrono::steady_clock::now() + 1000ms;
  for (;;) {
    auto pipe = platform::NamedPipe::Open(name, platform::PipeType::Byte, platform::PeerIsThisUser);
    if (pipe || std::chrono::steady_clock::now() >= deadline) return pipe;
    std::this_thread::sleep_for(10ms);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  const std::filesystem::path folder = self.parent_path();
  std::map<std::string, std::string> switches;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::size_t eq = arg.find('=');
    if (arg.starts_with("/") && eq != std::string::npos) switches[arg.substr(1, eq)] = arg.substr(eq + 1);
  }
  const Scenario scenario = ReadScenario(folder / "QX71xFax.scenario");
  if (scenario.reply == "none") return 0;
  auto pipe = OpenService(switches["srv="], std::atoi(switches["cpl="].c_str()));
  if (!pipe) return 1;
  const std::string block = BuildBlock(scenario);
  if (!pipe->Write("Ok\r\n") || !pipe->Write(std::to_string(block.size()) + "\r\n")) return 1;
  const std::size_t piece = scenario.reply == "slow" ? 1 : 4096;
  for (std::size_t at = 0; at < block.size(); at += piece) {
    if (!pipe->Write(std::string_view(block).substr(at, piece))) return 1;
    if (scenario.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(scenario.delayMs));
  }
  return 0;
}
