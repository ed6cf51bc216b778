/*
 * Keeps the folder places of the device in step with this computer and prints the scans that
 * arrive in them. ReadAgentList() fetches the device's list, and ApplyAgentList() fills the slots
 * and starts a watch for places that belong to this computer. A watch only asks the host to call
 * ProcessFolder() later, which prints single scans and collects pages of sets. Changes from the
 * configuration sheet go through OnRegisterFolders() to the profile and slots, and
 * RegisterFolders() posts them to the device with the list version last read.
 */
#include "copyrelay/tray_window.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "platform/ascii.h"
#include "tavfhawk/tavfhawk.h"
#include "tavxwire/tavxwire.h"

namespace copyrelay {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAgentPage = "/cgi-bin/agtstp.htm";
constexpr const char* kAgentForm = "/cgi-bin/agtstp.cgi";
constexpr unsigned kReadPiece = 8192;
constexpr int kHttpOk = 200;
constexpr int kHttpChanged = 500;

// A failed file query counts as "not a file" instead of throwing. The extension is compared
// without case, so "A.JPG" passes.
bool IsScanJpeg(const fs::directory_entry& entry) {
  std::error_code error;
  const std::string extension = entry.path().extension().string();
  return entry.is_regular_file(error) && platform::AsciiEqualsNoCase(extension, ".jpg");
}

// A connection to the device and its session, released on every way out.
class Connection {
 public:
  explicit Connection(const std::string& host)
      : net_(xwire::CreateXmlConnection(xwire::LinkedXmlApi(), host.c_str())) {}
  HXMLNET get() const { return net_.get(); }
  // The secure flag is set before the session is created on the connection.
  bool Open(bool secure, int port) {
    HttpXmlNetSetSecure(net_.get(), secure ? 1 : 0);
    session_ = xwire::XmlSession(net_, port);
    return session_.IsOpen();
  }

 private:
  // Declared before session_ so that it is destroyed after it: the session is closed while its
  // connection still exists.
  xwire::XmlConnection net_;
  xwire::XmlSession session_;
};

}  // namespace

// Margins are whole numbers in tenths of a millimetre or hundredths of an inch: 42 is 4.2 mm and
// 17 is 0.17 inch.
int DefaultMargin(bool metric) { return metric ? 42 : 17; }
Margins DefaultMargins(bool metric) {
  const int margin = DefaultMargin(metric);
  return {margin, margin, margin, margin};
}

// Leaves the watch alone, so a running one must be dropped first, as StopWatch() does.
void FolderSlot::Reset(bool metric) {
  threadId = 0;
  status = 0;
  printer.clear();
  name.clear();
  folder.clear();
  ip.clear();
  account.clear();
  password.clear();
  margins = DefaultMargins(metric);
}

CTrayWnd::CTrayWnd(PrintContext& context, TrayHost& host, std::string localAddress, platform::Clock& clock)
    : context_(context),
      host_(host),
      localAddress_(std::move(localAddress)),
      clock_(clock),
      shares_(*context.profile),
      pageSet_(context) {
  for (FolderSlot& slot : slots_) slot.Reset(context_.IsMetric);
}

// Stopping the watches joins their threads, so no callback can reach the host once the slots are
// gone.
CTrayWnd::~CTrayWnd() {
  for (int i = 0; i < kPlaceCount; ++i) StopWatch(i);
  pageSet_.End();
}

// An empty address is never local, even if no local address was found and localAddress_ is empty
// as well.
bool CTrayWnd::IsLocal(const std::string& ip) const {
  return !ip.empty() && platform::AsciiEqualsNoCase(ip, localAddress_);
}

// The configured address wins. Otherwise the device selected in the FHA library is taken without a
// dialog and written to the profile, so the next call finds it there. Empty means that no device
// is known.
std::string CTrayWnd::GetDeviceAddress() const {
  std::string address = context_.profile->GetText("NetWork", "Server");
  if (!address.empty()) return address;
  tagFHAMFPADDRA found{};
  if (!FHAGetSelectedMFPAddrA(nullptr, &found, FHA_SELECT_NO_DIALOG, nullptr, nullptr)) return {};
  // The length is bounded by the field, so a name filling it without a terminator is not read past
  // its end.
  address.assign(found.IPv4, ::strnlen(found.IPv4, sizeof found.IPv4));
  context_.profile->WriteText("NetWork", "Server", address);
  return address;
}

