#include "scan_box_link.h"

#include "platform/module.h"

namespace pagemill {
namespace {

// The Still Image lock's wait for each command.
constexpr DWORD kLockTimeoutMs = 1000;

}  // namespace

bool UsbOpenDevice(PFN_StiCreateInstanceW create, const std::u16string& internalName,
                   StiOwned<IStillImageW>& stillImage, StiOwned<IStiDevice>& device) {
  if (!create || internalName.empty()) return false;
  IStillImageW* instance = nullptr;
  if (FAILED(create(platform::CurrentModule(), STI_VERSION, &instance, nullptr)) || !instance) return false;
  stillImage.reset(instance);
  std::u16string name = internalName;
  IStiDevice* opened = nullptr;
  if (FAILED(instance->CreateDevice(name.data(), STI_DEVICE_CREATE_BOTH, &opened, nullptr)) || !opened) return false;
  device.reset(opened);
  return true;
}

IStiDevice* UsbBoxLink::DeviceForCommand() {
  Close();
  if (!UsbOpenDevice(create_, internalName_, stillImage_, device_) || FAILED(device_->LockDevice(kLockTimeoutMs))) {
    Close();
    return nullptr;
  }
  locked_ = true;
  return device_.get();
}

void UsbBoxLink::Close() {
  if (locked_) device_->UnLockDevice();
  locked_ = false;
  device_.reset();
  stillImage_.reset();
}

}  // namespace pagemill
