// The usbplug program: its arguments in-process, and the program started as a person runs it.
#include "usb_plug_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/error.h"
#include "platform/inf_store.h"
#include "platform/launcher.h"
#include "platform/usb_device.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;

// Covers no command, no identifier, an unknown command, an option without a value, a repeated
// option, an unknown option, and a channel given to unplug.
TEST(UsbPlugRunTest, RefusesArgumentsItDoesNotTake) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"plug"},
      {"insert", "--printer", "USBPRINT\\X"},
      {"plug", "--printer"},
      {"plug", "--printer", "A", "--printer", "B"},
      {"plug", "--serial", "1"},
      {"unplug", "--imaging", "USB\\VID_FFFF&PID_0001", "--channel", "/s"},
  };
  for (const auto& arguments : cases) {
    std::ostringstream out;
    EXPECT_EQ(platform::RunUsbPlug(arguments, out), ERROR_INVALID_PARAMETER) << arguments.size();
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // output begins with the usage text.
    EXPECT_EQ(out.str().rfind("usage: usbplug plug", 0), 0u) << out.str();
  }
}

TEST(UsbPlugRunTest, TheProgramPlugsADeviceInAndOut) {
  const fs::path inf = platform_testing::CurrentRoot() / "image.inf";
  std::ofstream(inf, std::ios::binary) << "[Version]\r\nClass=Image\r\n[Manufacturer]\r\nT=Scan,NTamd64\r\n"
                                          "[Scan.NTamd64]\r\n\"Tervane Scanner\"=S, USB\\VID_FFFF&PID_0001\r\n";
  fs::path stored;
  ASSERT_EQ(platform::StoreOemInf(inf, 0, stored), 0u);

  const fs::path program = platform_testing::BinaryFolder() / "usbplug";
  // Each call starts a new process, so what one run plugs in is known to the next only through
  // what the platform has stored.
  const auto run = [&](std::vector<std::string> arguments) {
    platform::Process process = platform::StartProgram(program, std::move(arguments));
    EXPECT_TRUE(process.Wait());
    // A process without an exit code gives -1, which equals none of the results expected below.
    return process.ExitCode().value_or(-1);
  };
  // The only stored INF is of class Image, so no printer can be found.
  EXPECT_EQ(run({"plug", "--printer", "USBPRINT\\TervaneNone"}), static_cast<int>(ERROR_NOT_FOUND));
  // The identifier is in lower case here and in capitals in the INF and the later runs; all of
  // them must mean one device.
  EXPECT_EQ(run({"plug", "--imaging", "usb\\vid_ffff&pid_0001", "--channel", "/run/usb.sock"}), 0);
  EXPECT_EQ(run({"plug", "--imaging", "USB\\VID_FFFF&PID_0001"}), static_cast<int>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(run({"unplug", "--imaging", "USB\\VID_FFFF&PID_0001"}), 0);
  EXPECT_EQ(run({"unplug", "--imaging", "USB\\VID_FFFF&PID_0001"}), static_cast<int>(ERROR_DEVICE_NOT_CONNECTED));
}

}  // namespace
