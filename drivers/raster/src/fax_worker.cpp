/*
 * Runs the printing application's side of the fax dialogue. StartFaxDialogThread fills a block
 * with all the worker needs, ends an earlier worker and starts a detached thread on a copy. The
 * thread opens the renderer's dialog pipe, retrying at growing intervals, and Serve answers each
 * RUN by starting the fax send program and waiting for it. The thread ends on THREAD EXIT, on a
 * failed read or reply, or once its waiting time is used up. The renderer is the pipe server and
 * the worker its client, apart from the moment when a new worker's starter serves the pipe to
 * dismiss the old one.
 */
#include "fax_worker.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include <unistd.h>

#include "client_address.h"
#include "driver_files.h"
#include "driverrecord/ugate_binding.h"
#include "fax_dialog.h"
#include "fax_pipes.h"
#include "fax_system.h"
#include "platform/command_line.h"
#include "platform/launcher.h"
#include "platform/module.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "tavpjlkit/tavpjlkit.h"

namespace qx71xpgd {

namespace {

constexpr std::size_t kWorkerReadBytes = 1040;

template <std::size_t N>
void CopyText(WCHAR (&to)[N], std::u16string_view from) {
  // Longer text is cut to leave room for the terminator: a 128-character field takes 127.
  const std::size_t n = std::min(from.size(), N - 1);
  std::memcpy(to, from.data(), n * sizeof(WCHAR));
  to[n] = 0;
}

// The queue's current device user; the block's stays when none can be read.
void RefreshUser(FaxWorkerBlock& block) {
  if (block.printerName[0] == 0) return;
  driverrecord::AuthUserInfo user{};
  // The library works on the printer form of the user block, which has one member more. Only the
  // fax form's length is copied in and back, so the block keeps its own layout.
  std::memcpy(&user, &block.userInfo, sizeof block.userInfo);
  if (driverrecord::GetAuthUserInfo(block.printerName, user))
    std::memcpy(&block.userInfo, &user, sizeof block.userInfo);
  block.authSupported = driverrecord::IsAuthSupportedPrinter(block.printerName, DriverIni()) ? 1 : 0;
}

// The driver stays loaded while a worker may run its code.
void PinDriverModule() {
  // The static makes this happen once per process. The additional load holds a reference, so the
  // host's own unload does not remove code that a detached thread is running.
  static const bool pinned = [] {
    const std::filesystem::path path = platform::CurrentModulePath();
    if (path.extension() == ".so")
      platform::LoadLibraryFrom(path.parent_path(), std::string_view(path.filename().string()));
    return true;
  }();
  (void)pinned;
}

// The word read, as UTF-16 text.
std::u16string ReadWord(platform::NamedPipe& pipe) {
  char buffer[kWorkerReadBytes + 2] = {};
  const long read = pipe.Read(buffer, kWorkerReadBytes);
  if (read <= 0) return {};
  std::u16string word;
  // Joins two bytes to a character, low byte first; an odd last byte is dropped. The unsigned
  // casts keep bytes from 0x80 up from being sign-extended.
  for (long i = 0; i + 1 < read; i += 2)
    word.push_back(
        static_cast<char16_t>(static_cast<unsigned char>(buffer[i]) | static_cast<unsigned char>(buffer[i + 1]) << 8));
  return word;
}

enum class After { Reconnect, End };

// One connection to the renderer, served until it asks for the next or the worker ends.
After Serve(FaxWorkerBlock& block, FaxPipe& pipe, const std::u16string& host) {
  for (;;) {
    const std::u16string word = ReadWord(*pipe);
    // A failed or empty read gives an empty word, so a lost connection ends the worker just as
    // THREAD EXIT does. Other unknown words are skipped.
    if (word.empty() || word == u"THREAD EXIT") return After::End;
    if (word != u"RUN") continue;
    // Outside Simple mode the refusal keeps the connection open for further words; a missing
    // device user below gives the same reply but moves on to a new connection.
    if (block.simpleMode != 1) {
      if (!PipeWrite(pipe, u"SIMPLE NG")) return After::End;
      continue;
    }
    if (block.authSupported == 0 || block.userInfo.User.UserName[0] == 0)
      return PipeWrite(pipe, u"SIMPLE NG") ? After::Reconnect : After::End;
    if (!PipeWrite(pipe, u"SIMPLE OK")) return After::End;
    HANDLE process = nullptr;
    if (!LaunchProcess_0(FaxDialogCommandLine(block).c_str(), &process)) {
      PipeWrite(pipe, u"RUN NG");
      return After::Reconnect;
    }
    if (!PipeWrite(pipe, u"RUN OK")) return After::End;
    // The handle value is used as the child's process id. RUN OK goes out before this wait, so the
    // renderer learns of the start while the program is still running.
    platform::WaitForChildProcess(static_cast<int>(reinterpret_cast<LONG_PTR>(process)));
    // A program that ended without a reply leaves the renderer waiting: this ends its wait.
    if (FaxPipe service = PipeClientCreate(host, kFaxServicePipeBase, FaxServiceSuffix(::getpid()), IsSpoolerSide))
      service->Write("Cancel");
    return After::Reconnect;
  }
}

}  // namespace

DWORD FaxBackoffDelay(DWORD waited, DWORD previous) {
  for (const FaxBackoffRow& row : FaxBackoffTable) {
    if (row.delay == 0 && row.from == 0 && row.to == 0) break;
    // Ranges include their start and exclude their end: 9900 ms waited gives 100, 10000 gives 250.
    // From 1800000 on no row matches and the previous delay is kept.
    if (waited >= row.from && waited < row.to) return row.delay;
  }
  return previous;
}

std::atomic<int>& FaxWorkerCount() {
  static std::atomic<int> count{0};
  return count;
}

std::u16string FaxDialogCommandLine(const FaxWorkerBlock& block) {
  const std::u16string port = platform::Utf8ToWide(std::to_string(block.httpPort));
  // Each switch is joined to its value before quoting, so a printer name with blanks stays one
  // argument.
  return platform::JoinArguments({block.programPath, std::u16string(u"/dn=") + block.printerName,
                                  std::u16string(u"/srv=") + block.serverName, u"/pn=" + port,
                                  block.localPipe != 0 ? u"/cpl=1" : u"/cpl=0"});
}

bool IsSpoolerSide(const platform::PipePeer& server) { return ServerIsSpoolerSide(server); }

void FaxDialogPipeThread(FaxWorkerBlock block) {
  ++FaxWorkerCount();
  // Lowers the count on every way out of the thread, including the early returns.
  struct Leave {
    ~Leave() { --FaxWorkerCount(); }
  } leave;
  const std::u16string address = OwnNameLike(u"0.0.0.0");
  const std::u16string name = OwnNameLike(u"");
  if (address.empty() || name.empty()) return;
  if (!IsSystemUser()) RefreshUser(block);
  // An empty host opens the pipe on this machine.
  const std::u16string host = block.localPipe != 0 ? std::u16string() : std::u16string(block.serverName);
  platform::Clock& clock = FaxClock();
  // Counts the pauses of the worker's whole life: a successful connection does not reset it, and
  // time spent in Serve is not added.
  DWORD waited = 0, delay = 1000;
  bool byAddress = true;
  for (;;) {
    FaxPipe pipe = PipeClientCreate(host, kFaxDialogPipeBase, byAddress ? address : name, IsSpoolerSide);
    if (pipe) {
      if (Serve(block, pipe, host) == After::End) return;
      continue;
    }
    delay = FaxBackoffDelay(waited, delay);
    clock.SleepFor(platform::Clock::Duration(delay));
    waited += delay;
    // The next try uses the other suffix; a reconnection after Serve keeps the one that worked.
    byAddress = !byAddress;
    // The delays add up to exactly 1800000, which is not yet over the limit, so one more try and a
    // last 2000 ms pause follow.
    if (waited > kFaxWorkerGiveUpMs) return;
  }
}

void StartFaxDialogThread(const FaxWorkerSource& source, FaxWorkerBlock& block) {
  if (IsSystemUser() || source.printerName.empty()) return;
  HANDLE printer = OpenPrinterByRealName(source.printerName);
  if (printer == nullptr) return;
  const bool hasServer = !source.serverName.empty();
  std::u16string programPath;
  if (!GetFaxProgramPath(printer, programPath)) {
    ClosePrinter(printer);
    return;
  }
  // Cleared only after the checks above, so a start that is refused leaves the caller's block as
  // it was.
  std::memset(static_cast<void*>(&block), 0, sizeof block);
  block.httpPort = source.httpPort;
  CopyText(block.programPath, programPath);
  std::u16string server = source.serverName;
  // Whatever stands before the mark is dropped with it: "R|srv" becomes "\\srv".
  if (const std::size_t mark = server.find(u"R|"); mark != std::u16string::npos)
    server = u"\\\\" + server.substr(mark + 2);
  CopyText(block.serverName, server);
  std::u16string real = GetPrinterRealName(printer);
  CopyText(block.printerName, real.empty() ? source.printerName : real);
  const int os = GetOsKind();
  // Without a server this is 0, but serverName is then empty too, so the worker still opens the
  // pipe on this machine.
  block.localPipe = hasServer && (os == 2 || os == 4) && !IsEmfDespoolingOn(block.printerName) ? 1 : 0;
  block.simpleMode = source.simpleMode;
  // Must follow the printer name, from which the user and the authentication support are read.
  RefreshUser(block);
  WCHAR address[256] = {};
  if (GetPCIPAddressW(nullptr, address, std::size(address))) CopyText(block.pcAddress, address);

  // The old worker listens only as a client, so its dialog pipe is served here under the address
  // suffix it tries in turn. It gets up to two steps of 1000 ms to connect; after that the new
  // worker starts regardless.
  if (FaxWorkerCount().load() > 0) {
    FaxPipe previous = PipeServerCreate(OwnNameLike(u"0.0.0.0"), 1, platform::PeerIsThisUser);
    if (previous) PipeWrite(previous, u"THREAD EXIT");
    block.thread = nullptr;
  }
  PinDriverModule();
  // The thread gets its copy of the block here, so the handle stored next is seen by the caller
  // only. The handle must be read before detach, after which the thread object no longer has one.
  std::thread worker(FaxDialogPipeThread, block);
  block.thread = reinterpret_cast<HANDLE>(worker.native_handle());
  worker.detach();
  ClosePrinter(printer);
}

}  // namespace qx71xpgd
