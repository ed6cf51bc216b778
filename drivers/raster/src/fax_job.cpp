/*
 * Runs the fax part of a document around the library's job. In Simple mode StartFaxJob fetches the
 * fax command by dialogue after StartDoc has opened the job; otherwise EndFaxJob launches the
 * login once the job has ended. The FaxBrowser setting chooses the way, and StartFaxJob may turn
 * it to browser mode midway.
 */
#include "fax_job.h"

#include "fax_dialog.h"
#include "fax_system.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "tavpjlkit/tavpjlkit.h"

namespace qx71xpgd {

namespace {

FaxDialogJob DialogJob(const Pdev& pdev) {
  const DriverJobState& job = JobState();
  return FaxDialogJob{job.ClientAddress, JobOwnerCheck(JobOwner(pdev.Printer, job.JobId))};
}

bool SimpleMode(const Pdev& pdev) { return pdev.Resolved.Record.ExtendedSettings.FaxBrowser == 1; }

void UseBrowserMode(Pdev& pdev) { pdev.Resolved.Record.ExtendedSettings.FaxBrowser = 0; }

}  // namespace

bool& FaxCommandReceived() {
  static bool received = false;
  return received;
}

bool StartFaxJob(Pdev& pdev) {
  if (!SimpleMode(pdev) || FaxCommandReceived()) return true;
  const FaxDialogJob dialog = DialogJob(pdev);
  INT status = 0;
  if (StartFaxSendDialog(dialog, status)) {
    FaxCommandReceived() = true;
    return true;
  }
  if (status == kFaxSimpleRefused) {
    UseBrowserMode(pdev);
    return true;
  }
  if (status == kFaxNoWorker) {
    // No worker answered: a job of another PC still reaches the device through browser mode.
    const std::u16string own = OwnNameLike(dialog.clientAddress);
    // A failed lookup leaves `own` empty and the job is cancelled below, as is a job of this PC.
    if (!own.empty() && platform::CompareNoCase(own, dialog.clientAddress) != 0) {
      UseBrowserMode(pdev);
      return true;
    }
  }
  DriverJobState& job = JobState();
  WCHAR digest[65] = {};
  TerminateImage(digest);
  // With JobOpen cleared, EndDoc neither terminates the library job again nor calls EndFaxJob, so
  // the worker is told to end here.
  job.JobOpen = false;
  SendThreadExit(dialog);
  SetJobW(pdev.Printer, job.JobId, 0, nullptr, JOB_CONTROL_CANCEL);
  return false;
}

// Needs the job's address and id from the job state, so EndDoc calls it before ClearJobState.
void EndFaxJob(Pdev& pdev, bool terminated, const WCHAR* digest) {
  SendThreadExit(DialogJob(pdev));
  FaxCommandReceived() = false;
  if (pdev.PageBitmap == nullptr || SimpleMode(pdev) || !terminated) return;
  FaxLoginJob login;
  login.printer = pdev.Printer;
  login.userName = pdev.Resolved.Record.AuthUserInfo.User.UserName;
  login.httpPort = pdev.Resolved.Record.CommSettings.HttpPort;
  login.digest = digest;
  LaunchFaxLogin(login);
}

}  // namespace qx71xpgd
