/*
 * Finds devices in two ways and appends them to parallel lists in which a name and its address
 * share an index. FindUsbScanner asks the still-image library and keeps devices whose registry
 * entry carries the maker's vendor id. SearchDevices asks the search library and takes the IPv4
 * address it reports. Both add nothing when the library function they need is not bound.
 */
#include <memory>

#include "pagemill/scan_box_client.h"
#include "platform/module.h"
#include "platform/registry_key.h"
#include "platform/text.h"
#include "scanbox/scan_box_protocol.h"

namespace pagemill {

namespace {

// The longest "MatchingDeviceId" read.
constexpr std::size_t kMatchingIdChars = 1023;

// A missing key or value means the device is not the maker's, so it is left out of the list.
bool HasMakersVendorId(const std::u16string& internalName) {
  platform::RegistryKey key;
  const std::u16string path = std::u16string(platform::kStillImageClassKey) + u'\\' + internalName;
  if (key.Open(HKEY_LOCAL_MACHINE, path, KEY_READ) != ERROR_SUCCESS) return false;
  std::u16string id;
  if (key.ReadString(u"MatchingDeviceId", id) != ERROR_SUCCESS) return false;
  if (id.size() > kMatchingIdChars) id.resize(kMatchingIdChars);
  return id.find(scanbox::kMakerUsbVendorId) != std::u16string::npos;
}

}  // namespace

void FindUsbScanner(const CStidllLibrary& stillImage, std::vector<std::u16string>& names,
                    std::vector<std::u16string>& addresses, std::vector<std::u16string>& internalNames) {
  if (!stillImage.StiCreateInstanceW) return;
  // Only this list is emptied; names and addresses are appended to. With two names already
  // present, internalNames[0] belongs to names[2].
  internalNames.clear();
  IStillImageW* instance = nullptr;
  if (FAILED(stillImage.StiCreateInstanceW(platform::CurrentModule(), STI_VERSION, &instance, nullptr)) || !instance)
    return;
  DWORD count = 0;
  LPVOID list = nullptr;
  if (SUCCEEDED(instance->GetDeviceList(StiDeviceTypeDefault, 0, &count, &list)) && list) {
    const auto* devices = static_cast<const STI_DEVICE_INFORMATIONW*>(list);
    for (DWORD i = 0; i < count; ++i) {
      const std::u16string internalName = platform::FieldText(devices[i].szDeviceInternalName);
      if (!HasMakersVendorId(internalName)) continue;
      names.emplace_back(devices[i].pszDeviceDescription ? devices[i].pszDeviceDescription : u"");
      // A USB device has no network address; the empty entry keeps both lists in step.
      addresses.emplace_back();
      internalNames.push_back(internalName);
    }
  }
  instance->Release();
}

void SearchDevices(const CSearchAgentLibrary& search, std::vector<std::u16string>& names,
                   std::vector<std::u16string>& addresses, HWND parent, WORD searchPort) {
  UINT count = 0;
  tagFHAMFPADDRW* found = nullptr;
  // The variant with a port is preferred. It is an optional export, and without it the other
  // function runs and searchPort has no effect.
  if (search.FHAGetDetectedMFPAddrSpecifyPortW)
    found = search.FHAGetDetectedMFPAddrSpecifyPortW(parent, 0, &count, nullptr, searchPort);
  else if (search.FHAGetDetectedMFPAddrW)
    found = search.FHAGetDetectedMFPAddrW(parent, 0, &count, nullptr);
  if (!found) return;
  for (UINT i = 0; i < count; ++i) {
    names.push_back(platform::FieldText(found[i].MachineName));
    addresses.push_back(platform::FieldText(found[i].IPv4));
  }
  // The array belongs to the search library and goes back through its own function, once the texts
  // have been copied out.
  search.FHAFreeMFPAddrW(found);
}

}  // namespace pagemill
