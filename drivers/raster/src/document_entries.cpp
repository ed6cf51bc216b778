// Documents: the library's job opened at the start (after the preamble when the driver INI asks
// for it) and closed at the end with the last, partly filled sheet; a cancelled job is closed
// without it.
#include <cstring>
#include <string>

#include "client_address.h"
#include "driver_files.h"
#include "driverrecord/ugate_binding.h"
#include "entries.h"
#include "fax_job.h"
#include "handoff.h"
#include "pdev.h"
#include "pdev_halftone.h"
#include "platform/registry.h"
#include "platform/spooler.h"

namespace qx71xpgd {

namespace {

constexpr char kPreambleStart[] = "\x1B%-12345X@PJL\r\n@PJL ENTER LANGUAGE = GDIP\r\n";
constexpr char kSecurityOn[] = "@PJL SET SECURITY = ON\r\n";
constexpr char kSecurityOff[] = "@PJL SET SECURITY = OFF\r\n";
constexpr char kComment[] = "@PJL COMMENT ";

bool Write(HANDLE printer, std::string_view bytes) {
  DWORD written = 0;
  return WritePrinter(printer, bytes.data(), static_cast<DWORD>(bytes.size()), &written) && written == bytes.size();
}

}  // namespace

bool WritePreamble(Pdev& pdev) {
  if (!Write(pdev.Printer, std::string_view(kPreambleStart, sizeof kPreambleStart - 1))) return false;
  std::u16string name = GetPrinterRealName(pdev.Printer);
  if (name.empty()) name = pdev.PrinterName;
  driverrecord::AuthUserInfo user{};
  const bool supported = driverrecord::IsAuthSupportedPrinter(name, DriverIni());
  driverrecord::GetAuthUserInfo(pdev.PrinterName, user);
  auto& secure = pdev.Resolved.Record.AuthUserInfo.SecurePrint;
  if (!supported || user.User.UserName[0] == 0) secure = 0;
  const std::string_view security = secure == 1 ? std::string_view(kSecurityOn, sizeof kSecurityOn - 1)
                                                : std::string_view(kSecurityOff, sizeof kSecurityOff - 1);
  return Write(pdev.Printer, security) && Write(pdev.Printer, std::string_view(kComment, sizeof kComment - 1));
}

BOOL StartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
  std::lock_guard guard(DriverLock());
  Pdev* pdev = PdevFromSurface(pso);
  if (pdev == nullptr) return FALSE;
  DriverJobState& job = JobState();
  // One library job a process: another job may not join the open one.
  if (job.JobOpen && (dwJobId != job.JobId || pdev->Printer != job.JobPrinter)) {
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  if (pwszDocName != nullptr && dwJobId != 0) {
    std::size_t i = 0;
    for (; pwszDocName[i] != 0 && i < kDocumentNameChars; ++i) pdev->DocumentName[i] = pwszDocName[i];
    pdev->DocumentName[i] = 0;
  }
  if (dwJobId != 0) pdev->Page.JobId = dwJobId;
  BuildPdevHalftone(*pdev);
  std::memset(job.ClientAddress, 0, sizeof job.ClientAddress);
  GetClientPCIPAddress(pdev->PrinterName, pdev->Page.JobId, job.ClientAddress, std::size(job.ClientAddress));
  if (!FaxBuild() && pdev->Page.PageCounter == 0 && !job.JobOpen &&
      IniInt(u"HeaterOn", u"HeaterOnCommandSend", 0) != 0 && !WritePreamble(*pdev))
    return FALSE;
  // A secure job is held for its user: without one (none stored for the queue, or the preamble
  // found none) the job goes out unsecured, whichever way it starts.
  auto& user = pdev->Resolved.Record.AuthUserInfo;
  if (user.User.UserName[0] == 0) user.SecurePrint = 0;
  if (dwJobId != 0 || job.JobPages > 0) {
    if (!job.JobOpen) job.WriteFailed = false;
    if (!InitializeImage(pdev->DocumentName, &SpoolWriteCallback, reinterpret_cast<LONG_PTR>(pdev->Printer)))
      return FALSE;
    job.JobOpen = true;
    job.JobId = pdev->Page.JobId;
    job.JobPrinter = pdev->Printer;
    if (FaxBuild() && !StartFaxJob(*pdev)) {
      job.StartDocSeen = true;
      return FALSE;
    }
  }
  job.StartDocSeen = true;
  return TRUE;
}

BOOL EndDoc(SURFOBJ* pso, FLONG fl) {
  std::lock_guard guard(DriverLock());
  Pdev* pdev = pso != nullptr ? CheckedPdev(reinterpret_cast<DHPDEV>(pso->dhsurf)) : nullptr;
  if (pdev == nullptr) return FALSE;
  DriverJobState& job = JobState();
  const bool cancelled = (fl & ED_ABORTDOC) != 0 || PdevFromSurface(pso) == nullptr;
  PageRecord& page = pdev->Page;
  BOOL result = TRUE;
  if (!cancelled && page.PagePending) {
    if (page.BandPosition != 0) {
      page.PagePending = 0;
      result = SendPageImage(*pdev, pso) ? TRUE : FALSE;
    }
  }
  page.BandPosition = 0;
  page.PageStarted = 0;
  page.PagePending = 0;
  // The library's job ends with the document, cancelled or not; a cancelled one without its
  // pending sheet.
  WCHAR digest[65] = {};
  if (job.JobOpen) {
    const bool terminated = TerminateImage(digest) != FALSE;
    if (!terminated) result = FALSE;
    if (FaxBuild()) EndFaxJob(*pdev, terminated, digest);
  }
  if (job.WriteFailed) result = FALSE;
  page.JobId = 0;
  pdev->CarriedSheet = 0;
  page.Scaled = 0;
  ClearJobState();
  if (pdev->PageBitmap == nullptr) result = FALSE;
  if (cancelled) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return FALSE;
  }
  return result;
}

}  // namespace qx71xpgd
