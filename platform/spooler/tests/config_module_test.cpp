// The configuration module of a queue's driver in the real spooler: a recording module
// (helpers/config_probe.h) shows each call the spooler makes, in order, with its attach and detach.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "devicesim/raw_port.h"
#include "helpers/config_probe.h"
#include "platform/driver_file.h"
#include "platform/printer_interface.h"
#include "platform/registry_key.h"
#include "platformgdi/printer_gdi.h"
#include "spooler_fixture.h"

using namespace spooler_testing;

namespace {

// The record takes writable pointers, so the texts are copied into locals that live through the
// call. A failed ASSERT leaves only this helper; the calling test goes on.
void AddDriverWithConfiguration(const std::u16string& config) {
  std::u16string env = u"Windows x64", path = u"drv.so", data = u"drv.ini", file = config;
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = const_cast<LPWSTR>(kDriver.c_str());
  info.pEnvironment = env.data();
  info.pDriverPath = path.data();
  info.pDataFile = data.data();
  info.pConfigFile = file.data();
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
}

// The module's log since the last call, which empties it.
std::string TakeLog() {
  platform::RegistryKey key;
  std::u16string log;
  // When the probe key cannot be opened the log reads as empty, the same as when no call was made.
  if (key.Open(HKEY_LOCAL_MACHINE, kProbeKey, KEY_READ | KEY_WRITE) == ERROR_SUCCESS) {
    key.ReadString(u"Log", log);
    key.DeleteValue(u"Log");
  }
  return Utf8(log);
}

std::string QueueCalls(HANDLE printer) {
  // Zero-filled, with the last character withheld from the size passed on, so the text is
  // terminated whatever the module stored.
  WCHAR calls[1024] = {};
  DWORD type = 0, needed = 0;
  GetPrinterDataW(printer, u"ProbeCalls", &type, reinterpret_cast<LPBYTE>(calls), sizeof calls - 2, &needed);
  return Utf8(calls);
}

void SetDword(HANDLE printer, LPCWSTR name, DWORD value) {
  ASSERT_EQ(SetPrinterDataW(printer, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value), 0u);
}

// The stored record's DEVMODE, whole.
std::vector<BYTE> DevmodeOf(HANDLE printer) {
  // The DEVMODE lies inside `info`, so it is copied out before that buffer goes. Its full length
  // is the public part plus the driver's private bytes; an empty vector stands for no DEVMODE.
  const InfoBuffer info = PrinterInfo(printer);
  const DEVMODEW* devmode = info.As<PRINTER_INFO_2W>()->pDevMode;
  if (devmode == nullptr) return {};
  const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
  return std::vector<BYTE>(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
}

// Starts from the queue's current record so that only the attributes and the DEVMODE differ. The
// other members still point into `info`, which must outlive the SetPrinterW call.
BOOL SetInfo2(HANDLE printer, DWORD attributes, DEVMODEW* devmode) {
  const InfoBuffer info = PrinterInfo(printer);
  PRINTER_INFO_2W update = *info.As<PRINTER_INFO_2W>();
  update.Attributes = attributes;
  update.pDevMode = devmode;
  return SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&update), 0);
}

// Answers 0 both for a job with no status bits and for one that no longer exists; tests use it to
// see that a job is gone.
DWORD JobStatus(HANDLE printer, DWORD job) {
  DWORD needed = 0;
  GetJobW(printer, job, 1, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (needed == 0 || !GetJobW(printer, job, 1, info.data(), needed, &needed)) return 0;
  return reinterpret_cast<const JOB_INFO_1W*>(info.data())->Status;
}

// Registers the test driver with the recording module before each test, so every queue made here
// has a configuration module to call.
class ConfigModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { AddDriverWithConfiguration(u"ConfigProbe.dll"); }
};

