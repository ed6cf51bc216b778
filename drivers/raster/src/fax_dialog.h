#pragma once

// The renderer's side of the fax dialogue, run from the fax build's document entries with the
// driver lock held: the Simple-mode dialogue with the printing PC's worker and the fax send
// program, and the words that tell workers to stand aside or end.
#include <cstddef>
#include <string>

#include "fax_pipes.h"
#include "platform/types.h"

namespace qx71xpgd {

// What the dialogue failed at (StartFaxSendDialog's status).
inline constexpr INT kFaxNoWorker = 1;
inline constexpr INT kFaxRunNotWritten = 2;
inline constexpr INT kFaxNoRunOk = 4;
inline constexpr INT kFaxNoBlock = 5;
inline constexpr INT kFaxSimpleRefused = 6;

// The largest fax parameter block the renderer takes.
inline constexpr std::size_t kMaxFaxBlockBytes = 4 * 1024 * 1024;

// The job a dialogue is for: the PC it came from (suffix of the dialog pipe) and the check every
// client of the renderer's pipes must pass (the job owner's account).
struct FaxDialogJob {
  std::u16string clientAddress;
  platform::PipePeerCheck client;
};

// The Simple-mode dialogue: TRUE once the fax parameter block went to the PJL library; else
// FALSE with `status` one of the values above.
BOOL StartFaxSendDialog(const FaxDialogJob& job, INT& status);
// Serves the job's service pipe (the one of the worker process `workerProcess`) until its program
// connects; no pipe when it cannot be made or `dialog` (the worker's connection, when given) breaks.
FaxPipe ServeFaxServicePipe(const FaxDialogJob& job, int workerProcess, const FaxPipe* dialog = nullptr);
// Serves the job's service pipe once and hands a whole block to the PJL library.
BOOL ReceiveFaxCommand(const FaxDialogJob& job, int workerProcess, const FaxPipe* dialog = nullptr);
// Reads the fax send program's reply from the connected service pipe: "Ok", the size line and
// exactly that many bytes, however the writes were split or joined. False for "Cancel", a size of
// 0, above kMaxFaxBlockBytes or not a number, a reply that ends short, or `dialog` breaking.
bool ReadFaxReply(platform::NamedPipe& pipe, const FaxPipe* dialog, std::string& block);

// Tells this PC's own worker to let a job of another PC pass.
void SendNotRun(const FaxDialogJob& job);
// Ends the job's worker: 1 none connected, 0 told, 2 the write failed.
INT SendThreadExit(const FaxDialogJob& job);

// This PC in the form of `clientAddress`: its IPv4 address when that is one, else its computer
// name; empty when the lookup fails.
std::u16string OwnNameLike(const std::u16string& clientAddress);

}  // namespace qx71xpgd
