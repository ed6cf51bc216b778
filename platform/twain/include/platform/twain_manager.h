#pragma once

// TWAIN_32: the data source manager. An application opens it (DAT_PARENT / MSG_OPENDSM), opens a
// source by the ProductName of the identity it passes to DAT_IDENTITY / MSG_OPENDS (empty: the
// first registered source), and sends every triplet for the source with the source's identity as
// destination; the manager relays it to the source's DS_Entry.
//
// Sources are the modules registered under HKLM "SOFTWARE\TWAIN\Sources" (value name = the
// module's Windows file name, found beside the manager). A source is loaded when it is first
// opened and stays loaded until MSG_CLOSEDSM, so its process-wide values survive MSG_CLOSEDS and
// MSG_OPENDS. A source that cannot be loaded, or that refuses DAT_IDENTITY / MSG_GET (no settings
// file, no product name), is no source: MSG_OPENDS fails with TWCC_NODS.
//
// A source's notices (DG_CONTROL / DAT_NULL / MSG_XFERREADY or MSG_CLOSEDSREQ, sent to DSM_Entry
// with the source as origin) are queued, never handed over inside the source's call: the
// application's event loop passes its events through MSG_PROCESSEVENT (a null pEvent when it has
// none), and the next one for that source answers TWRC_DSEVENT with the notice in TWMessage.
//
// DAT_STATUS / MSG_GET with no destination reports the manager's own condition code.
#include <string_view>

#include "platform/registry_key.h"
#include "platform/twain.h"

SUITE_EXPORT TW_UINT16 DSM_Entry(TW_IDENTITY* pOrigin, TW_IDENTITY* pDest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                 TW_MEMREF pData);
using PFN_DSM_Entry = decltype(&DSM_Entry);

namespace platform {

inline constexpr std::u16string_view kTwainSourcesKey = u"SOFTWARE\\TWAIN\\Sources";

// Registers a data source module as its installer does ("tavdsnw.dll").
inline LONG RegisterTwainSource(std::u16string_view moduleName) {
  RegistryKey key;
  const LONG status = key.Create(HKEY_LOCAL_MACHINE, std::u16string(kTwainSourcesKey), KEY_WRITE);
  if (status != ERROR_SUCCESS) return status;
  const std::u16string name(moduleName);
  return key.WriteString(name.c_str(), name);
}

}  // namespace platform