// Follows one queue from creation to deletion. The log shows event 3 when it is added, 7 when its
// attributes change and 4 when it is deleted, each within its own attach and detach.
TEST_F(ConfigModuleTest, EachEventComesWhenDueBetweenAttachAndDetach) {
  HANDLE printer = AddPrinter(u"Q", u"FILE:");
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(TakeLog(), "attach;event 3 Q;detach;");
  // The module prepared the queue through the spooler while the queue was there to open.
  EXPECT_EQ(QueueCalls(printer), "event 3 Q;");

  // A first level 2 read makes the spooler ask the module for its default DEVMODE. Doing it here
  // and emptying the log keeps that call out of the checks that follow.
  PrinterInfo(printer);
  TakeLog();
  const DWORD attributes = PrinterInfo(printer).As<PRINTER_INFO_2W>()->Attributes;
  // A change that keeps the attributes is no event; one that changes them is.
  ASSERT_TRUE(SetInfo2(printer, attributes, nullptr)) << GetLastError();
  // The write went through, yet the module was not even attached, because the attributes are the
  // same as before.
  EXPECT_EQ(TakeLog(), "");
  ASSERT_TRUE(SetInfo2(printer, attributes | PRINTER_ATTRIBUTE_ENABLE_DEVQ, nullptr)) << GetLastError();
  // The module is given both values, logged as old>new, so the expected text is built from the
  // attributes read above.
  EXPECT_EQ(TakeLog(), "attach;event 7 " + std::to_string(attributes) + ">" +
                           std::to_string(attributes | PRINTER_ATTRIBUTE_ENABLE_DEVQ) + " Q;detach;");
  // Reads of other levels and printer data ask nothing.
  PrinterInfo(printer, 4);
  QueueCalls(printer);
  // Covers the level 4 read and the printer data read together; either one attaching the module
  // would show here.
  EXPECT_EQ(TakeLog(), "");

  ASSERT_TRUE(DeletePrinter(printer)) << GetLastError();
  EXPECT_EQ(TakeLog(), "attach;event 4 Q;detach;");
  ClosePrinter(printer);
}

// A module that refuses event 3 makes AddPrinterW fail with access denied, and the half-made queue
// is taken back.
TEST_F(ConfigModuleTest, RefusedInitializeLeavesNoQueue) {
  platform::RegistryKey key;
  // Creates the probe key if need be, since the module must find the refusal flag there before the
  // first queue is added.
  ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kProbeKey), ERROR_SUCCESS);
  ASSERT_EQ(key.WriteDword(u"RefuseInitialize", 1), ERROR_SUCCESS);
  std::u16string name = u"Refused", port = u"FILE:";
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = const_cast<LPWSTR>(kDriver.c_str());
  EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // The module is detached after a refusal just as after a success.
  EXPECT_EQ(TakeLog(), "attach;event 3 Refused;detach;");
  HANDLE printer = nullptr;
  // A queue left behind would still open by its name.
  EXPECT_FALSE(OpenPrinterW(name.c_str(), &printer, nullptr));
  // The name is free again.
  ASSERT_EQ(key.WriteDword(u"RefuseInitialize", 0), ERROR_SUCCESS);
  // The same record succeeds once the flag is cleared, which shows that nothing of the first
  // attempt holds the name.
  printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  EXPECT_NE(printer, nullptr) << GetLastError();
  ClosePrinter(printer);
}

// Walks through the three ways a DEVMODE gets into the record: the driver's default, one converted
// from another driver version, and one stored unchanged.
TEST_F(ConfigModuleTest, TheDriversDefaultAndConversionOfAForeignDevmode) {
  HANDLE printer = AddPrinter(u"Q", u"FILE:");
  ASSERT_NE(printer, nullptr);
  TakeLog();
  // The first read at level 2 asks the driver's default and keeps it; the next one asks nothing.
  const std::vector<BYTE> first = DevmodeOf(printer);
  EXPECT_EQ(TakeLog(), "attach;default Q;detach;");
  // The length proves that the driver's private bytes were kept along with the public part.
  ASSERT_EQ(first.size(), sizeof(DEVMODEW) + kProbeExtra);
  DEVMODEW head;
  std::memcpy(&head, first.data(), sizeof head);
  EXPECT_EQ(head.dmDriverVersion, kProbeVersion);
  EXPECT_EQ(Utf8(head.dmDeviceName), "Q");
  // The last byte belongs to the private part, so the fill value there shows it came from the
  // module.
  EXPECT_EQ(first.back(), kProbeFill);
  // Reads the stored copy again; the empty log below shows the module was not asked a second time.
  EXPECT_EQ(DevmodeOf(printer), first);
  EXPECT_EQ(TakeLog(), "");

  // A DEVMODE of another driver version and private size is stored in the driver's form.
  std::vector<BYTE> foreign(sizeof(DEVMODEW) + 4, 0x11);
  // Only the header is copied over the front of `foreign`, so its 4 private bytes keep the value
  // 0x11 and can be recognised after the conversion.
  DEVMODEW old{};
  old.dmSpecVersion = 0x401;
  old.dmDriverVersion = 0x0001;
  old.dmSize = sizeof(DEVMODEW);
  old.dmDriverExtra = 4;
  old.dmFields = DM_COPIES;
  old.dmCopies = 5;
  std::memcpy(foreign.data(), &old, sizeof old);
  ASSERT_TRUE(SetInfo2(printer, PRINTER_ATTRIBUTE_LOCAL, reinterpret_cast<DEVMODEW*>(foreign.data())));
  // The default is fetched first and the conversion follows, both under one attach.
  EXPECT_EQ(TakeLog(), "attach;default Q;convert Q;detach;");
  const std::vector<BYTE> converted = DevmodeOf(printer);
  ASSERT_EQ(converted.size(), sizeof(DEVMODEW) + kProbeExtra);
  std::memcpy(&head, converted.data(), sizeof head);
  EXPECT_EQ(head.dmDriverVersion, kProbeVersion);
  // The caller's setting survives while the version above has become the driver's.
  EXPECT_EQ(head.dmCopies, 5);
  const std::vector<BYTE> privatePart(converted.begin() + sizeof(DEVMODEW), converted.end());
  std::vector<BYTE> expected(kProbeExtra, kProbeFill);
  // The 4 foreign private bytes come first and the driver's fill makes up the rest, so the
  // expected part is 0x11 four times, then kProbeFill up to kProbeExtra bytes.
  std::fill_n(expected.begin(), 4, BYTE{0x11});
  EXPECT_EQ(privatePart, expected);

  // One in the driver's own form is stored as it is.
  std::vector<BYTE> own = converted;
  // Only the copies differ from the stored form, so version and sizes already match the driver.
  reinterpret_cast<DEVMODEW*>(own.data())->dmCopies = 9;
  ASSERT_TRUE(SetInfo2(printer, PRINTER_ATTRIBUTE_LOCAL, reinterpret_cast<DEVMODEW*>(own.data())));
  // The default is still asked for, but no convert call follows.
  EXPECT_EQ(TakeLog(), "attach;default Q;detach;");
  EXPECT_EQ(DevmodeOf(printer), own);
  ClosePrinter(printer);
}

