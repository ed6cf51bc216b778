#pragma once

// Pagemill's way to a scan box over USB: Still Image through the bound StiCreateInstanceW, a
// connection of its own for every command (the network goes through scanbox::NetBoxTransport).
#include <memory>
#include <string>

#include "platform/sti.h"
#include "scanbox/box_transport.h"

namespace pagemill {

template <class T>
struct StiReleaser {
  void operator()(T* object) const { object->Release(); }
};
template <class T>
using StiOwned = std::unique_ptr<T, StiReleaser<T>>;

// UsbOpenDevice: Still Image and the device of that internal name, opened for status and data.
bool UsbOpenDevice(PFN_StiCreateInstanceW create, const std::u16string& internalName,
                   StiOwned<IStillImageW>& stillImage, StiOwned<IStiDevice>& device);

// Each command opens the device by its internal name and locks it; the connection is unlocked and
// released when the next command opens its own (after the GETDATA block of the answer before it
// was read) and when the client's session ends.
class UsbBoxLink : public scanbox::StiBoxTransport {
 public:
  UsbBoxLink(const HttpXmlApiTable& api, PFN_StiCreateInstanceW create, std::u16string internalName)
      : StiBoxTransport(api), create_(create), internalName_(std::move(internalName)) {}
  ~UsbBoxLink() override { Close(); }
  UsbBoxLink(const UsbBoxLink&) = delete;
  UsbBoxLink& operator=(const UsbBoxLink&) = delete;
  void End() override { Close(); }

 protected:
  IStiDevice* DeviceForCommand() override;

 private:
  void Close();

  PFN_StiCreateInstanceW create_;
  std::u16string internalName_;
  StiOwned<IStillImageW> stillImage_;
  StiOwned<IStiDevice> device_;
  bool locked_ = false;
};

}  // namespace pagemill
