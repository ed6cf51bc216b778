/*
 * Sets up and scripts the tests of the tavugate library: it binds the library's exports, adds a
 * driver, ports and queues through spooler calls, reads back the values stored for the current
 * user, and answers modal dialogs from a timer. The fixture starts the simulator first and loads
 * the library last, and TearDown releases the library before the simulator. In a test, the port
 * comes before the queue that names it, and a ModalScript is built before the call that opens a
 * dialog, because that call blocks until the dialog closes. The value readers look under the key
 * of kGuid.
 */
#include "ugate_testing/ugate_testing.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "platform/module.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"

namespace ugate_testing {
namespace {

constexpr const char16_t* kDriver = u"Suite Test Driver";

std::u16string KeyPath() { return std::u16string(u"Software\\Pellan\\Printers\\") + kGuid; }

// A failed ASSERT returns from this function only, so the caller carries on with the value unset.
void SetMachineDword(const char16_t* path, const char16_t* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

}  // namespace

// Throws on failure, since gtest's ASSERT macros return from the function and cannot be used in a
// constructor. Both tables are filled through the library's own exports and point into it, so they
// are valid only while library_ stays loaded.
LoadedUgate::LoadedUgate() : library_(platform::Library::LoadFrom(platform_testing::BinaryFolder(), "tavugate.dll")) {
  if (!library_) throw std::runtime_error("cannot load tavugate");
  Get<decltype(GetAuthenticateAPIW)>("GetAuthenticateAPIW")(&tableW_, sizeof tableW_);
  Get<decltype(GetAuthenticateAPIA)>("GetAuthenticateAPIA")(&tableA_, sizeof tableA_);
}

// Never returns null: an unknown name throws, so a caller can call or compare the pointer without
// a check.
void* LoadedUgate::Export(const char* name) const {
  void* function = GetProcAddress(library_.Handle(), name);
  if (!function) throw std::runtime_error(std::string("no export ") + name);
  return function;
}

void AddTestDriver() {
  // The structure takes pointers to writable characters, hence the local strings; they only have
  // to outlive the AddPrinterDriverW call. AddQueue names the same kDriver, so this has to run
  // before any queue is added.
  std::u16string env = u"Windows x64", path = u"drv.so", data = u"drv.ini", config = u"ui.so", name = kDriver;
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = name.data();
  info.pEnvironment = env.data();
  info.pDriverPath = path.data();
  info.pDataFile = data.data();
  info.pConfigFile = config.data();
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
}

void AddTcpPort(const std::u16string& name, const std::u16string& host) {
  ASSERT_EQ(platform_testing::AddStandardTcpPort(name, host), 0u);
}

void AddLocalPort(const std::u16string& name) {
  // The size is in bytes and counts the terminating null: a name of 5 characters gives (5 + 1) * 2
  // = 12.
  ASSERT_EQ(
      platform_testing::XcvMonitor(u"Local Port", u"AddPort", name.c_str(), static_cast<DWORD>((name.size() + 1) * 2)),
      0u);
}

// Makes a port without asking a port monitor: the value's name is the port's name, and its data is
// an empty string, just the 2 bytes of the terminator.
void AddPortValue(const std::u16string& name) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports", 0, nullptr,
                            0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            0);
  const WCHAR empty = 0;
  RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(&empty), 2);
  RegCloseKey(key);
}

void AddQueue(const std::u16string& name, const std::u16string& port, const std::u16string& guid) {
  std::u16string driver = kDriver;
  PRINTER_INFO_2W info{};
  info.pPrinterName = const_cast<LPWSTR>(name.c_str());
  info.pPortName = const_cast<LPWSTR>(port.c_str());
  info.pDriverName = driver.data();
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(printer, nullptr) << GetLastError();
  // An empty guid leaves the queue without a PrinterGUID value.
  if (!guid.empty()) {
    ASSERT_EQ(SetPrinterDataW(printer, u"PrinterGUID", REG_SZ, reinterpret_cast<const BYTE*>(guid.c_str()),
                              static_cast<DWORD>((guid.size() + 1) * 2)),
              0u);
  }
  ClosePrinter(printer);
}

namespace {

// Reads in two calls, the first for the size and the second for the data. If the key itself is
// missing it returns false and leaves data as it was.
bool QueryValue(const std::u16string& name, std::vector<BYTE>& data) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath().c_str(), 0, KEY_READ, &key) != 0) return false;
  DWORD size = 0, type = 0;
  bool found = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == 0;
  // Two zero bytes more than the value needs, so that text stored without a terminator still ends
  // when TextValue reads it.
  data.assign(size + 2, 0);
  if (found) found = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size) == 0;
  RegCloseKey(key);
  return found;
}

}  // namespace