// Prints to a simulated device on a real socket, so a job that is held can be told from one that
// was sent by counting connections.
TEST_F(ConfigModuleTest, DevQueryPrintExHoldsAJobOrLetsItReachTheDevice) {
  devicesim::RequestLog requests;
  devicesim::RawPort device(requests);
  // Port 0 lets the system pick a free one; device.Port() then gives the number the queue's port
  // needs.
  device.Bind("127.0.0.1", 0);
  device.Start();
  ASSERT_EQ(AddTcpPort(u"IP_Device", u"127.0.0.1", device.Port()), ERROR_SUCCESS);
  HANDLE printer = AddPrinter(u"Q", u"IP_Device", PRINTER_ATTRIBUTE_ENABLE_DEVQ);
  ASSERT_NE(printer, nullptr);
  // With this value at 0 the module holds jobs; at 1 it lets them go.
  SetDword(printer, u"Answer", 0);
  TakeLog();

  const DWORD job = PrintJob(printer, "held job");
  EXPECT_TRUE(EndDocPrinter(printer)) << GetLastError();
  EXPECT_EQ(TakeLog(), "attach;devq Q;detach;");
  // The job ended without error but stays in the queue, marked as blocked by the driver.
  EXPECT_TRUE(JobStatus(printer, job) & JOB_STATUS_BLOCKED_DEVQ);
  // Held means that the device was not even connected to, not just that no data arrived.
  EXPECT_EQ(device.Connections(), 0u);

  // Once the driver lets it go, resuming the job sends it.
  SetDword(printer, u"Answer", 1);
  // Resuming does not bypass the driver: the log below shows it was asked once more.
  ASSERT_TRUE(SetJobW(printer, job, 0, nullptr, JOB_CONTROL_RESUME)) << GetLastError();
  ASSERT_TRUE(device.WaitForJobs(1, std::chrono::seconds(10)));
  EXPECT_EQ(device.Jobs().at(0).bytes, "held job");
  EXPECT_EQ(JobStatus(printer, job), 0u);  // printed and gone
  EXPECT_EQ(TakeLog(), "attach;devq Q;detach;");

  // A queue that does not ask its driver sends at once.
  ASSERT_TRUE(SetInfo2(printer, PRINTER_ATTRIBUTE_LOCAL, nullptr));
  // Set to hold again on purpose: the job arrives anyway, which proves the module was not
  // consulted.
  SetDword(printer, u"Answer", 0);
  // Drops the attribute event that switching the flag off has just logged.
  TakeLog();
  PrintJob(printer, "plain job");
  EXPECT_TRUE(EndDocPrinter(printer)) << GetLastError();
  ASSERT_TRUE(device.WaitForJobs(2, std::chrono::seconds(10)));
  EXPECT_EQ(TakeLog(), "");
  ClosePrinter(printer);
  device.Stop();
}

