#pragma once

// The device search as the monitor uses it: the device the user last picked, the search dialog,
// and the devices the last search found, turned into the monitor's device records. Only the
// search library's communication failure (bramble::communication_failure) and memory or file
// failure (Watchpost::SystemError) are exceptions; anything else (a cancelled dialog, nothing
// stored) gives false, the device of a zeroed record, or an empty list. User interface thread
// only; copies share one state.
#include <memory>
#include <vector>

#include "MonitoredEntry/Entry.h"
#include "platform/types.h"
#include "tavfhawk/tavfhawk.h"

namespace Watchpost {

class SearchAgent {
 public:
  using MFPList = std::vector<MonitoredEntry::MFP>;

  // `parent` owns the search dialog; null for none.
  static SearchAgent Create(HWND parent = nullptr);

  // The stored last choice, without a dialog; valid until the next call.
  const MonitoredEntry::MFP& GetLastSelectedMachine();
  // Shows the search dialog; true when the user chose a device (read it with
  // GetLastSelectedMachine).
  bool ShowSearchDialog();
  // The devices of the last search, in the library's order, without searching again.
  const MFPList& GetDetectedMachines();

  // A device record from the library's: named by the machine name, else the NetBIOS name, else
  // no name; the IPv4 text as host; both ports as given; SSL as the entry defaults say.
  static MonitoredEntry::MFP MakeMFP(const tagFHAMFPADDRW& address);
  // Throws for the library's errors 2 and 4; every other code returns.
  static void CheckError(int error);

 private:
  struct Pimpl;
  explicit SearchAgent(std::shared_ptr<Pimpl> pimpl) : pimpl_(std::move(pimpl)) {}
  std::shared_ptr<Pimpl> pimpl_;
};

}  // namespace Watchpost
