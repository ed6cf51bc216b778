#include "spooler_settings.h"

#include <atomic>

#include "platform/error.h"

namespace platform {
namespace spooler {
namespace {

std::atomic<DWORD> writeLimit{0};

}  // namespace

void KeepWriteLimit(DWORD limit) { writeLimit = limit; }

DWORD WriteLimit() { return writeLimit; }

SpoolerSettings SettingsFrom(const Key& print) {
  const SpoolerSettings defaults;
  return {GetDwordOr(print, u"PortConnectTimeout", defaults.connectTimeoutMs),
          GetDwordOr(print, u"PortSendTimeout", defaults.sendTimeoutMs),
          GetDwordOr(print, u"WritePrinterLimit", defaults.writeLimit)};
}

}  // namespace spooler

SpoolerSettings GetSpoolerSettings() {
  SpoolerSettings settings;
  spooler::ReadStore([&](const spooler::Key& print) -> DWORD {
    settings = spooler::SettingsFrom(print);
    return ERROR_SUCCESS;
  });
  return settings;
}

bool SetSpoolerSettings(const SpoolerSettings& settings) {
  const DWORD error = spooler::WriteStore([&](spooler::Hive&, spooler::Key& print) -> DWORD {
    spooler::SetDword(print, u"PortConnectTimeout", settings.connectTimeoutMs);
    spooler::SetDword(print, u"PortSendTimeout", settings.sendTimeoutMs);
    spooler::SetDword(print, u"WritePrinterLimit", settings.writeLimit);
    return ERROR_SUCCESS;
  });
  if (!error) spooler::KeepWriteLimit(settings.writeLimit);
  if (error) SetLastError(error);
  return error == ERROR_SUCCESS;
}

}  // namespace platform
