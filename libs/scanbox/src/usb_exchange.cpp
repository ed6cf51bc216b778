/*
 * Exchanges one box command with a USB device. SendBoxCommand turns the built command into request
 * bytes and announces its operation by an escape before writing; ReceiveBoxAnswer then reads a
 * four-byte length and the answer, and parses it into the same command. Receiving resets that
 * command, so it must come after sending.
 */
#include "scanbox/usb_exchange.h"

#include <memory>
#include <new>

#include "scanbox/scan_box_protocol.h"

namespace scanbox {
namespace {

// The request bytes of a built command, as the device reads them over USB.
bool RequestBytes(const HttpXmlApiTable& api, HXMLCMD command, std::unique_ptr<char[]>& bytes, unsigned& length) {
  if (!api.HttpXmlCmdBuildUsbRequest(command, HTTPXML_METHOD_POST, "/ScanBox.cgi", 0)) return false;
  length = api.HttpXmlCmdGetRequestLength(command);
  bytes.reset(new (std::nothrow) char[length == 0 ? 1 : length]);
  unsigned read = 0;
  if (!bytes || !api.HttpXmlCmdReadRequest(command, bytes.get(), length, &read)) return false;
  // From here the length is the count really copied, which is what the caller writes to the
  // device.
  length = read;
  return true;
}

}  // namespace

bool SendBoxCommand(const HttpXmlApiTable& api, IStiDevice& device, HXMLCMD command) {
  std::unique_ptr<char[]> request;
  unsigned length = 0;
  if (!RequestBytes(api, command, request, length)) return false;
  const auto operation = static_cast<WORD>(api.HttpXmlCmdGetUserValue(command));
  StiEscapeHeader header{operation, 0, 0};
  const HRESULT escaped = device.Escape(kBoxEscapeFunction, &header, sizeof header, nullptr, 0, nullptr);
  if (SUCCEEDED(escaped)) return SUCCEEDED(device.RawWriteCommand(request.get(), length, nullptr));
  // Only E_NOTIMPL leads on to the descriptor; another failed escape ends the send.
  if (escaped != E_NOTIMPL) return false;
  StiCommandDescriptor descriptor{operation, 0, length};
  return SUCCEEDED(device.RawWriteCommand(&descriptor, sizeof descriptor, nullptr));
}

bool ReadUsbExactly(IStiDevice& device, void* buffer, DWORD size) {
  DWORD read = size;
  // The driver overwrites the count with what it delivered, so a short read fails even when the
  // call succeeds.
  return SUCCEEDED(device.RawReadData(buffer, &read, nullptr)) && read == size;
}

bool ReceiveBoxAnswer(const HttpXmlApiTable& api, IStiDevice& device, HXMLCMD command) {
  api.HttpXmlCmdReset(command);
  unsigned char frame[4] = {};
  if (!ReadUsbExactly(device, frame, sizeof frame)) return false;
  // The length comes low byte first: 34 12 00 00 gives 0x1234, or 4660. The cast keeps a top byte
  // of 0x80 or more from being shifted into the sign of an int.
  const DWORD length = frame[0] | (frame[1] << 8) | (frame[2] << 16) | (static_cast<DWORD>(frame[3]) << 24);
  // Checked before the allocation, because the device chooses this number.
  if (length == 0 || length > kMaxBoxAnswerBytes) return false;
  const std::unique_ptr<char[]> answer(new (std::nothrow) char[length]);
  DWORD read = length;
  if (!answer || FAILED(device.RawReadData(answer.get(), &read, nullptr))) return false;
  return api.HttpXmlCmdParseResponse(command, answer.get(), read);
}

}  // namespace scanbox