// Covers the size query, the merge of an input DEVMODE and a prompt that cannot be shown.
TEST_F(ConfigModuleTest, DocumentPropertiesSizesAndFillsTheOutput) {
  HANDLE printer = AddPrinter(u"Q", u"FILE:");
  ASSERT_NE(printer, nullptr);
  TakeLog();
  // No output and mode 0 ask only for the size, which counts the private bytes.
  const LONG size = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(size, LONG(sizeof(DEVMODEW) + kProbeExtra));
  EXPECT_EQ(TakeLog(), "attach;sheets 0 Q;detach;");

  DEVMODEW in{};
  in.dmSize = sizeof in;
  in.dmFields = DM_COPIES;
  in.dmCopies = 3;
  std::vector<BYTE> out(static_cast<std::size_t>(size));
  std::u16string device = u"Q";
  // By the device's name, without a handle: the input merged into the driver's DEVMODE.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, device.data(), reinterpret_cast<DEVMODEW*>(out.data()), &in,
                                DM_IN_BUFFER | DM_OUT_BUFFER),
            1);
  // The size is asked first and the merge follows under the same attach. The 10 is DM_IN_BUFFER
  // (8) plus DM_OUT_BUFFER (2).
  EXPECT_EQ(TakeLog(), "attach;sheets 0 Q;sheets 10 Q;detach;");
  const auto* result = reinterpret_cast<const DEVMODEW*>(out.data());
  EXPECT_EQ(result->dmCopies, 3);
  EXPECT_EQ(result->dmDriverVersion, kProbeVersion);
  // The input had no private part, so these bytes can only be the driver's own.
  EXPECT_EQ(out.back(), kProbeFill);

  // A prompt goes to the common property sheet, which cannot be shown in a program without widgets.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                                DM_IN_PROMPT | DM_OUT_BUFFER),
            -1);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  // Only the size query reached the module; the prompt itself was not passed to it.
  EXPECT_EQ(TakeLog(), "attach;sheets 0 Q;detach;");
  ClosePrinter(printer);
}

