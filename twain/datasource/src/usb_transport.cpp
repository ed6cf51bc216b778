#include "twain_datasource/usb_transport.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "platform/module.h"
#include "platform/text.h"
#include "twain_datasource/module_settings.h"
#include "twain_datasource/pending_error.h"

namespace tavds {
namespace {

IStillImageW* g_stillImage = nullptr;
IStiDevice* g_device = nullptr;

template <class T>
void Release(T*& object) {
  if (object) std::exchange(object, nullptr)->Release();
}

bool Fail(int code) {
  SetPendingError(code);
  return false;
}

// The request bytes of a built command, as the device reads them over USB.
bool RequestBytes(HXMLCMD command, std::unique_ptr<char[]>& bytes, unsigned& length) {
  if (!HttpXmlCmdBuildUsbRequest(command, HTTPXML_METHOD_POST, "/ScanBox.cgi", 0)) return false;
  length = HttpXmlCmdGetRequestLength(command);
  bytes.reset(new (std::nothrow) char[length == 0 ? 1 : length]);
  unsigned read = 0;
  if (!bytes || !HttpXmlCmdReadRequest(command, bytes.get(), length, &read)) return false;
  length = read;
  return true;
}

bool SendBoxCommand(HXMLCMD command) {
  std::unique_ptr<char[]> request;
  unsigned length = 0;
  if (!RequestBytes(command, request, length)) return false;
  const auto operation = static_cast<WORD>(HttpXmlCmdGetUserValue(command));
  StiEscapeHeader header{operation, 0, 0};
  const HRESULT escaped = g_device->Escape(kBoxEscapeFunction, &header, sizeof header, nullptr, 0, nullptr);
  if (SUCCEEDED(escaped)) return SUCCEEDED(g_device->RawWriteCommand(request.get(), length, nullptr));
  if (escaped != E_NOTIMPL) return false;
  StiCommandDescriptor descriptor{operation, 0, length};
  return SUCCEEDED(g_device->RawWriteCommand(&descriptor, sizeof descriptor, nullptr));
}

// Exactly `size` bytes in one raw read.
bool ReadExactly(void* buffer, DWORD size) {
  DWORD read = size;
  return SUCCEEDED(g_device->RawReadData(buffer, &read, nullptr)) && read == size;
}

bool ReceiveBoxAnswer(HXMLCMD command) {
  HttpXmlCmdReset(command);
  unsigned char frame[4] = {};
  if (!ReadExactly(frame, sizeof frame)) return false;
  const DWORD length = frame[0] | (frame[1] << 8) | (frame[2] << 16) | (static_cast<DWORD>(frame[3]) << 24);
  if (length == 0 || length > kMaxBoxAnswerBytes) return false;
  const std::unique_ptr<char[]> answer(new (std::nothrow) char[length]);
  DWORD read = length;
  if (!answer || FAILED(g_device->RawReadData(answer.get(), &read, nullptr))) return false;
  return HttpXmlCmdParseResponse(command, answer.get(), read);
}

}  // namespace

bool OpenStiDevice() {
  if (g_device) return true;
  const std::string wanted = ReadSettingText("InfDeviceDesc");
  if (wanted.empty()) return false;
  const std::u16string prefix = platform::AnsiToWide(wanted);
  if (FAILED(StiCreateInstanceW(platform::CurrentModule(), STI_VERSION_REAL, &g_stillImage, nullptr))) return false;
  DWORD count = 0;
  LPVOID list = nullptr;
  if (SUCCEEDED(g_stillImage->GetDeviceList(StiDeviceTypeDefault, 0, &count, &list))) {
    const auto* devices = static_cast<const STI_DEVICE_INFORMATIONW*>(list);
    for (DWORD i = 0; i < count; ++i) {
      const std::u16string_view description = devices[i].pszDeviceDescription ? devices[i].pszDeviceDescription : u"";
      if (description.substr(0, prefix.size()) != prefix) continue;
      std::u16string name(devices[i].szDeviceInternalName);
      if (FAILED(g_stillImage->CreateDevice(name.data(), STI_DEVICE_CREATE_BOTH, &g_device, nullptr)))
        g_device = nullptr;
      break;
    }
  }
  if (!g_device) Release(g_stillImage);
  return g_device != nullptr;
}

void ReleaseStiDevice() {
  Release(g_device);
  Release(g_stillImage);
}

bool UsbBoxTransport::Begin() {
  if (!OpenStiDevice() || FAILED(g_device->LockDevice(kBoxLockTimeoutMs))) return Fail(329);
  return true;
}

void UsbBoxTransport::End() {
  if (g_device) g_device->UnLockDevice();
}

bool UsbBoxTransport::Exchange(HXMLCMD command) {
  if (HttpXmlCmdGetUserValue(command) != kOpGetData && !WaitWhileUsbPrinting()) return Fail(kPendingCancelled);
  if (!g_device || !SendBoxCommand(command) || !ReceiveBoxAnswer(command)) return Fail(329);
  return true;
}

bool UsbBoxTransport::ReadBlock(void* buffer, DWORD size) { return g_device && ReadExactly(buffer, size); }

bool UsbBoxTransport::LoadPage(DWORD fileId, int page, const std::string& pagePath) {
  return DownloadBoxPage(*this, fileId, page, pagePath);
}

BoxTransport& UsbTransport() {
  static UsbBoxTransport transport;
  return transport;
}

bool FetchPageOverUsb(DWORD fileId, int page, const std::string& path) {
  return UsbTransport().LoadPage(fileId, page, path);
}

}  // namespace tavds
