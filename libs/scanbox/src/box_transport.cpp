/*
 * Carries box commands over HTTP or to a USB device. Over HTTP, Send makes a new connection for
 * each request and leaves the outcome in failure_. Over USB, Exchange picks the device and
 * ReadBlock reads on from that same one, so it fails until an Exchange has found a device.
 */
#include "scanbox/box_transport.h"

#include "scanbox/usb_exchange.h"

namespace scanbox {

template <class Request>
bool NetBoxTransport::Send(const Request& request) {
  // Set ahead of the host check, so an empty host returns with this reason; the later paths
  // overwrite it.
  failure_ = Failure::kNoAddress;
  if (host_.empty()) return false;
  const xwire::XmlConnection connection = xwire::CreateXmlConnection(api_, host_.c_str());
  if (request(connection.get())) {
    failure_ = Failure::kNone;
    return true;
  }
  // The error is asked for while the connection still lives; a null connection counts as kFailed.
  failure_ = connection && api_.HttpXmlNetGetError(connection.get()) == HTTPXML_ERROR_CANCELLED ? Failure::kCancelled
                                                                                                : Failure::kFailed;
  return false;
}

bool NetBoxTransport::Exchange(HXMLCMD command) {
  return Send([&](HXMLNET connection) { return api_.HttpXmlNetPost(connection, port_, "/ScanBox.cgi", command); });
}

bool NetBoxTransport::GetPage(HXMLCMD query, const std::filesystem::path& path) {
  return Send([&](HXMLNET connection) {
    return api_.HttpXmlNetGetToFile(connection, port_, "/loadimg.cgi", query, path.c_str(), 0);
  });
}

bool StiBoxTransport::Exchange(HXMLCMD command) {
  device_ = DeviceForCommand();
  // RequestBytes calls this table entry without a check, so a table that lacks it must stop here.
  return device_ && api_.HttpXmlCmdBuildUsbRequest && SendBoxCommand(api_, *device_, command) &&
         ReceiveBoxAnswer(api_, *device_, command);
}

bool StiBoxTransport::ReadBlock(void* buffer, DWORD size) { return device_ && ReadUsbExactly(*device_, buffer, size); }

}  // namespace scanbox