namespace {

int PortOrStored(const Profile& profile, const char* key, WORD tagFHAMFPADDRA::*field, int fallback) {
  // Only the low 16 bits count: a stored 65616 becomes 80, while 65536 becomes 0 and is treated as
  // not set.
  int port = profile.GetInt("NetWork", key, 0) & 0xFFFF;
  if (port == 0) {
    tagFHAMFPADDRA found{};
    if (FHAGetSelectedMFPAddrA(nullptr, &found, FHA_SELECT_NO_DIALOG, nullptr, nullptr)) port = found.*field;
  }
  // Zero is what remains to be caught here, when neither the profile nor the library gave a port;
  // the caller's 80 or 443 is then used.
  return port >= 1 && port <= 65535 ? port : fallback;
}

}  // namespace

int CTrayWnd::GetDeviceHttpPort() const {
  return PortOrStored(*context_.profile, "httpport", &tagFHAMFPADDRA::HTTP, 80);
}
int CTrayWnd::GetDeviceHttpsPort() const {
  return PortOrStored(*context_.profile, "httpsport", &tagFHAMFPADDRA::HTTPS, 443);
}

// Returns true only after a list has been applied. The failing exits all come before
// ApplyAgentList(), so they leave slots and watches as they were.
bool CTrayWnd::ReadAgentList() {
  const std::string address = GetDeviceAddress();
  if (address.empty()) return false;
  Connection connection(address);
  if (!connection.get()) return false;
  const bool secure = context_.profile->GetInt("NetWork", "ssl", 1) == 1;
  if (!connection.Open(secure, secure ? GetDeviceHttpsPort() : GetDeviceHttpPort())) return false;
  if (!HttpXmlNetSendRequest(connection.get(), HTTPXML_METHOD_GET, kAgentPage, nullptr)) return false;
  std::string body;
  for (;;) {
    char piece[kReadPiece];
    int read = 0;
    // A negative count has to fail here, because the cast to size_t below would turn it into a
    // huge length. Zero marks the end of the body.
    if (!HttpXmlNetRead(connection.get(), piece, kReadPiece, &read) || read < 0) return false;
    if (read == 0) break;
    body.append(piece, std::size_t(read));
  }
  // Only the device's list itself is applied: an error page would free every place here.
  if (HttpXmlNetGetStatus(connection.get()) != kHttpOk) return false;
  const AgentSetupPage page = ParseAgentList(body);
  // A page without a version is not taken as a list, as RegisterFolders() has to send that version
  // back.
  if (page.version.empty()) return false;
  ApplyAgentList(page);
  return true;
}

void CTrayWnd::ApplyAgentList(const AgentSetupPage& page) {
  for (int i = 0; i < kPlaceCount; ++i) {
    const AgentPlace& place = page.places[std::size_t(i)];
    // Also resets the slot, so nothing of the previous list survives in fields that are not set
    // below.
    StopWatch(i);
    FolderSlot& slot = Slot(i);
    const std::string section = FolderSection(i);
    slot.status = place.status;
    slot.ip = place.ip;
    if (IsLocal(slot.ip)) slot.printer = context_.profile->GetText(section.c_str(), "Printer");
    const int margin = DefaultMargin(context_.IsMetric);
    slot.margins = {context_.profile->GetInt(section.c_str(), "Left", margin),
                    context_.profile->GetInt(section.c_str(), "Top", margin),
                    context_.profile->GetInt(section.c_str(), "Right", margin),
                    context_.profile->GetInt(section.c_str(), "Bottom", margin)};
    slot.name = place.name;
    slot.account = place.account;
    // The account and path are inputs to the unscrambling. When it fails, the text is kept as the
    // device sent it.
    slot.password = UnscrambleAgentPassword(place.password, place.account, place.path).value_or(place.password);
    if (!IsLocal(slot.ip)) {
      slot.folder = place.path;
    } else {
      const std::size_t slash = place.path.rfind('\\');
      // The share is the last part of the path: "\\PC1\scans" gives "scans", which is then mapped
      // to the local directory to watch. A path without a backslash is used whole.
      const std::string share = slash == std::string::npos ? place.path : place.path.substr(slash + 1);
      Watch(i, shares_.GetSharePath(share, i));
    }
  }
  version_ = page.version;
}

