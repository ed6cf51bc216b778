/*
 * Wraps the search library's calls and turns its address records into the monitor's device
 * records. A failing call leaves a code that CheckError either throws for or lets pass, and a
 * passed code leads on to an ordinary result. Results are stored in the Pimpl that copies of an
 * agent share, so a returned reference shows what the latest such call on any copy stored.
 */
#include "Utility/SearchAgent.h"

#include <cstddef>
#include <string>

#include "System/ConfigSnapshot.h"
#include "System/SystemError.h"
#include "bramble/exception.h"
#include "platform/text.h"

namespace Watchpost {

// The fields read here, where the search library writes them.
static_assert(sizeof(tagFHAMFPADDRW) == 276);
static_assert(offsetof(tagFHAMFPADDRW, IPv4) == 0 && offsetof(tagFHAMFPADDRW, MachineName) == 112 &&
              offsetof(tagFHAMFPADDRW, NetBIOSName) == 200 && offsetof(tagFHAMFPADDRW, HTTP) == 272 &&
              offsetof(tagFHAMFPADDRW, HTTPS) == 274);

struct SearchAgent::Pimpl {
  HWND parent = nullptr;
  MonitoredEntry::MFP selected;
  MFPList detected;
};

SearchAgent SearchAgent::Create(HWND parent) {
  auto pimpl = std::make_shared<Pimpl>();
  pimpl->parent = parent;
  return SearchAgent(std::move(pimpl));
}

void SearchAgent::CheckError(int error) {
  if (error == FHA_ERROR_COMMUNICATION) BOOST_THROW_EXCEPTION(bramble::communication_failure());
  if (error == FHA_ERROR_MEMORY_OR_FILE) BOOST_THROW_EXCEPTION(Watchpost::SystemError());
}

MonitoredEntry::MFP SearchAgent::MakeMFP(const tagFHAMFPADDRW& address) {
  MonitoredEntry::MFP mfp(std::nullopt, u"", ConfigSnapshot::ENTRY_DEFAULT_HTTP, ConfigSnapshot::ENTRY_DEFAULT_HTTPS,
                          ConfigSnapshot::ENTRY_DEFAULT_SSL);
  const std::u16string machineName = platform::FieldText(address.MachineName);
  const std::u16string netBiosName = platform::FieldText(address.NetBIOSName);
  if (!machineName.empty())
    mfp.SetName(machineName);
  else if (!netBiosName.empty())
    mfp.SetName(netBiosName);
  mfp.SetHost(platform::FieldText(address.IPv4));
  mfp.SetHTTP(address.HTTP);
  mfp.SetHTTPS(address.HTTPS);
  return mfp;
}

const MonitoredEntry::MFP& SearchAgent::GetLastSelectedMachine() {
  tagFHAMFPADDRW address{};
  int error = FHA_ERROR_NONE;
  // The stored choice is replaced only after this line, so a throw leaves the previous one in
  // place.
  if (!FHAGetSelectedMFPAddrW(nullptr, &address, FHA_SELECT_NO_DIALOG, nullptr, &error)) CheckError(error);
  pimpl_->selected = MakeMFP(address);
  return pimpl_->selected;
}

bool SearchAgent::ShowSearchDialog() {
  tagFHAMFPADDRW address{};
  int error = FHA_ERROR_NONE;
  // The record filled here is dropped; only whether a choice was made is passed on.
  if (FHAGetSelectedMFPAddrW(pimpl_->parent, &address, FHA_SELECT_ADDRESS_READONLY, nullptr, &error)) return true;
  CheckError(error);
  return false;
}

const SearchAgent::MFPList& SearchAgent::GetDetectedMachines() {
  UINT count = 0;
  int error = FHA_ERROR_NONE;
  // The library's own function frees the array, also when building a record throws.
  std::unique_ptr<tagFHAMFPADDRW, decltype(&FHAFreeMFPAddrW)> array(
      FHAGetDetectedMFPAddrW(nullptr, FHA_DETECT_NO_SEARCH, &count, &error), &FHAFreeMFPAddrW);
  // A null array with a code that does not throw skips the loop and gives an empty list.
  if (!array) CheckError(error);
  // Built apart and moved in at the end, so a failure halfway keeps the earlier list.
  MFPList detected;
  for (UINT i = 0; array && i < count; ++i) detected.push_back(MakeMFP(array.get()[i]));
  pimpl_->detected = std::move(detected);
  return pimpl_->detected;
}

}  // namespace Watchpost
