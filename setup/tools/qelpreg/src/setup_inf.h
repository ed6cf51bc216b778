#pragma once

// CSetupInf: puts the registration program's INF into the system's INF store, removes it again,
// and finds the name under which it already lies there. NT systems go through the setup
// library's SetupCopyOEMInfA, bound by name; Windows 9x copies the file into "Inf/Other" under
// the manufacturer's name and points the copy's source disks at the INF's folder.
#include <string>

#include "parse_inf.h"
#include "platform/inf_store.h"
#include "platform/module.h"

namespace qelpreg {

class CSetupInf {
 public:
  // `parseInf` gives the manufacturer name of the 9x store path (may be null on NT).
  CSetupInf(DWORD osCode, const CParseInf* parseInf);
  CSetupInf(const CSetupInf&) = delete;
  CSetupInf& operator=(const CSetupInf&) = delete;

  bool CopyInf(const std::string& infPath);
  bool RemoveInf(const std::string& infPath);
  // The stored INF's path, or empty.
  std::string GetSystemInfPath(const std::string& infPath);

 private:
  bool CopyInf9x(const std::string& infPath);
  // Empty when the manufacturer name could reach outside the store folder.
  std::string GetSystemInfPath9x(const std::string& infPath) const;
  DWORD osCode_;
  const CParseInf* parseInf_;
  platform::Library setupapi_;
  PFN_SetupCopyOEMInfA copyOemInf_ = nullptr;
};

}  // namespace qelpreg
