/*
 * Drives a data source through the TWAIN_32 manager in the way an application would, and starts
 * the simulated device that a source can scan from. Open builds a private module folder, registers
 * the source, hooks the message boxes and opens the manager; OpenSource then fills the source
 * identity that later calls pass along. Every triplet goes through the one DSM_Entry pointer, with
 * a null destination for the manager or that identity for the source. TearDown undoes this in
 * reverse, and its resets allow Open to be called again within a test.
 */
#include "source_fixture.h"

#include <QApplication>

#include <cstring>
#include <fstream>

#include "devicesim/simulator.h"
#include "devicesim_testing/sample_scan_box.h"
#include "devicesim_testing/usb_channel.h"
#include "platform/module.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/qt_application.h"

namespace twain_testing {
namespace {

[[maybe_unused]] ::testing::Environment* const g_application = platform_testing::AddQtApplication();

}  // namespace

// The scan box is filled before Start, so the first request already finds it, and the USB device
// is registered only once the simulator is running. The caller owns the simulator and has to keep
// it for as long as the device is needed.
std::unique_ptr<devicesim::Simulator> StartSampleDevice() {
  devicesim::SimulatorOptions options;
  options.usbSocketPath = devicesim::testing::UsbSocketPath();
  auto simulator = std::make_unique<devicesim::Simulator>(options);
  simulator->GetDevice().Update(
      [](devicesim::DeviceState& state) { state.scanBox = devicesim::testing::SampleScanBox(); });
  simulator->Start();
  devicesim::testing::RegisterUsbDevice(*simulator);
  return simulator;
}

void SourceTest::Open(const std::string& module, const std::string& msf) {
  // The modules are linked into a folder of this test's own, so the settings file beside the
  // source belongs to this test alone while others run at the same time.
  const auto folder = platform_testing::CurrentRoot() / "modules";
  std::filesystem::create_directories(folder);
  // Links that exist already are skipped, so a second Open in the same test can reuse the folder.
  for (const auto& entry : std::filesystem::directory_iterator(platform_testing::BinaryFolder()))
    if (entry.path().extension() == ".so" && !std::filesystem::exists(folder / entry.path().filename()))
      std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
  msfPath_ = folder / (module + ".msf");
  // Removed even when nothing is written afterwards: an empty `msf` must mean no settings file,
  // not the one left by an earlier Open.
  std::filesystem::remove(msfPath_);
  if (!msf.empty()) std::ofstream(msfPath_) << msf;
  ASSERT_EQ(platform::RegisterTwainSource(platform::Utf8ToWide(module + ".dll")), ERROR_SUCCESS);
  // The hook captures this fixture, so TearDown has to take it out before the fixture is
  // destroyed.
  platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
    boxes_.push_back(request);
    return answer_;
  });
  manager_ = platform::LoadLibraryFrom(folder, "TWAIN_32.DLL");
  ASSERT_NE(manager_, nullptr);
  dsm_ = reinterpret_cast<PFN_DSM_Entry>(platform::GetProcAddress(manager_, "DSM_Entry"));
  ASSERT_NE(dsm_, nullptr);
  application_.Id = 0;
  application_.ProtocolMajor = 1;
  application_.ProtocolMinor = 6;
  application_.SupportedGroups = DG_CONTROL | DG_IMAGE;
  std::strcpy(application_.ProductName, "Test application");
  ASSERT_EQ(Manager(DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_SUCCESS);
}

// The order matters: the source is disabled and closed while the manager is still open, and the
// library is freed last because dsm_ points into it. A second call finds null pointers and an
// empty path and does nothing more, so a test may call it by hand.
void SourceTest::TearDown() {
  if (dsm_) {
    // Whatever the test left open is closed, so the next test loads the source afresh.
    if (source_.Id != 0) {
      // The result is ignored, since the source is often not enabled at this point and then
      // refuses the call.
      Source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr);
      Source(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
    }
    Manager(DAT_PARENT, MSG_CLOSEDSM, nullptr);
  }
  if (manager_) platform::FreeLibrary(manager_);
  platform::SetMessageBoxHook({});
  if (!msfPath_.empty()) std::filesystem::remove(msfPath_);
  dsm_ = nullptr;
  manager_ = nullptr;
  msfPath_.clear();
  source_ = TW_IDENTITY{};
  boxes_.clear();
}

TW_UINT16 SourceTest::Manager(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return dsm_(&application_, nullptr, DG_CONTROL, dat, msg, data);
}

TW_UINT16 SourceTest::Source(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return dsm_(&application_, &source_, dg, dat, msg, data);
}

TW_UINT16 SourceTest::Condition() {
  // Starts with values that no source answers, so a status left unfilled cannot pass for success.
  TW_STATUS status{0xFFFF, 0xFFFF};
  EXPECT_EQ(Source(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
  return status.ConditionCode;
}

TW_UINT16 SourceTest::OpenSource(const char* productName) {
  source_ = TW_IDENTITY{};
  // One byte less than the field is copied; the identity was zeroed just before, so a name that is
  // too long is cut and still terminated.
  std::strncpy(source_.ProductName, productName, sizeof source_.ProductName - 1);
  return Manager(DAT_IDENTITY, MSG_OPENDS, &source_);
}

TW_UINT16 SourceTest::NextNotice() {
  // The event carries no window message. The call only gives the source a chance to hand over a
  // notice, which counts only when it answers TWRC_DSEVENT.
  TW_EVENT event{nullptr, MSG_NULL};
  return Source(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT ? event.TWMessage : MSG_NULL;
}

std::string SourceTest::boxTexts() const {
  std::string texts;
  // The bar ends every text, so one comparison checks the number of boxes as well as their
  // wording.
  for (const auto& box : boxes_) texts += platform::WideToUtf8(box.text) + "|";
  return texts;
}

}  // namespace twain_testing
