// The USB data source: the device through Still Image.
#include "platform/export_guard.h"
#include "twain_datasource/page_cache.h"
#include "twain_datasource/source_kind.h"
#include "twain_datasource/source_state.h"
#include "twain_datasource/usb_transport.h"

namespace tavds {
const SourceKind kSourceKind{Transport::Usb, "SOFTWARE\\Tervane\\%s\\TWAIN\\Local", OpenStiDevice, ReleaseStiDevice,
                             UsbTransport};
// Page files come through Still Image, as the network source's come over HTTP.
[[maybe_unused]] const bool kPageFetchSet = (SetPageFetch(&FetchPageOverUsb), true);
}  // namespace tavds

SUITE_EXPORT TW_UINT16 DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
  return platform::GuardExport([&] { return DataSourceEntry(pOrigin, DG, DAT, MSG, pData); },
                               platform::FailWith<TW_UINT16>(TWRC_FAILURE));
}
