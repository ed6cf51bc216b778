/*
 * Finds the scanner among the system's still-image devices and carries scan box commands to it.
 * The STI interface and the device sit in two file-wide pointers shared by the transport and the
 * free functions: OpenStiDevice fills them on first use and ReleaseStiDevice clears them. A
 * command sequence goes Begin, which opens and locks the device, then Exchange, then End, which
 * unlocks it but keeps it open. A failed step stores a pending error and returns false.
 */
#include "twain_datasource/usb_transport.h"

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

}  // namespace

bool OpenStiDevice() {
  if (g_device) return true;
  const std::string wanted = ReadSettingText("InfDeviceDesc");
  // An empty prefix would match the first device listed, whatever it is.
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
  // With no match the interface goes too, so the next call starts over without overwriting a held
  // pointer.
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
  // Commands other than kOpGetData wait for the print queue, and cancelling there reports
  // kPendingCancelled instead of 329.
  if (Api().HttpXmlCmdGetUserValue(command) != kOpGetData && !WaitWhileUsbPrinting()) return Fail(kPendingCancelled);
  return StiBoxTransport::Exchange(command) || Fail(329);
}

IStiDevice* UsbBoxTransport::DeviceForCommand() { return g_device; }

BoxTransport& UsbTransport() {
  static UsbBoxTransport transport;
  return transport;
}

bool FetchPageOverUsb(DWORD fileId, int page, const std::string& path) {
  return LoadBoxPage(UsbTransport(), fileId, page, path);
}

}  // namespace tavds
