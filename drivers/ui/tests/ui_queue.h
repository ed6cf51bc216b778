#pragma once

// Queues of the host-rendered driver whose configuration module is this folder's interface DLL,
// in the spooler stand-in: the spooler's driver folder holds the build's modules (linked) and the
// driver INI the test writes, as an installation lays them out.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driverrecord/records.h"
#include "platform/driver_file.h"
#include "platform/types.h"

namespace ui_testing {

inline constexpr const char16_t* kPrinterDriver = u"KVO QX7100/7150 GDI";
inline constexpr const char16_t* kFaxDriver = u"KVO QX7100/7150 Fax";

class UiQueueTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The spooler's driver folder of the played Windows' environment, the modules linked into it.
  std::filesystem::path DriverFolder() const;
  void LinkModules() const;
  // The INI beside the module of the build (qx71xprt.ini, qx71xfax.ini).
  void WriteIni(const std::string& fileName, const std::string& text);
  // Installs the driver (printer or fax build) for the played Windows' environment and adds the queue, which runs the
  // module's INITIALIZE; the handle has full access and is closed at the end of the test.
  HANDLE AddQueue(const std::u16string& name, bool fax = false, const std::u16string& port = u"FILE:");
  // The queue's configuration module as the spooler loads it.
  static platform::DriverFile Module(HANDLE printer);
  // The user locale's measurement system (HKCU "Control Panel\International" "iMeasure").
  static void SetMeasure(const char16_t* value);
  // The printer queue's stored record, changed by `change` and stored again.
  static void ChangeStored(HANDLE printer, const std::function<void(driverrecord::PrinterData&)>& change);

  std::vector<HANDLE> printers_;
};

// A printer data value's type and bytes; nothing when it is missing.
struct Value {
  DWORD type = 0;
  std::vector<BYTE> bytes;
};
std::optional<Value> ReadValue(HANDLE printer, const char16_t* name);
std::u16string TextOf(const Value& value);

}  // namespace ui_testing
