// The network data source: the device over HTTP.
#include "platform/export_guard.h"
#include "twain_datasource/network_settings.h"
#include "twain_datasource/page_cache.h"
#include "twain_datasource/scanner_settings.h"
#include "twain_datasource/source_kind.h"
#include "twain_datasource/source_state.h"

namespace tavds {
// The two null entries stand where the USB source gives OpenStiDevice and ReleaseStiDevice.
// AskScannerSettings and GetServerAddress fill two further places that the USB source leaves out.
const SourceKind kSourceKind{Transport::Network,
                             "SOFTWARE\\Tervane\\%s\\TWAIN\\Network",
                             nullptr,
                             nullptr,
                             NetworkBoxTransport,
                             AskScannerSettings,
                             GetServerAddress};
// Page files come over HTTP.
[[maybe_unused]] const bool kPageFetchSet = (SetPageFetch(&FetchPageOverHttp), true);
}  // namespace tavds

// TWAIN source managers look this export up by the name DS_Entry, so its name and signature are
// fixed. The arguments go on to DataSourceEntry unchanged.
SUITE_EXPORT TW_UINT16 DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
  return platform::GuardExport([&] { return DataSourceEntry(pOrigin, DG, DAT, MSG, pData); },
                               platform::FailWith<TW_UINT16>(TWRC_FAILURE));
}
