/*
 * Names, opens and writes to the pipe of the service that waits for this fax job's answer.
 * OpenServicePipe gives the caller a connected pipe or null, and SendCancel uses it for the
 * one-word answer that ends a job without sending.
 */
#include "telesend/service_pipe.h"

#include <string>

#include "platform/error.h"
#include "platform/text.h"
#include "telesend/debug_log.h"

namespace telesend {

std::u16string ServicePipeName(std::u16string_view serverName, unsigned pipeLocalId, int startedBy) {
  const std::u16string pipe = u"\\pipe\\tervanesvc_" + platform::Utf8ToWide(std::to_string(startedBy));
  // The server's own name is used only if it starts with two backslashes and the local id is 0.
  // For \\HOST, id 0 and starter 42 the result is \\HOST\pipe\tervanesvc_42; with id 3 it is
  // \\.\pipe\tervanesvc_42.
  if (serverName.substr(0, 2) == u"\\\\" && pipeLocalId == 0) return std::u16string(serverName) + pipe;
  return u"\\\\." + pipe;
}

std::unique_ptr<platform::NamedPipe> OpenServicePipe(std::u16string_view serverName, unsigned pipeLocalId,
                                                     int startedBy, platform::Clock& clock) {
  const std::u16string name = ServicePipeName(serverName, pipeLocalId, startedBy);
  WriteFuncLog("CreatePipe", "pipe=%s\n", platform::WideToUtf8(name).c_str());
  // A free instance may be taken by another client between this wait and the open below, so the
  // open is checked separately. Either failure is logged and gives null.
  if (!platform::NamedPipe::WaitForInstance(name, kServicePipeWait, clock)) {
    WriteFuncLog("CreatePipe", "no free instance (%u)\n", GetLastError());
    return nullptr;
  }
  // The driver's side runs as the printing user here (the despool process included); a server of
  // another user is refused.
  auto pipe = platform::NamedPipe::Open(name, platform::PipeType::Byte, platform::PeerIsThisUser);
  if (!pipe) WriteFuncLog("CreatePipe", "the pipe does not open (%u)\n", GetLastError());
  return pipe;
}

bool SendCancel(std::u16string_view serverName, unsigned pipeLocalId, int startedBy, platform::Clock& clock) {
  // The pipe is owned here and goes with this scope, after the write has been logged.
  const auto pipe = OpenServicePipe(serverName, pipeLocalId, startedBy, clock);
  if (!pipe) return false;
  const bool written = pipe->Write("Cancel");
  WriteFuncLog("CMainFrame::OnClose", "Cancel %s\n", written ? "written" : "not written");
  return written;
}

}  // namespace telesend
