#include "telesend/service_pipe.h"

#include "platform/error.h"
#include "platform/text.h"
#include "telesend/debug_log.h"

namespace telesend {

std::u16string ServicePipeName(std::u16string_view serverName, unsigned pipeLocalId) {
  if (serverName.substr(0, 2) == u"\\\\" && pipeLocalId == 0) return std::u16string(serverName) + u"\\pipe\\tervanesvc";
  return u"\\\\.\\pipe\\tervanesvc";
}

std::unique_ptr<platform::NamedPipe> OpenServicePipe(std::u16string_view serverName, unsigned pipeLocalId) {
  const std::u16string name = ServicePipeName(serverName, pipeLocalId);
  WriteFuncLog("CreatePipe", "pipe=%s\n", platform::WideToUtf8(name).c_str());
  // The driver's side runs as the printing user here (the despool process included); a server of
  // another user is refused.
  auto pipe = platform::NamedPipe::Open(name, platform::PipeType::Byte, platform::PeerIsThisUser);
  if (!pipe) WriteFuncLog("CreatePipe", "the pipe does not open (%u)\n", GetLastError());
  return pipe;
}

bool SendCancel(std::u16string_view serverName, unsigned pipeLocalId) {
  const auto pipe = OpenServicePipe(serverName, pipeLocalId);
  if (!pipe) return false;
  const bool written = pipe->Write("Cancel");
  WriteFuncLog("CMainFrame::OnClose", "Cancel %s\n", written ? "written" : "not written");
  return written;
}

}  // namespace telesend
