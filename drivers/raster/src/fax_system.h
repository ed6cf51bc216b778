#pragma once

// What the fax dialogue asks of the system: accounts, the fax send program's path, the device's
// address, the kind of system and whether the spooler renders the queue's jobs; and the start of
// the fax send program in browser mode at the end of a job.
#include <string>

#include "platform/named_pipe.h"
#include "platform/spooler.h"

namespace qx71xpgd {

// Whether this process runs as the local system account (the spooler's own processes).
bool IsSystemUser();
// The check of a client of the renderer's pipes: it runs as the job's owner.
platform::PipePeerCheck JobOwnerCheck(const std::u16string& owner);
// The owner of job `jobId` (its user name), empty when unknown.
std::u16string JobOwner(HANDLE printer, DWORD jobId);
// The server of the dialog pipe is the spooler side: this process's own renderer, or a local
// process of the local system account.
bool ServerIsSpoolerSide(const platform::PipePeer& server);

// "QX71xFax.exe" in the folder of the queue's rendering module.
bool GetFaxProgramPath(HANDLE printer, std::u16string& path);
// The device address of the queue from the authentication library ("127.0.0.1" when it gives
// an empty one); false without the library or an address.
bool GetAuthPrinterAddress(const std::u16string& printerName, std::u16string& address);
// 0 to 4: 0 not NT, or NT before 5.1; 1 for 5.1 and later 5.x, 2 from version 6; 3 and 4 replace
// them on a 64-bit system (one with a WOW64 system folder).
int GetOsKind();
// The print server renders the queue's jobs (printer data "EmfDespoolingSetting" 1).
bool IsEmfDespoolingOn(const std::u16string& printerName);

// The device's fax login page for a job ("...&DIGEST=" only with a user name).
std::u16string FaxLoginUrl(const std::u16string& device, int port, int serviceNo, const std::u16string& sender,
                           const std::u16string& digest, bool withDigest);

struct FaxLoginJob {
  HANDLE printer = nullptr;  // the PDEV's
  bool simpleMode = false;
  std::u16string userName;  // the job's device user
  int httpPort = 80;
  std::u16string digest;  // TerminateImage's JobDigest
};

// Browser mode at the end of a job: the fax send program opens the device's fax login page. The
// page's address goes to the program on its standard input (it carries the job digest); its
// command line names the browser and the address without the digest. Failures start nothing.
void LaunchFaxLogin(const FaxLoginJob& job);

}  // namespace qx71xpgd
