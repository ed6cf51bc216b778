/*
 * Builds a scan box command and exchanges it with the device, either by an HTTP post or through
 * Windows Still Image. The command object owns the handle that is sent and outlives the exchange.
 * Each exchange opens its own connection and lets it go before returning, and it reports success
 * only if the optional follow-up step succeeds too.
 */
#include "scan_box_link.h"

#include <memory>
#include <utility>

#include "pagemill/scan_box_client.h"
#include "platform/module.h"
#include "scanbox/box_job.h"
#include "scanbox/scan_box_protocol.h"
#include "scanbox/usb_exchange.h"

namespace pagemill {

using namespace scanbox;

// The handle is null when the XML library offers no create function; both exchanges test for that
// before they open anything.
BoxCommand::BoxCommand(const HttpXmlApiTable& api)
    : api_(api), command_(api.HttpXmlCmdCreate ? api.HttpXmlCmdCreate(ScanBoxElementNames) : nullptr) {}

BoxCommand::~BoxCommand() {
  if (command_) api_.HttpXmlCmdRelease(command_);
}

void BoxCommand::Build(const char* word, int operation, const std::function<void(HXMLCMD)>& fill) {
  BuildBoxJob(api_, command_, word, operation, fill);
}

namespace {

std::function<void(bool)>& BusyCursor() {
  static std::function<void(bool)> show;
  return show;
}

}  // namespace

void SetScanBoxBusyCursor(std::function<void(bool busy)> show) { BusyCursor() = std::move(show); }

ScanBoxBusy::ScanBoxBusy() {
  if (BusyCursor()) BusyCursor()(true);
}

ScanBoxBusy::~ScanBoxBusy() {
  if (BusyCursor()) BusyCursor()(false);
}

bool NetBoxLink::Exchange(const BoxCommand& command, const std::function<bool(IStiDevice*)>& afterAnswer) {
  const ScanBoxBusy busy;
  const HttpXmlApiTable& api = command.Api();
  if (host_.empty() || !command.Handle()) return false;
  HXMLNET connection = api.HttpXmlNetCreate(host_.c_str());
  const bool posted = api.HttpXmlNetPost(connection, port_, "/ScanBox.cgi", command.Handle());
  // Released whether or not the post succeeded, and before the follow-up step, which therefore
  // gets no device and no open connection.
  api.HttpXmlNetRelease(connection);
  return posted && (!afterAnswer || afterAnswer(nullptr));
}

namespace {

// COM objects count their references and must be let go through Release, never delete.
template <class T>
struct Releaser {
  void operator()(T* object) const { object->Release(); }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser<T>>;

// Still Image and the device of that internal name, opened for status and data.
bool UsbOpenDevice(PFN_StiCreateInstanceW create, const std::u16string& internalName, Owned<IStillImageW>& stillImage,
                   Owned<IStiDevice>& device) {
  if (!create || internalName.empty()) return false;
  IStillImageW* instance = nullptr;
  // Success needs both a good result code and an object, since the pointer is used right away.
  if (FAILED(create(platform::CurrentModule(), STI_VERSION, &instance, nullptr)) || !instance) return false;
  stillImage.reset(instance);
  // CreateDevice takes a pointer to writable characters, hence the copy.
  std::u16string name = internalName;
  IStiDevice* opened = nullptr;
  if (FAILED(instance->CreateDevice(name.data(), STI_DEVICE_CREATE_BOTH, &opened, nullptr)) || !opened) return false;
  device.reset(opened);
  return true;
}

// The Still Image lock's wait for each command.
constexpr DWORD kLockTimeoutMs = 1000;

}  // namespace

bool UsbSendBoxCommand(IStiDevice& device, const BoxCommand& command) {
  return SendUsbRequest(command.Api(), device, command.Handle());
}

bool UsbReceiveAnswer(IStiDevice& device, const BoxCommand& command) {
  return ReceiveUsbAnswer(command.Api(), device, command.Handle());
}

bool UsbBoxLink::Exchange(const BoxCommand& command, const std::function<bool(IStiDevice*)>& afterAnswer) {
  const ScanBoxBusy busy;
  if (!command.Handle()) return false;
  // The device is declared second so that it is released before the Still Image object that
  // created it.
  Owned<IStillImageW> stillImage;
  Owned<IStiDevice> device;
  if (!UsbOpenDevice(create_, internalName_, stillImage, device)) return false;
  if (FAILED(device->LockDevice(kLockTimeoutMs))) return false;
  // The steps stop at the first failure, yet all of them reach the unlock below. The follow-up
  // runs while the device is still locked, so it can go on reading from it.
  const bool exchanged = UsbSendBoxCommand(*device, command) && UsbReceiveAnswer(*device, command) &&
                         (!afterAnswer || afterAnswer(device.get()));
  device->UnLockDevice();
  return exchanged;
}

}  // namespace pagemill
