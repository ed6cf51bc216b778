/*
 * Runs the usbplug command: turns the arguments into a device and a direction, passes them to the
 * plug or unplug call and writes the outcome as text. Arguments that do not parse print the usage
 * and reach neither call. The Windows error is returned unchanged, so a caller can tell apart
 * failures that share one text.
 */
#include "usb_plug_run.h"

#include <optional>

#include "platform/error.h"
#include "platform/text.h"
#include "platform/usb_device.h"

namespace platform {
namespace {

constexpr char kUsage[] =
    "usage: usbplug plug [--printer ID] [--imaging ID] [--channel PATH]\n"
    "       usbplug unplug [--printer ID] [--imaging ID]\n";

struct Request {
  bool plug = false;
  UsbDevice device;
};

// nullopt for arguments the program does not take.
std::optional<Request> Parse(const std::vector<std::string>& arguments) {
  if (arguments.empty() || (arguments[0] != "plug" && arguments[0] != "unplug")) return std::nullopt;
  Request request;
  request.plug = arguments[0] == "plug";
  // Options come in pairs of name and value, hence the step of two.
  for (std::size_t i = 1; i < arguments.size(); i += 2) {
    const std::string& option = arguments[i];
    // `--channel` is known only to plug, so unplug refuses it like any other unknown option.
    std::u16string* value = option == "--printer"                   ? &request.device.printerId
                            : option == "--imaging"                 ? &request.device.imagingId
                            : option == "--channel" && request.plug ? &request.device.channelPath
                                                                    : nullptr;
    // Refuses an unknown option, a last option without its value, and one whose field is already
    // filled, as in "--printer A --printer B".
    if (value == nullptr || i + 1 >= arguments.size() || !value->empty()) return std::nullopt;
    *value = AnsiToWide(arguments[i + 1]);
  }
  // A channel alone names no device, so at least one identifier is required.
  if (request.device.printerId.empty() && request.device.imagingId.empty()) return std::nullopt;
  return request;
}

const char* Reason(DWORD error) {
  switch (error) {
    case ERROR_ALREADY_EXISTS:
      return "the device is plugged in already";
    case ERROR_NOT_FOUND:
      return "no stored INF names an identifier of the device";
    case ERROR_DEVICE_NOT_CONNECTED:
      return "no device with these identifiers is plugged in";
    default:
      return "the installation failed";
  }
}

}  // namespace

DWORD RunUsbPlug(const std::vector<std::string>& arguments, std::ostream& out) {
  const std::optional<Request> request = Parse(arguments);
  if (!request) {
    out << kUsage;
    return ERROR_INVALID_PARAMETER;
  }
  if (!request->plug) {
    const DWORD error = UnplugUsbDevice(request->device);
    if (error)
      out << "usbplug: " << Reason(error) << " (error " << error << ")\n";
    else
      out << "Unplugged.\n";
    return error;
  }
  PluggedUsbDevice plugged;
  const DWORD error = PlugInUsbDevice(request->device, plugged);
  if (error) {
    out << "usbplug: " << Reason(error) << " (error " << error << ")\n";
    return error;
  }
  // The instance, not the printer's name, tells whether the device had a printer function; it is
  // empty for an imaging device alone.
  if (!plugged.printerInstance.empty())
    out << "Printer \"" << WideToAnsi(plugged.printerName) << "\" on port " << WideToAnsi(kUsbPrinterPort)
        << ", device " << WideToAnsi(plugged.printerInstance) << "\n";
  if (!plugged.imagingInstance.empty()) out << "Imaging device " << WideToAnsi(plugged.imagingInstance) << "\n";
  return 0;
}

}  // namespace platform
