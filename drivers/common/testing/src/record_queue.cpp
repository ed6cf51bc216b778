/*
 * Installs the test driver and then adds a queue that uses it, returning the handle from
 * AddPrinterW.
 */
#include "driverrecord_testing/record_queue.h"

#include "platform/spooler.h"

namespace driverrecord_testing {

HANDLE AddRecordQueue(const std::u16string& name, const std::u16string& port) {
  // The structures take pointers to writable text, so these local copies must outlive both calls.
  std::u16string driver = kDriverName, env = u"Windows x64", path = u"qx71xpgd.so", data = u"qx71xprt.ini",
                 config = u"qx71xpui.so", queue = name, portName = port;
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = driver.data();
  info.pEnvironment = env.data();
  info.pDriverPath = path.data();
  info.pDataFile = data.data();
  info.pConfigFile = config.data();
  // The driver goes first because the queue refers to it by name.
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) return nullptr;
  PRINTER_INFO_2W printer{};
  printer.pPrinterName = queue.data();
  printer.pPortName = portName.data();
  printer.pDriverName = driver.data();
  return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
}

}  // namespace driverrecord_testing
