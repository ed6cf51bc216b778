#pragma once

// The process-wide state of a data source (one loaded copy serves one application) and the entry
// point DS_Entry that each data source module exports.
#include <initializer_list>

#include "platform/twain.h"

namespace tavds {

struct SourceState {
  int dsState = 300;  // the TWAIN state times 100
  TW_IDENTITY source{};
  TW_IDENTITY application{};  // Id 0 while no application holds the source
  TW_UINT16 condition = TWCC_SUCCESS;
  HWND applicationWindow = nullptr;
  HWND dialog = nullptr;
  bool closeRequested = false;
  char fileTransferTarget[256] = {};
};

SourceState& State();

// The notices to the application, through TWAIN_32's DSM_Entry.
void NotifyXferReady();
void NotifyCloseDSReq();

// A failed triplet: the condition code set and, with `box`, the box "Application error.".
TW_UINT16 FailCall(TW_UINT16 condition, bool box = true);
bool In(int state, std::initializer_list<int> states);

// The image group's triplets.
TW_UINT16 ImageGroup(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

// The download of the first folder's oldest document that MSG_ENABLEDS runs instead of the
// dialog; false when it does not start (the reason reported).
bool StartUnattendedDownload();

// Module texts by id: the string table of the module (strings 0, 1, 3, and the messages).
inline constexpr UINT IDS_MAKER = 0, IDS_FAMILY = 1, IDS_VERSION = 3, IDS_NOW_PRINTING = 144, IDS_MAKER_NAME = 145,
                      IDS_TRANSFERRING = 192, IDS_APPLICATION_ERROR = 328, IDS_CANNOT_CONNECT = 329,
                      IDS_CANNOT_DOWNLOAD = 339, IDS_NO_DOCUMENT = 342;

}  // namespace tavds

// Implemented by the library; each data source module exports it.
TW_UINT16 DataSourceEntry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData);
