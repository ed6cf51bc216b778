// A USB device plugged in and out against driver packages in the INF store, as a package's setup
// leaves them; expectations are what the registry and the spooler hold afterwards.
#include "platform/usb_device.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/device_class.h"
#include "platform/error.h"
#include "platform/inf_store.h"
#include "platform/registry_key.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;

// Matches the third model of the printer INF, whose name comes from the %Model% string and so
// reads "Tervane MF6".
constexpr char16_t kPrinterId[] = u"USBPRINT\\TervaneMF6A1B2";
constexpr char16_t kImagingId[] = u"USB\\VID_FFFF&PID_0001";

// The package of a combined printer and scanner, with the 32-bit models first so the host's
// decoration is what picks the model.
constexpr char kPrinterInf[] =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n"
    "[Manufacturer]\r\n%Mfg%=Models,NTx86,NTamd64\r\n"
    "[Models.NTx86]\r\n\"Tervane MF4\"=MF4, USBPRINT\\TervaneMF4A1B2\r\n"
    "[Models.NTamd64]\r\n\"Tervane MF5\"=MF5, USBPRINT\\TervaneMF5A1B2\r\n"
    "%Model%=MF6, USBPRINT\\TervaneMF6A1B2, TervaneMF6A1B2\r\n"
    "[MF6.NTamd64]\r\nCopyFiles=MF6.Files\r\nDataSection=Data\r\n"
    "[Data]\r\nDriverFile=tvdrv.dll\r\nConfigFile=tvui.dll\r\nDataFile=tv.ini\r\n"
    "[MF6.Files]\r\ntvdrv.dll\r\ntvui.dll\r\ntv.ini\r\n"
    "[Strings]\r\nMfg=\"Tervane\"\r\nModel=\"Tervane MF6\"\r\n";
// Names the same identifier as kImagingId under class Image, so a device with both functions needs
// this INF as well as the printer's.
constexpr char kImageInf[] =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Image\r\n"
    "[Manufacturer]\r\nTervane=Scan,NTamd64\r\n"
    "[Scan.NTamd64]\r\n\"Tervane MF6 Scanner\"=S6, USB\\VID_FFFF&PID_0001\r\n";

// Puts a driver package on disk and its two INFs in the store before each test. The tests count on
// instance number 0000 and on no printer at the start, so the root must hold nothing from an
// earlier test.
class UsbDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The package as its setup leaves it on the disk, its INF files stored.
    package_ = platform_testing::CurrentRoot() / "Programs" / "Tervane";
    fs::create_directories(package_);
    Write("printer.inf", kPrinterInf);
    Write("image.inf", kImageInf);
    // Each file's content is simply its own name; the driver installation needs the files to
    // exist, not to be real drivers.
    for (const char* file : {"tvdrv.dll", "tvui.dll", "tv.ini"}) Write(file, file);
    // The order matters: image.inf is stored second and so becomes oem1.inf, the name that the
    // test of the store expects.
    for (const char* inf : {"printer.inf", "image.inf"}) {
      fs::path stored;
      ASSERT_EQ(platform::StoreOemInf(package_ / inf, 0, stored), 0u);
    }
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(package_ / name, std::ios::binary | std::ios::trunc) << bytes;
  }

  static std::u16string Value(const std::u16string& instance, const char16_t* name) {
    platform::RegistryKey key;
    std::u16string text;
    if (key.Open(HKEY_LOCAL_MACHINE, std::u16string(platform::kDeviceClassKey) + u'\\' + instance) != 0 ||
        key.ReadString(name, text) != 0)
      return u"<none>";
    return text;
  }
  // Rests on each registered instance having a DriverDesc value.
  static bool InstanceExists(const std::u16string& instance) { return Value(instance, u"DriverDesc") != u"<none>"; }

  // Level 2 of a printer: port and driver; empty when it does not open.
  static std::pair<std::u16string, std::u16string> PortAndDriver(const std::u16string& name) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.c_str(), &printer, nullptr)) return {};
    DWORD needed = 0;
    // The first call passes no buffer and is expected to fail; it only reports the number of bytes
    // needed.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    std::pair<std::u16string, std::u16string> result;
    if (GetPrinterW(printer, 2, buffer.data(), needed, &needed)) {
      const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
      // The strings lie inside `buffer`, so they are copied into the result before it goes out of
      // scope.
      result = {info->pPortName, info->pDriverName};
    }
    ClosePrinter(printer);
    return result;
  }

  fs::path package_;
  platform::UsbDevice device_{kPrinterId, kImagingId, u"/run/usb.sock"};
};