bool HasValue(const std::u16string& name) {
  std::vector<BYTE> data;
  return QueryValue(name, data);
}

// A missing value reads as 0xFFFFFFFF, so a test can tell it from a stored 0.
DWORD DwordValue(const std::u16string& name) {
  std::vector<BYTE> data;
  DWORD value = 0xFFFFFFFF;
  if (QueryValue(name, data)) std::memcpy(&value, data.data(), sizeof value);
  return value;
}

std::u16string TextValue(const std::u16string& name) {
  std::vector<BYTE> data;
  if (!QueryValue(name, data)) return u"(missing)";
  return std::u16string(reinterpret_cast<const char16_t*>(data.data()));
}

void EnsureApplication() {
  // QApplication keeps references to argc and argv for its whole life, so they are static. The
  // application is made once and shared by the tests that follow.
  static int argc = 1;
  static char name[] = "tavugate_tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

// Needs the QApplication to exist, as the timer fires only while an event loop runs, which a modal
// dialog provides. The callback holds `this`, so the script must stay in place while the timer
// runs.
ModalScript::ModalScript(std::vector<Step> steps) : steps_(std::move(steps)), timer_(std::make_unique<QTimer>()) {
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { Poll(); });
  timer_->start(5);
}

ModalScript::~ModalScript() { timer_->stop(); }

void ModalScript::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // Each dialog gets one step, however many ticks it stays open; without the handled_ check the
  // next tick would spend another step on it.
  if (!modal || modal == handled_.data() || !modal->isVisible()) return;
  handled_ = modal;
  if (auto* box = qobject_cast<QMessageBox*>(modal))
    seen_.push_back("QMessageBox:" + box->text());
  else
    seen_.push_back(modal->objectName());
  if (next_ < steps_.size()) {
    steps_[next_++](modal);
  } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    dialog->reject();  // nothing scripted: cancel, so a test never hangs
  }
}

// On a widget that is not a message box this does nothing, yet the step is spent and the dialog
// stays open. The steps must therefore match the order in which the dialogs appear.
ModalScript::Step PressOk() {
  return [](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) box->button(QMessageBox::Ok)->click();
  };
}

ModalScript::Step Answer(bool yes) {
  return [yes](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
  };
}

ModalScript::Step Cancel() {
  return [](QWidget* w) {
    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
  };
}

ModalScript::Step EditMode(const QString& userId, const QString& password) {
  // Copies the texts, because the step runs later, from the timer, when the caller's arguments may
  // be gone.
  return [=](QWidget* w) {
    w->findChild<QLineEdit*>("2104")->setText(userId);
    w->findChild<QLineEdit*>("2112")->setText(password);
    w->findChild<QPushButton*>("IDOK")->click();
  };
}

// The row counts from 0 in the order of the list: with the users of Configure, row 1 is bob.
ModalScript::Step UserMode(int row, const QString& password) {
  return [=](QWidget* w) {
    w->findChild<QListWidget*>("2103")->setCurrentRow(row);
    w->findChild<QLineEdit*>("2112")->setText(password);
    w->findChild<QPushButton*>("IDOK")->click();
  };
}

void UgateFixture::Configure(devicesim::Simulator& simulator) {
  simulator.GetDevice().Update([](devicesim::DeviceState& state) {
    // The fields are user name, password, display name and group. The display name of bob is
    // empty, so tests can see the list fall back to the user name.
    state.users = {{"alice", "secret1", "Alice Archer", "Sales"},
                   {"bob", "hunter22", "", "Support"},
                   {"carol", "pw3", "Carol Chen", "Sales"}};
  });
}

void UgateFixture::SetUp() {
  SimulatorFixture::SetUp();
  EnsureApplication();
  SetMachineDword(u"SOFTWARE\\Pellan\\tavxwire", u"IgnoreCertificateErrors", 1);
  AddTestDriver();
  ugate_ = std::make_unique<LoadedUgate>();
}

void UgateFixture::TearDown() {
  ugate_.reset();
  SimulatorFixture::TearDown();
}

void UgateFixture::SetSetting(const std::string& name, const std::string& value) {
  GetDevice().Update([&](devicesim::DeviceState& state) { state.settings[name] = value; });
}

void UgateFixture::AddSimulatorQueue(const std::u16string& name) {
  AddTcpPort(u"IP_127.0.0.1", u"127.0.0.1");
  AddQueue(name, u"IP_127.0.0.1");
}

WORD UgateFixture::DeadPort() {
  // Bind an ephemeral port and close it again: nothing listens there afterwards.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0 from the braces, which lets the system choose a free one; getsockname then
  // tells which it was, in network byte order.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace ugate_testing