// A driver file held elsewhere is the one instance the spooler's calls use: one attach, one detach.
TEST_F(ConfigModuleTest, OneInstanceWhileHeld) {
  {
    // Held for the whole block, so the spooler's own loads inside it find the module already
    // attached.
    const platform::DriverFile held = platform::DriverFile::Load(u"ConfigProbe.dll");
    ASSERT_TRUE(held);
    const platform::DriverFile again = platform::DriverFile::Load(u"C:\\Drivers\\ConfigProbe.dll");
    // Loading through a full path gives the same instance, so the two spellings count as one
    // module.
    EXPECT_EQ(again.Handle(), held.Handle());
    HANDLE printer = AddPrinter(u"Q", u"FILE:");
    DevmodeOf(printer);
    EXPECT_TRUE(DeletePrinter(printer));
    ClosePrinter(printer);
    // Three calls that would otherwise each have their own attach share the one made by `held`,
    // and no detach appears yet.
    EXPECT_EQ(TakeLog(), "attach;event 3 Q;default Q;event 4 Q;");
  }
  // Both holders are gone at the end of the block, yet the module is detached just once.
  EXPECT_EQ(TakeLog(), "detach;");
  // Cleared so that the error checked below must come from the failed load.
  SetLastError(0);
  EXPECT_FALSE(platform::DriverFile::Load(u"NoSuchModule.dll"));
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

// The engine asks the interface module as the spooler loads it: attached before it is called.
TEST_F(ConfigModuleTest, DeviceCapabilitiesAfterOneAttach) {
  HANDLE printer = AddPrinter(u"Q", u"FILE:");
  ASSERT_NE(printer, nullptr);
  TakeLog();
  // The printer is opened by name and the answer is the module's own count.
  EXPECT_EQ(DeviceCapabilitiesW(u"Q", nullptr, DC_COPIES, nullptr, nullptr), int(kProbeCopies));
  EXPECT_EQ(TakeLog(), "attach;caps Q;detach;");
  {
    const platform::DriverFile held = platform::DriverFile::Load(u"ConfigProbe.dll");
    EXPECT_EQ(DeviceCapabilitiesW(u"Q", nullptr, DC_COPIES, nullptr, nullptr), int(kProbeCopies));
    EXPECT_EQ(DeviceCapabilitiesW(u"Q", nullptr, DC_COPIES, nullptr, nullptr), int(kProbeCopies));
    // Two queries and one attach: while the module is held, neither query loads or unloads it.
    EXPECT_EQ(TakeLog(), "attach;caps Q;caps Q;");
  }
  EXPECT_EQ(TakeLog(), "detach;");
  ClosePrinter(printer);
}

// Queues whose configuration module is missing work as before there was one.
TEST(ConfigModuleMissing, ChangesNothing) {
  // Runs the same course with two file names of which neither can be loaded, so the outcome does
  // not hang on the ending.
  for (const std::u16string config : {u"MissingUi.so", u"NoSuchUi.dll"}) {
    // Each pass needs its own port name, because the port of the first pass is not deleted at the
    // end.
    const std::u16string port = u"IP_" + config;
    SCOPED_TRACE(Utf8(config));
    AddDriverWithConfiguration(config);
    devicesim::RequestLog requests;
    devicesim::RawPort device(requests);
    device.Bind("127.0.0.1", 0);
    device.Start();
    ASSERT_EQ(AddTcpPort(port, u"127.0.0.1", device.Port()), ERROR_SUCCESS);
    HANDLE printer = AddPrinter(u"Q", port);
    ASSERT_NE(printer, nullptr);
    // Without a module nobody supplies a default, so the record has no DEVMODE.
    EXPECT_EQ(PrinterInfo(printer).As<PRINTER_INFO_2W>()->pDevMode, nullptr);
    // Turns on asking the driver, though there is none to ask; the job below must still reach the
    // device.
    ASSERT_TRUE(SetInfo2(printer, PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_DEVQ, nullptr));
    PrintJob(printer, "job");
    EXPECT_TRUE(EndDocPrinter(printer)) << GetLastError();
    EXPECT_TRUE(device.WaitForJobs(1, std::chrono::seconds(10)));
    // Unlike printing, this call has nothing to fall back on and reports the load failure.
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_TRUE(DeletePrinter(printer)) << GetLastError();
    ClosePrinter(printer);
    // Frees the driver name for the next pass, which registers it with another module. The queue
    // has to go first, as it uses the driver.
    EXPECT_TRUE(DeletePrinterDriverW(nullptr, nullptr, kDriver.c_str())) << GetLastError();
    device.Stop();
  }
  EXPECT_EQ(TakeLog(), "");
}

// Covers the default printer from none at all, through choosing and reading it, to deleting the
// queue it names.
TEST(DefaultPrinter, NoneOneAndOneDeleted) {
  AddDriverWithConfiguration(u"NoSuchUi.dll");
  WCHAR name[64] = {};
  DWORD size = 64;
  EXPECT_FALSE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(SetDefaultPrinterW(nullptr));  // no printer to make the default
  EXPECT_FALSE(SetDefaultPrinterW(u"Beta"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);

  HANDLE beta = AddPrinter(u"Beta", u"FILE:");
  // Added second but chosen below, so the first printer is not simply the one created first.
  HANDLE alpha = AddPrinter(u"Alpha", u"FILE:");
  // No name: the first printer, since there is no default yet.
  ASSERT_TRUE(SetDefaultPrinterW(u""));
  size = 64;
  ASSERT_TRUE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(Utf8(name), "Alpha");
  // On success the size counts the NUL: "Alpha" has 5 letters and gives 6.
  EXPECT_EQ(size, 6u);

  // A local server prefix and other letter case are both accepted; the queue's own spelling is
  // what gets stored.
  ASSERT_TRUE(SetDefaultPrinterW(u"\\\\localhost\\beta"));
  size = 4;
  EXPECT_FALSE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // The failed call leaves the size it needs, 4 letters and a NUL, so the next call succeeds with
  // the variable as it stands.
  EXPECT_EQ(size, 5u);
  ASSERT_TRUE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(Utf8(name), "Beta");  // as the queue is named
  platform::RegistryKey windows;
  std::u16string device;
  ASSERT_EQ(windows.Open(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows"), 0);
  ASSERT_EQ(windows.ReadString(u"Device", device), 0);
  // The choice is kept per user, as the queue name followed by driver and port fields.
  EXPECT_EQ(Utf8(device), "Beta,winspool,Ne00:");
  ASSERT_TRUE(SetDefaultPrinterW(nullptr));  // keeps the default there is
  size = 64;
  ASSERT_TRUE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(Utf8(name), "Beta");

  ASSERT_TRUE(DeletePrinter(beta));
  size = 64;
  EXPECT_FALSE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // Deleting the default queue removes the stored value itself, so no stale name is left; the
  // other queue does not take its place.
  EXPECT_EQ(windows.ReadString(u"Device", device), LONG(ERROR_FILE_NOT_FOUND));
  ClosePrinter(beta);
  ClosePrinter(alpha);
}

}  // namespace