// Follows a complete plug-in: the names returned, the registry values behind them, the printer
// with its port and driver, the copied driver file, and last a print job on the new port.
TEST_F(UsbDeviceTest, PlugsInBothFunctionsWithTheDriverAndPrinter) {
  platform::PluggedUsbDevice plugged;
  ASSERT_EQ(platform::PlugInUsbDevice(device_, plugged), 0u);

  EXPECT_EQ(plugged.printerName, u"Tervane MF6");
  // Each class numbers its own instances, so both the printer and the imaging device get 0000.
  EXPECT_EQ(plugged.printerInstance, u"{4D36E979-E325-11CE-BFC1-08002BE10318}\\0000");
  EXPECT_EQ(plugged.imagingInstance, u"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000");
  EXPECT_EQ(Value(plugged.printerInstance, u"DriverDesc"), u"Tervane MF6");
  // The identifier was given in mixed case and is stored in lower case, the form in which later
  // lookups compare it.
  EXPECT_EQ(Value(plugged.printerInstance, u"MatchingDeviceId"), u"usbprint\\tervanemf6a1b2");
  EXPECT_EQ(Value(plugged.imagingInstance, u"DriverDesc"), u"Tervane MF6 Scanner");
  EXPECT_EQ(Value(plugged.imagingInstance, u"MatchingDeviceId"), u"usb\\vid_ffff&pid_0001");
  EXPECT_EQ(Value(plugged.imagingInstance, u"Channel"), u"/run/usb.sock");

  EXPECT_EQ(PortAndDriver(u"Tervane MF6"), std::make_pair(std::u16string(u"USB001"), std::u16string(u"Tervane MF6")));
  char16_t folder[1024] = {};
  DWORD needed = 0;
  // The size passed is in bytes, 2048 for these 1024 characters.
  ASSERT_TRUE(
      GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
  EXPECT_TRUE(fs::exists(fs::path(platform::WideToUtf8(folder)) / "tvdrv.dll"));

  // The port names no device here: the job stays in error.
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Tervane MF6", &printer, nullptr));
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"page"), nullptr, const_cast<LPWSTR>(u"RAW")};
  ASSERT_NE(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  DWORD written = 0;
  // Writing succeeds although no device is there; the failure shows only when the document is
  // ended.
  ASSERT_TRUE(WritePrinter(printer, const_cast<char*>("data"), 4, &written));
  EXPECT_FALSE(EndDocPrinter(printer));
  // Checked before ClosePrinter, which could replace the last error.
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  ClosePrinter(printer);
}

TEST_F(UsbDeviceTest, UnplugRemovesTheInstancesAndKeepsThePrinter) {
  platform::PluggedUsbDevice first;
  ASSERT_EQ(platform::PlugInUsbDevice(device_, first), 0u);
  EXPECT_EQ(platform::PlugInUsbDevice(device_, first), ERROR_ALREADY_EXISTS);

  // Another spelling of the identifiers names the same device.
  EXPECT_EQ(platform::UnplugUsbDevice({u"usbprint\\TERVANEMF6A1B2", u"usb\\vid_ffff&pid_0001", {}}), 0u);
  EXPECT_FALSE(InstanceExists(first.printerInstance));
  EXPECT_FALSE(InstanceExists(first.imagingInstance));
  // Unplugging takes away device instances only, so the printer is still there on its port.
  EXPECT_EQ(PortAndDriver(u"Tervane MF6").first, u"USB001");
  // A second unplug finds no instance with either identifier, which shows that the first removed
  // both.
  EXPECT_EQ(platform::UnplugUsbDevice(device_), ERROR_DEVICE_NOT_CONNECTED);

  // Plugged in again: new instances, the printer kept.
  platform::PluggedUsbDevice again;
  // The existing printer is found by name, so this time no port or driver is installed and only
  // the instances are made anew.
  ASSERT_EQ(platform::PlugInUsbDevice(device_, again), 0u);
  EXPECT_TRUE(InstanceExists(again.printerInstance));
  EXPECT_TRUE(InstanceExists(again.imagingInstance));
  EXPECT_EQ(again.printerName, u"Tervane MF6");

  // One function alone.
  ASSERT_EQ(platform::UnplugUsbDevice({{}, kImagingId, {}}), 0u);
  EXPECT_TRUE(InstanceExists(again.printerInstance));
  EXPECT_FALSE(InstanceExists(again.imagingInstance));
}

