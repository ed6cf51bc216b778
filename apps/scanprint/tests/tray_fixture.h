/*
 * Gives the tray window's tests a full surrounding: a simulated device, a share, a profile and a
 * print queue, with a host that records calls instead of acting on them. SetUp builds these in
 * order, each step using earlier ones, and Tray() creates the window on first use from the state
 * reached by then. Tests change the device through SetPlaces, read it back through Places, and see
 * the window's requests in host_. TearDown ends the window before the simulator it talks to.
 */
#pragma once

// The tray window's work against the simulated device and a recorder print queue: a fixture with
// this computer's share "scans", the program's profile pointing at the simulator over HTTPS, and
// a host that records what the tray window asked of it.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>

#include "copyrelay/tray_window.h"
#include "devicesim/agent_list.h"
#include "devicesim_testing/simulator_fixture.h"
#include "platform/host_address.h"
#include "platform/program_store.h"
#include "platform/registry_key.h"
#include "platform/share_api.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platformgdi_testing/recorder_setup.h"
#include "tavcodec/tavcodec.h"

namespace copyrelay::testing {

// Folder passes can be posted from the watch thread, so posts_ is used only under mutex_. The
// timer and the warnings have no lock and belong to the test's own thread; an empty timer means
// that none is running.
class RecordingHost : public TrayHost {
 public:
  void PostProcessFolder(int slot) override {
    std::lock_guard lock(mutex_);
    posts_.push_back(slot);
    posted_.notify_all();
  }
  void SetPageTimer(std::chrono::milliseconds delay) override { timer = delay; }
  void KillPageTimer() override { timer.reset(); }
  void ShowWarning(UINT id) override { warnings.push_back(id); }

  // Waits (real time: the watch thread reacts to the file system) for a pass of `slot`.
  bool WaitForPost(int slot) {
    // Takes out the first post of the slot and leaves the others in order: with 2, 0, 2 waiting, a
    // call for 2 leaves 0, 2. Posts made before the call count too, so use ClearPosts first to
    // wait for a new one. False after 20 seconds without a match.
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, std::chrono::seconds(20), [&] {
      for (auto it = posts_.begin(); it != posts_.end(); ++it)
        if (*it == slot) {
          posts_.erase(it);
          return true;
        }
      return false;
    });
  }
  std::size_t Posts() {
    std::lock_guard lock(mutex_);
    return posts_.size();
  }
  void ClearPosts() {
    std::lock_guard lock(mutex_);
    posts_.clear();
  }

  std::optional<std::chrono::milliseconds> timer;
  std::vector<UINT> warnings;

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<int> posts_;
};

// A password as a computer registers it: scrambled under the place's key text.
inline std::string ScrambledPassword(const std::string& password, const std::string& account, const std::string& path) {
  const std::string key = AgentPasswordKeyText(account, path);
  char* out = nullptr;
  DWORD length = 0;
  // EXPECT is used because ASSERT cannot leave a function that returns a value. If nothing was
  // handed out, the result is an empty string.
  EXPECT_EQ(QelPasswordEncryptWithStringA(password.c_str(), DWORD(password.size()), key.c_str(), DWORD(key.size()),
                                          &out, &length),
            0);
  std::string scrambled = out ? out : "";
  // The codec allocates the text, so it is copied first and then given back through the codec's
  // own free function.
  QelCodecFree(out);
  return scrambled;
}

inline std::string UnscrambledPassword(const std::string& scrambled, const std::string& account,
                                       const std::string& path) {
  const std::string key = AgentPasswordKeyText(account, path);
  char* out = nullptr;
  DWORD length = 0;
  // A refusal is returned as a marker text and does not fail the test, so a test can also expect
  // it.
  if (QelPasswordDecryptWithStringA(scrambled.c_str(), DWORD(scrambled.size()), key.c_str(), DWORD(key.size()), &out,
                                    &length) != 0)
    return "<refused>";
  std::string password = out ? out : "";
  QelCodecFree(out);
  return password;
}

