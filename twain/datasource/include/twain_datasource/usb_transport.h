#pragma once

// The USB data source's way to the device: Still Image, with the scan box requests written as raw
// commands. One device is open per loaded source, from the source dialog's creation to its
// destruction; every command locks it for its own time (a download for all of its commands).
#include "platform/sti.h"
#include "twain_datasource/scan_box.h"

namespace tavds {

// The lock's time-out.
inline constexpr DWORD kBoxLockTimeoutMs = 1000;

// Opens the device whose Still Image description begins with TWAIN/InfDeviceDesc (nothing to do
// when one is open); false when there is none or it does not open.
bool OpenStiDevice();
void ReleaseStiDevice();

class UsbBoxTransport : public StiBoxTransport {
 public:
  UsbBoxTransport() : StiBoxTransport(XmlApi()) {}
  // Opens the device and takes its lock; pending error 329 when either fails.
  bool Begin() override;
  void End() override;
  // ExecuteBoxCommand: waits while a USB print queue of the maker's driver holds a job (Cancel:
  // pending error -2), writes the request and reads the answer frame; pending error 329 when
  // either fails.
  bool Exchange(HXMLCMD command) override;

 protected:
  IStiDevice* DeviceForCommand() override;
};

// The USB source's transport, and its page fetch (a PageFetch): GETFILE and GETDATA blocks.
BoxTransport& UsbTransport();
bool FetchPageOverUsb(DWORD fileId, int page, const std::string& path);

// False when the user cancelled the wait for the USB print queues of the maker's driver (the box
// "Now printing.\nRetry." owned by the source dialog, asked again after each Retry).
bool WaitWhileUsbPrinting();

}  // namespace tavds