TEST_F(UsbDeviceTest, DevicesThatCannotBeSetUpChangeNothing) {
  // The second case has a valid imaging identifier and the third a valid printer identifier, so
  // each shows that one unknown function stops the other as well. In the third, the identifier
  // does stand in the store, but under class Printer, while the imaging lookup takes only class
  // Image. The fourth names a model listed under NTx86 alone.
  const struct {
    const char* what;
    platform::UsbDevice device;
    DWORD error;
  } cases[] = {
      {"no identifier", {{}, {}, {}}, ERROR_INVALID_PARAMETER},
      {"a printer no INF names", {u"USBPRINT\\OtherMakerLaser", kImagingId, {}}, ERROR_NOT_FOUND},
      {"an imaging id named by a printer INF only", {kPrinterId, u"TervaneMF6A1B2", {}}, ERROR_NOT_FOUND},
      {"a 32-bit model on this 64-bit host", {u"USBPRINT\\TervaneMF4A1B2", {}, {}}, ERROR_NOT_FOUND},
  };
  for (const auto& c : cases) {
    platform::PluggedUsbDevice plugged;
    EXPECT_EQ(platform::PlugInUsbDevice(c.device, plugged), c.error) << c.what;
    EXPECT_TRUE(plugged.printerInstance.empty() && plugged.imagingInstance.empty()) << c.what;
  }
  // In the third case the printer's model was found, so a printer here would mean that
  // installation began before both lookups were done.
  HANDLE printer = nullptr;
  EXPECT_FALSE(OpenPrinterW(u"Tervane MF6", &printer, nullptr));
  EXPECT_FALSE(InstanceExists(u"{4D36E979-E325-11CE-BFC1-08002BE10318}\\0000"));
  EXPECT_FALSE(InstanceExists(u"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000"));
}

// The INF lookups succeed here and the driver installation fails. Since instances are registered
// only after it, neither the printer's nor the imaging one may exist.
TEST_F(UsbDeviceTest, AFailedDriverInstallationLeavesNoInstance) {
  // The package's files went away after its INF was stored.
  fs::remove(package_ / "tvui.dll");
  platform::PluggedUsbDevice plugged;
  EXPECT_EQ(platform::PlugInUsbDevice(device_, plugged), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(InstanceExists(u"{4D36E979-E325-11CE-BFC1-08002BE10318}\\0000"));
  EXPECT_FALSE(InstanceExists(u"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000"));
}

TEST_F(UsbDeviceTest, TheStoreKeepsWhereAnInfCameFromUntilItIsRemoved) {
  fs::path stored;
  // SetUp has stored this INF already; storing it again gives back the name it had, not a new
  // number.
  ASSERT_EQ(platform::StoreOemInf(package_ / "image.inf", 0, stored), 0u);
  EXPECT_EQ(stored.filename(), "oem1.inf");
  EXPECT_EQ(platform::StoredInfSource(stored), package_ / "image.inf");
  // A stored name with no INF behind it has no source and gives an empty path, not an error.
  EXPECT_EQ(platform::StoredInfSource(platform::InfStoreFolder() / "oem7.inf"), fs::path());
  EXPECT_EQ(platform::StoredInfSource(package_ / "image.inf"), fs::path());  // not a stored name
  // The name is given in capitals to show that its case does not matter, and oem1.pnf has to
  // disappear with the INF.
  ASSERT_EQ(platform::RemoveStoredInf("OEM1.INF"), 0u);
  EXPECT_FALSE(fs::exists(platform::InfStoreFolder() / "oem1.pnf"));
}

}  // namespace
