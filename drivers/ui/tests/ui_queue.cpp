/*
 * Lays out a driver folder of links to the built modules under the test's root, then installs the
 * driver and adds queues to it. SetUp links the modules, WriteIni puts an INI beside them, and
 * AddQueue records each handle it opens in printers_, which TearDown closes. ChangeStored,
 * ReadValue and TextOf work on what such a queue has stored.
 */
#include "ui_queue.h"

#include <cstring>
#include <fstream>

#include "driverrecord/stored_records.h"
#include "platform/registry.h"
#include "platform/registry_key.h"
#include "platform/spooler.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"
#include "queue_data.h"

namespace ui_testing {

void UiQueueTest::SetUp() { LinkModules(); }

void UiQueueTest::LinkModules() const {
  // An existing folder counts as linked. SetUp and AddQueue can therefore both call this, and a
  // module that a test removed after SetUp stays removed when AddQueue runs.
  if (std::filesystem::exists(DriverFolder())) return;
  std::filesystem::create_directories(DriverFolder());
  for (const auto& entry : std::filesystem::directory_iterator(platform_testing::BinaryFolder()))
    if (entry.is_regular_file() && entry.path().extension() == ".so")
      std::filesystem::create_symlink(entry.path(), DriverFolder() / entry.path().filename());
}

void UiQueueTest::TearDown() {
  for (HANDLE printer : printers_) ClosePrinter(printer);
}

std::filesystem::path UiQueueTest::DriverFolder() const {
  return platform_testing::CurrentRoot() / "spooler" / "drivers" / platform_testing::NativeDriverEnvironment().folder;
}

void UiQueueTest::WriteIni(const std::string& fileName, const std::string& text) {
  std::ofstream(DriverFolder() / fileName, std::ios::binary) << text;
}

HANDLE UiQueueTest::AddQueue(const std::u16string& name, bool fax, const std::u16string& port) {
  LinkModules();
  const std::u16string driver = fax ? kFaxDriver : kPrinterDriver;
  // A second queue of the driver finds it installed.
  platform_testing::AddPrinterDriver(driver, u"qx71xpgd.so", fax ? u"qx71xfax.ini" : u"qx71xprt.ini",
                                     fax ? u"qx71xfui.so" : u"qx71xpui.so",
                                     platform_testing::NativeDriverEnvironment().name);
  HANDLE handle = platform_testing::AddPrintQueue(name, port, driver);
  // A failed add is returned to the caller as null but not kept, so TearDown closes no null
  // handle.
  if (handle != nullptr) printers_.push_back(handle);
  return handle;
}

platform::DriverFile UiQueueTest::Module(HANDLE printer) { return platform::DriverFile::ConfigurationOf(printer); }

void UiQueueTest::SetMeasure(const char16_t* value) {
  platform::RegistryKey key;
  ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"Control Panel\\International"), ERROR_SUCCESS);
  ASSERT_EQ(key.WriteString(u"iMeasure", value), ERROR_SUCCESS);
}

void UiQueueTest::ChangeStored(HANDLE printer, const std::function<void(driverrecord::PrinterData&)>& change) {
  driverrecord::PrinterData record{};
  // A failed ASSERT returns from this function alone: `change` is then not called, but the calling
  // test goes on.
  ASSERT_TRUE(driverrecord::ReadStoredPrinterData(printer, record));
  change(record);
  ASSERT_TRUE(qx71xpui::SavePrinterRecord(printer, record));
}

std::optional<Value> ReadValue(HANDLE printer, const char16_t* name) {
  Value value;
  DWORD needed = 0;
  // Called without a buffer to learn the size, so its result is ignored. A size of 0 counts as
  // missing, which includes a value stored with no bytes.
  GetPrinterDataW(printer, name, &value.type, nullptr, 0, &needed);
  if (needed == 0) return std::nullopt;
  value.bytes.resize(needed);
  if (GetPrinterDataW(printer, name, &value.type, value.bytes.data(), needed, &needed) != 0) return std::nullopt;
  return value;
}

std::u16string TextOf(const Value& value) {
  // An odd last byte is dropped and a stored terminator is kept: 6 bytes holding "mm" and its null
  // give three characters.
  std::u16string text(value.bytes.size() / 2, u'\0');
  std::memcpy(text.data(), value.bytes.data(), text.size() * 2);
  return text;
}

}  // namespace ui_testing
