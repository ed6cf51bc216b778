#pragma once

// The fax dialogue's worker: a thread in the printing application's process that waits for the
// renderer's word RUN and starts the fax send program for the user, with what it needs copied
// into its own `FaxWorkerBlock`.
#include <atomic>
#include <string>

#include "driverrecord/records.h"
#include "platform/named_pipe.h"
#include "platform/types.h"

namespace qx71xpgd {

struct FaxWorkerBlock {
  HANDLE thread;   // the running worker (0 when none)
  INT simpleMode;  // ExtendedSettings.FaxBrowser: 1 Simple mode
  INT localPipe;   // 1: the renderer's pipes are on this PC
  INT httpPort;
  WCHAR programPath[521];
  WCHAR serverName[128];  // "\\server" or empty
  WCHAR printerName[513];
  driverrecord::fax::AuthUserInfo userInfo;
  INT authSupported;
  WCHAR pcAddress[256];
};

// Reconnection delays by the time waited so far: {delay, from, to} in ms, ending in zeros.
struct FaxBackoffRow {
  DWORD delay, from, to;
};
inline constexpr FaxBackoffRow FaxBackoffTable[] = {{100, 0, 10000},         {250, 10000, 60000},
                                                    {500, 60000, 300000},    {1000, 300000, 600000},
                                                    {2000, 600000, 1800000}, {0, 0, 0}};
inline constexpr DWORD kFaxWorkerGiveUpMs = 1800000;

// The delay after `waited` ms; `previous` where no row matches.
DWORD FaxBackoffDelay(DWORD waited, DWORD previous);

// Workers running in this process.
std::atomic<int>& FaxWorkerCount();

// What the worker starts for RUN: the program path unquoted before its quoted switches was split
// at a blank, so every part goes through the shared quoter.
std::u16string FaxDialogCommandLine(const FaxWorkerBlock& block);

// The worker's check of the dialog pipe's server: the renderer of the spooler side.
bool IsSpoolerSide(const platform::PipePeer& server);

// The thread body; takes its own copy of the block.
void FaxDialogPipeThread(FaxWorkerBlock block);

// Where the worker's data come from (the fax PDEV).
struct FaxWorkerSource {
  std::u16string printerName;  // the PDEV's
  std::u16string serverName;   // the PDEV's server name ("R|" may open it)
  INT simpleMode = 0;
  INT httpPort = 80;
};

// Starts the worker of this process (ending the previous one first) and records it in `block`;
// nothing in the spooler's own processes or without a printer or program.
void StartFaxDialogThread(const FaxWorkerSource& source, FaxWorkerBlock& block);

}  // namespace qx71xpgd
