#pragma once

// The two builds of the driver over one core: the printer build (qx71xpgd) and the fax build
// (qx71xfgd). A module's exports choose its build when it is loaded; white-box tests choose it
// themselves.
#include "platform/types.h"

namespace qx71xpgd {

enum class DriverBuild { Printer, Fax };

struct BuildColumn {
  DriverBuild build;
  DWORD pdevSize;
  INT devId;
  const char16_t* driverName;  // PAGEINFO DriverName
  const char* driverIni;       // beside the module
  INT maxCopies;
  INT privateSize;  // dmDriverExtra
};

const BuildColumn& Column();
void SelectBuild(DriverBuild build);
inline bool FaxBuild() { return Column().build == DriverBuild::Fax; }

}  // namespace qx71xpgd
