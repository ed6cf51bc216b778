#pragma once

// The tray window's work, apart from its widgets: the five places of the device's scan-to-folder
// list (FolderSlot) with their watches, reading and registering that list on the device, and the
// folder passes that print what the device wrote. Everything runs on the GUI thread; the watch
// threads only ask the host for a pass.
#include <array>
#include <chrono>
#include <memory>
#include <string>

#include "copyrelay/agent_form.h"
#include "copyrelay/folder_watch.h"
#include "copyrelay/page_geometry.h"
#include "copyrelay/print_jobs.h"
#include "copyrelay/settings.h"
#include "copyrelay/share_lookup.h"
#include "platform/types.h"

namespace copyrelay {

// What the tray window asks of the program around it.
class TrayHost {
 public:
  virtual ~TrayHost() = default;
  // Queues a folder pass of the slot on the GUI thread (WM_PROCESS_FOLDER); any thread.
  // The icon's mouse messages (WM_TRAY_NOTIFY, WM_APP+101) are the host's own.
  virtual void PostProcessFolder(int slot) = 0;
  // Timer 2: ends a waiting multi-page set after `delay` (OnPageTimer); killed by KillPageTimer.
  virtual void SetPageTimer(std::chrono::milliseconds delay) = 0;
  virtual void KillPageTimer() = 0;
  // A warning box with text `id`, the application title as caption.
  virtual void ShowWarning(UINT id) = 0;
};

// Text ids the tray window shows.
inline constexpr UINT IDS_REGISTER_CONFLICT = 502;

// The margin default: 42 tenths of a mm, or 17 hundredths of an inch.
int DefaultMargin(bool metric);
Margins DefaultMargins(bool metric);

struct FolderSlot {
  DWORD threadId = 0;
  int status = 0;
  std::string printer, name, folder, ip, account, password;
  Margins margins;
  std::unique_ptr<FolderWatch> watch;

  // Clears every text, the thread id and status; margins to their default.
  void Reset(bool metric);
};

// A place as the Folder Settings page edits it.
struct FolderRecord {
  std::string printer, name, folder, ip, account, password;
  Margins margins;
};

// The General and Network pages' values, saved on OK or Apply.
struct GeneralSettings {
  int log = 0, pop = 0, remove = 1, day = 0, hour = 0, memory = 1;
};
struct NetworkSettings {
  std::string server;
  int httpPort = 80, httpsPort = 443, ssl = 1;
};
struct SheetValues {
  GeneralSettings general;
  NetworkSettings network;
  std::array<FolderRecord, kPlaceCount> records;
};

class CTrayWnd {
 public:
  // `localAddress` is this computer's address (GetLocalAddress).
  CTrayWnd(PrintContext& context, TrayHost& host, std::string localAddress,
           platform::Clock& clock = platform::SystemClock());
  ~CTrayWnd();  // stops every watch and ends a waiting set

  // Reads the device's list and applies it; true when a 200 reply held a "version".
  bool ReadAgentList();
  // Posts the list built from the slots; the send result, 500 when the device refused it as
  // changed by another computer (after warning with text 502), 0 when nothing could be sent.
  int RegisterFolders();
  // OK or Apply of the sheet (the window message WM_REGISTER_FOLDERS, WM_APP+100, called directly
  // for its result): saves its settings; with `changed`, takes its records into the slots and
  // registers them.
  int OnRegisterFolders(bool changed, const SheetValues& sheet);

  // One pass over the slot's folder (WM_PROCESS_FOLDER, WM_APP+102, queued by TrayHost).
  void ProcessFolder(int slot);
  // Timer 2: ends the waiting set.
  void OnPageTimer();
  // Deletes printed scans older than the retention from Temp, when Config/"Delete" is 1.
  void CleanUpTemp();

  // Starts, retargets or stops the slot's watch on `path` (FolderSlot::Watch).
  void Watch(int slot, const std::string& path);
  void StopWatch(int slot);

  FolderSlot& Slot(int slot) { return slots_[std::size_t(slot)]; }
  const std::string& Version() const { return version_; }
  const std::string& LocalAddress() const { return localAddress_; }
  PageSetJob& PageSet() { return pageSet_; }
  const ShareLookup& Shares() const { return shares_; }

  // The device's address and ports from the profile, completed from the device search's stored
  // result.
  std::string GetDeviceAddress() const;
  int GetDeviceHttpPort() const;
  int GetDeviceHttpsPort() const;

 private:
  bool IsLocal(const std::string& ip) const;
  void ApplyAgentList(const AgentSetupPage& page);

  PrintContext& context_;
  TrayHost& host_;
  std::string localAddress_;
  platform::Clock& clock_;
  ShareLookup shares_;
  std::array<FolderSlot, kPlaceCount> slots_;
  std::string version_;
  PageSetJob pageSet_;
};

}  // namespace copyrelay