// Returns 0 when nothing could be sent, 500 when the device reports a conflict, which is also
// shown to the user, and otherwise the result of the send call.
int CTrayWnd::RegisterFolders() {
  const std::string address = GetDeviceAddress();
  if (address.empty()) return 0;
  Connection connection(address);
  if (!connection.get()) return 0;
  const xwire::XmlCommand owned = xwire::CreateXmlCommand(xwire::LinkedXmlApi(), nullptr);
  const HXMLCMD command = owned.get();
  if (!command) return 0;
  HttpXmlCmdReset(command);
  std::array<AgentFormPlace, kPlaceCount> places;
  for (int i = 0; i < kPlaceCount; ++i) {
    const FolderSlot& slot = Slot(i);
    AgentFormPlace& place = places[std::size_t(i)];
    place.ip = slot.ip;
    // Local places are held as directory paths, so they are turned into a share path for the
    // device; places of other computers go back unchanged.
    place.path = IsLocal(slot.ip) ? shares_.MakeShareUnc(slot.folder, i) : slot.folder;
    place.account = slot.account;
    place.name = slot.name;
    // Scrambling uses the account and path, so both must be final by now. A place with no path,
    // account and name keeps an empty password.
    if (!place.path.empty() || !place.account.empty() || !place.name.empty())
      place.password = ScrambleAgentPassword(slot.password, place.account, place.path).value_or("");
  }
  for (const auto& [name, value] : AgentSetupForm(places, version_))
    HttpXmlCmdAddParam(command, name.c_str(), value.c_str());
  const bool secure = context_.profile->GetInt("NetWork", "ssl", 1) == 1;
  HttpXmlNetSetAccessType(connection.get(), 1);
  int result = 0;
  if (connection.Open(secure, secure ? GetDeviceHttpsPort() : GetDeviceHttpPort())) {
    result = HttpXmlNetSendRequest(connection.get(), HTTPXML_METHOD_POST, kAgentForm, command);
    if (HttpXmlNetGetStatus(connection.get()) == kHttpChanged) {
      host_.ShowWarning(IDS_REGISTER_CONFLICT);
      result = kHttpChanged;
    }
  }
  return result;
}

// General and network settings are stored in any case. Without folder changes it returns 1 and
// does not contact the device.
int CTrayWnd::OnRegisterFolders(bool changed, const SheetValues& sheet) {
  const Profile& profile = *context_.profile;
  const GeneralSettings& general = sheet.general;
  profile.WriteInt("Config", "Log", general.log);
  profile.WriteInt("Config", "Pop", general.pop);
  profile.WriteInt("Config", "Delete", general.remove);
  profile.WriteInt("Config", "Day", general.day);
  profile.WriteInt("Config", "Hour", general.hour);
  profile.WriteInt("Config", "Memory", general.memory);
  context_.logOn = general.log == 1;
  profile.WriteText("NetWork", "Server", sheet.network.server);
  profile.WriteInt("NetWork", "httpport", sheet.network.httpPort);
  profile.WriteInt("NetWork", "httpsport", sheet.network.httpsPort);
  profile.WriteInt("NetWork", "ssl", sheet.network.ssl);
  if (!changed) return 1;
  for (int i = 0; i < kPlaceCount; ++i) {
    const FolderRecord& record = sheet.records[std::size_t(i)];
    FolderSlot& slot = Slot(i);
    const std::string section = FolderSection(i);
    // The test uses the slot's address from before the edit. A place owned by another computer
    // keeps its slot, which is sent back as it was, and only the share stored here is cleared.
    if (!slot.ip.empty() && !IsLocal(slot.ip)) {
      profile.WriteText(section.c_str(), "ShareName", "");
      profile.WriteText(section.c_str(), "SharePath", "");
      continue;
    }
    profile.WriteText(section.c_str(), "Printer", record.printer);
    profile.WriteInt(section.c_str(), "Left", record.margins.left);
    profile.WriteInt(section.c_str(), "Top", record.margins.top);
    profile.WriteInt(section.c_str(), "Right", record.margins.right);
    profile.WriteInt(section.c_str(), "Bottom", record.margins.bottom);
    profile.WriteText(section.c_str(), "ShareName", shares_.GetShareName(record.folder, i));
    profile.WriteText(section.c_str(), "SharePath", record.folder);
    slot.printer = record.printer;
    slot.name = record.name;
    slot.ip = record.ip;
    slot.account = record.account;
    slot.password = record.password;
    slot.margins = record.margins;
    // Must follow the assignment of slot.ip, which Watch() checks. An empty folder resets the
    // slot, so the place is then posted as free.
    Watch(i, record.folder);
  }
  return RegisterFolders();
}

