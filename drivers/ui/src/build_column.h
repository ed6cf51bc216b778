#pragma once

// The two builds of the interface DLL over one core: the printer build (qx71xpui) and the fax
// build (qx71xfui). A module's exports choose the build as it loads; white-box tests choose it
// themselves. The records of each build are the driver record library's printer and fax forms.
#include "driverrecord/records.h"
#include "platform/types.h"

namespace qx71xpui {

enum class UiBuild { Printer, Fax };

struct BuildColumn {
  UiBuild build;
  const char16_t* driverName;  // the driver of the build's queues
  const char* driverIni;       // beside the module
  INT maxCopies;
  INT privateSize;  // dmDriverExtra
  INT recordSize;   // "PrinterData"
};

const BuildColumn& Column();
void SelectBuild(UiBuild build);
inline bool FaxBuild() { return Column().build == UiBuild::Fax; }
inline INT DevmodeSize() { return static_cast<INT>(sizeof(DEVMODEW)) + Column().privateSize; }

// The record forms of each build, for code written once over both.
struct PrinterForms {
  using Record = driverrecord::PrinterData;
  using Devmode = driverrecord::DriverDevmode;
  static constexpr bool kFax = false;
  static constexpr INT kMaxCopies = 999;
};
struct FaxForms {
  using Record = driverrecord::fax::PrinterData;
  using Devmode = driverrecord::fax::DriverDevmode;
  static constexpr bool kFax = true;
  static constexpr INT kMaxCopies = 99;
};

// Runs `work` with the forms of the selected build.
template <class Work>
decltype(auto) WithForms(Work&& work) {
  if (FaxBuild()) return work(FaxForms{});
  return work(PrinterForms{});
}

}  // namespace qx71xpui