class TrayFixture : public devicesim::testing::SimulatorFixture {
 protected:
  void SetUp() override {
    SimulatorFixture::SetUp();
    platform::RegistryKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Pellan\\tavxwire"), ERROR_SUCCESS);
    ASSERT_EQ(key.WriteDword(u"IgnoreCertificateErrors", 1), ERROR_SUCCESS);
    // The window needs an address other than loopback to stand for this computer in the device's
    // list, although the simulator itself is reached at 127.0.0.1. A machine without one cannot
    // run these tests.
    local_ = platform::FirstNonLoopbackIPv4Address();
    ASSERT_FALSE(local_.empty());
    WCHAR computer[64] = {};
    DWORD size = 64;
    ASSERT_TRUE(GetComputerNameW(computer, &size));
    computer_ = platform::WideToAnsi(computer);
    root_ = platform_testing::CurrentRoot();
    scans_ = root_ / "scans";
    std::filesystem::create_directories(scans_);
    AddShare("scans", scans_);
    // Set before the next line asks files for the profile's path.
    context_.files.program = root_ / "Program Files" / "Copyrelay" / "Copyrelay";
    profile_ = std::make_unique<Profile>(context_.files.Profile());
    context_.profile = profile_.get();
    profile_->WriteText("NetWork", "Server", "127.0.0.1");
    profile_->WriteInt("NetWork", "httpsport", HttpsPort());
    profile_->WriteInt("Config", "AutoCheck", 3600000);
    ASSERT_NO_THROW(recorder_ = platformgdi_testing::LoadRecorder(platform_testing::BinaryFolder()));
    ASSERT_NO_THROW(platformgdi_testing::AddRecorderQueue(root_));
    SetQueueDevmode();
  }

  // The recorder queue's own settings: A4 upright at 600 dpi.
  static void SetQueueDevmode() {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(platformgdi_testing::kQueue.c_str(), &printer, &access));
    DWORD needed = 0;
    // This first call has no buffer and is expected to fail; it is made for the size it puts in
    // needed.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    DEVMODEW devmode{};
    devmode.dmSpecVersion = 0x401;
    devmode.dmSize = sizeof devmode;
    // Only the members named in dmFields count, so a setting added below needs its flag here.
    devmode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION;
    devmode.dmOrientation = 1;
    devmode.dmPaperSize = 9;
    devmode.dmCopies = 1;
    devmode.dmPrintQuality = devmode.dmYResolution = 600;
    // The record points to this local and its strings point into buffer, so both must live until
    // SetPrinterW returns.
    info->pDevMode = &devmode;
    EXPECT_TRUE(SetPrinterW(printer, 2, buffer.data(), 0)) << GetLastError();
    ClosePrinter(printer);
  }
  void TearDown() override {
    // The window goes first, while the simulator, the context and the host it uses still exist.
    tray_.reset();
    SimulatorFixture::TearDown();
  }

  // Writes a Samba usershare file named after the share, giving Everyone (S-1-1-0) full access.
  // The stream is a temporary, so the file is complete when the call returns.
  static void AddShare(const std::string& name, const std::filesystem::path& folder) {
    std::filesystem::create_directories(platform::ShareTableFolder());
    std::ofstream(platform::ShareTableFolder() / name)
        << "#VERSION 2\npath=" << folder.string()
        << "\ncomment=\nusershare_acl=S-1-1-0:F\nguest_ok=n\nsharename=" << name << "\n";
  }

  // Built on the first call, so a test must make its changes to the profile and the places before
  // that if the window is to start with them.
  CTrayWnd& Tray() {
    if (!tray_) tray_ = std::make_unique<CTrayWnd>(context_, host_, local_);
    return *tray_;
  }
  void SetPlaces(const std::function<void(devicesim::AgentListState&)>& change) {
    GetDevice().Update([&](devicesim::DeviceState& state) { change(state.agentList); });
  }
  devicesim::AgentListState Places() { return GetDevice().Snapshot().agentList; }
  std::string ScansUnc() const { return "\\\\PC1\\scans"; }

  std::string local_, computer_;
  std::filesystem::path root_, scans_;
  PrintContext context_;
  std::unique_ptr<Profile> profile_;
  RecordingHost host_;
  platformgdi_testing::RecorderControls recorder_;
  // Declared last and so destroyed first, before the context, profile and host it was built with.
  std::unique_ptr<CTrayWnd> tray_;
};

}  // namespace copyrelay::testing
