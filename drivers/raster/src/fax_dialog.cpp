#include "fax_dialog.h"

#include <charconv>
#include <string_view>

#include "platform/host_address.h"
#include "platform/text.h"
#include "tavpjlkit/tavpjlkit.h"

namespace qx71xpgd {

namespace {

constexpr int kDialogWaitCount = 5;
constexpr std::size_t kBlockRead = 4096;
constexpr std::size_t kMaxHeaderLine = 32;

// Reads the service pipe's header lines and the block from one byte stream, whatever the
// writes' split.
class ReplyReader {
 public:
  ReplyReader(platform::NamedPipe& pipe, const FaxPipe* dialog) : pipe_(pipe), dialog_(dialog) {}

  // The next line without its "\r\n"; false when the stream ends or the line is too long.
  bool Line(std::string& line) {
    for (;;) {
      const std::size_t end = pending_.find("\r\n");
      if (end != std::string::npos) {
        line = pending_.substr(0, end);
        pending_.erase(0, end + 2);
        return true;
      }
      // "Cancel" has no line end: what is there decides once the writer is gone.
      if (pending_.size() > kMaxHeaderLine || !Fill(kMaxHeaderLine)) {
        line = pending_;
        return false;
      }
    }
  }

  // Exactly `size` bytes into `block`; false when the stream ends first.
  bool Block(std::string& block, std::size_t size) {
    block = pending_.substr(0, size);
    pending_.clear();
    while (block.size() < size) {
      const std::size_t ask = std::min(kBlockRead, size - block.size());
      char buffer[kBlockRead];
      const long read = pipe_.Read(buffer, ask, dialog_ != nullptr ? dialog_->get() : nullptr);
      if (read <= 0) return false;
      block.append(buffer, static_cast<std::size_t>(read));
    }
    return true;
  }

 private:
  bool Fill(std::size_t limit) {
    char buffer[kMaxHeaderLine + 2];
    const long read = pipe_.Read(buffer, limit, dialog_ != nullptr ? dialog_->get() : nullptr);
    if (read <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(read));
    return true;
  }

  platform::NamedPipe& pipe_;
  const FaxPipe* dialog_;
  std::string pending_;
};

bool SameName(const std::u16string& a, const std::u16string& b) { return platform::CompareNoCase(a, b) == 0; }

}  // namespace

std::u16string OwnNameLike(const std::u16string& clientAddress) {
  if (ChkIPv4W(clientAddress.c_str())) {
    // The address the job's client address falls back to, so the two always meet.
    WCHAR address[64] = {};
    return GetIPAdddressW(address) ? std::u16string(address) : std::u16string();
  }
  WCHAR name[31] = {};
  DWORD size = std::size(name);
  return GetComputerNameW(name, &size) ? std::u16string(name) : std::u16string();
}

FaxPipe ServeFaxServicePipe(const FaxDialogJob& job, int workerProcess, const FaxPipe* dialog) {
  FaxPipe pipe = platform::NamedPipe::Create(FaxPipeName({}, kFaxServicePipeBase, FaxServiceSuffix(workerProcess)),
                                             platform::PipeType::Byte, kFaxPipeInstances, job.client);
  if (!pipe || !pipe->WaitForClient(dialog != nullptr ? dialog->get() : nullptr)) return nullptr;
  return pipe;
}

BOOL ReceiveFaxCommand(const FaxDialogJob& job, int workerProcess, const FaxPipe* dialog) {
  FaxPipe pipe = ServeFaxServicePipe(job, workerProcess, dialog);
  if (!pipe) return FALSE;
  std::string block;
  const bool whole = ReadFaxReply(*pipe, dialog, block);
  PipeClose(pipe);
  // A cut block would send the fax somewhere the user did not choose: it is never handed on.
  if (!whole) return FALSE;
  return SetPjlFaxCmd(block.data(), static_cast<DWORD>(block.size())) ? TRUE : FALSE;
}

bool ReadFaxReply(platform::NamedPipe& pipe, const FaxPipe* dialog, std::string& block) {
  ReplyReader reader(pipe, dialog);
  std::string line;
  if (!reader.Line(line) || !line.starts_with("Ok")) return false;
  if (!reader.Line(line)) return false;
  std::size_t size = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), size);
  if (error != std::errc() || end == line.data() || size == 0 || size > kMaxFaxBlockBytes) return false;
  return reader.Block(block, size);
}

void SendNotRun(const FaxDialogJob& job) {
  const std::u16string own = OwnNameLike(job.clientAddress);
  if (own.empty() || SameName(own, job.clientAddress)) return;
  FaxPipe pipe = PipeServerCreate(own, kDialogWaitCount, job.client);
  if (pipe) PipeWrite(pipe, u"NOT RUN");
}

INT SendThreadExit(const FaxDialogJob& job) {
  SendNotRun(job);
  FaxPipe pipe = PipeServerCreate(job.clientAddress, kDialogWaitCount, job.client);
  if (!pipe) return 1;
  return PipeWrite(pipe, u"THREAD EXIT") ? 0 : 2;
}

BOOL StartFaxSendDialog(const FaxDialogJob& job, INT& status) {
  status = 0;
  SendNotRun(job);
  FaxPipe pipe = PipeServerCreate(job.clientAddress, kDialogWaitCount, job.client);
  if (!pipe) {
    status = kFaxNoWorker;
    return FALSE;
  }
  if (!PipeWrite(pipe, u"RUN")) {
    status = kFaxRunNotWritten;
  } else if (!PipeReadChk(pipe, u"SIMPLE OK")) {
    status = kFaxSimpleRefused;
  } else if (!PipeReadChk(pipe, u"RUN OK")) {
    status = kFaxNoRunOk;
  } else if (!ReceiveFaxCommand(job, pipe->Peer().processId, &pipe)) {
    status = kFaxNoBlock;
  }
  PipeClose(pipe);
  return status == 0 ? TRUE : FALSE;
}

}  // namespace qx71xpgd