// Brings the watch in line with the path: a place that is not local or has no path is stopped and
// its slot cleared, a new one is started, and a changed one is restarted. A path differing only in
// ASCII case leaves the running watch alone.
void CTrayWnd::Watch(int index, const std::string& path) {
  FolderSlot& slot = Slot(index);
  if (!IsLocal(slot.ip) || path.empty()) {
    StopWatch(index);
    return;
  }
  if (!slot.watch) {
    slot.folder = path;
    const auto autoCheck = std::chrono::milliseconds(context_.profile->GetInt("Config", "AutoCheck", 10000));
    // The callback keeps the index, not the slot, and only posts; the slot is read later in
    // ProcessFolder().
    slot.watch = std::make_unique<FolderWatch>(
        path, autoCheck, [this, index] { host_.PostProcessFolder(index); }, clock_);
    slot.threadId = slot.watch->ThreadId();
  } else if (!platform::AsciiEqualsNoCase(slot.folder, path)) {
    slot.folder = path;
    slot.watch->Restart(path);
  }
}

void CTrayWnd::StopWatch(int index) {
  FolderSlot& slot = Slot(index);
  slot.watch.reset();  // wakes the thread at once and joins it
  slot.Reset(context_.IsMetric);
}

// Names are gathered before any file is handled, so changes made to the folder during printing do
// not disturb the listing. A folder that cannot be opened gives an empty list, and the temp
// cleanup still runs.
void CTrayWnd::ProcessFolder(int index) {
  const FolderSlot& slot = Slot(index);
  std::error_code error;
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(slot.folder, error))
    if (IsScanJpeg(entry)) files.push_back(entry.path().string());
  for (const std::string& path : files) {
    switch (ClassifyScanFileName(fs::path(path).filename().string())) {
      case kScanSetPage:
        if (pageSet_.AddPage(path, slot.printer, slot.margins)) {
          // While the next page is not 1 a set is still open, and every accepted page restarts the
          // wait, 600000 ms or 10 minutes by default. At 1 nothing is awaited and the timer stops.
          if (pageSet_.NextPage() != 1)
            host_.SetPageTimer(std::chrono::milliseconds(context_.profile->GetInt("Config", "Timeout", 600000)));
          else
            host_.KillPageTimer();
          // Directory order is unspecified, so the page that follows may already have been passed
          // over in this list; another pass looks again.
          host_.PostProcessFolder(index);
        }
        break;
      case kSingleScanFile: {
        PictureJob job;
        // Only a loaded scan whose printing failed asks for another pass. A file that does not
        // load is left for a later one.
        if (job.Load(path) && !job.Print(slot.printer, slot.margins, context_)) host_.PostProcessFolder(index);
        break;
      }
      default:
        break;
    }
  }
  CleanUpTemp();
}

// The timer repeats, and its deadline stays in the past, so without stopping it this would run
// again on every tick.
void CTrayWnd::OnPageTimer() {
  pageSet_.End();
  host_.KillPageTimer();
}

void CTrayWnd::CleanUpTemp() {
  const Profile& profile = *context_.profile;
  if (profile.GetInt("Config", "Delete", 0) != 1) return;
  // Computed in 64 bits, since 25000 days are already 2160000000 seconds, too many for a 32-bit
  // int. One day and two hours give 86400 + 7200 = 93600 seconds.
  const auto threshold = std::chrono::seconds(std::int64_t(profile.GetInt("Config", "Hour", 0)) * 3600 +
                                              std::int64_t(profile.GetInt("Config", "Day", 0)) * 86400);
  const auto now = clock_.WallNow();
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(context_.files.TempFolder(), error)) {
    // Files whose names do not follow the scan pattern stay, whatever their age.
    if (!IsScanJpeg(entry) || ClassifyScanFileName(entry.path().filename().string()) == kNotScanFile) continue;
    struct stat status {};
    if (::stat(entry.path().c_str(), &status) != 0) continue;
    // Converted to system_clock with the nanosecond part kept, so that it can be compared with the
    // wall time above.
    const auto written = std::chrono::system_clock::from_time_t(status.st_mtim.tv_sec) +
                         std::chrono::duration_cast<std::chrono::system_clock::duration>(
                             std::chrono::nanoseconds(status.st_mtim.tv_nsec));
    if (written + threshold < now) fs::remove(entry.path(), error);
  }
}

}  // namespace copyrelay
