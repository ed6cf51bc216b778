// The authentication library's calls of the interface DLL against the library itself, with the
// device user stored through the simulated device.
#include <gtest/gtest.h>

#include <cstring>

#include "devicesim/device_state.h"
#include "devicesim_testing/simulator_fixture.h"
#include "driverrecord/ugate_binding.h"
#include "platform/module.h"
#include "platform/spooler.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"
#include "driverrecord_testing/record_queue.h"
#include "tavugate/tavugate.h"
#include "user_binding.h"

namespace {

class UserBindingTest : public devicesim::testing::SimulatorFixture {
 protected:
  void Configure(devicesim::Simulator& simulator) override {
    simulator.GetDevice().Update([](devicesim::DeviceState& state) {
      state.users = {{"dave", "Pw-12345", "Dave D", "Ops"}};
    });
  }
  void SetUp() override {
    SimulatorFixture::SetUp();
    ASSERT_EQ(platform_testing::AddStandardTcpPort(u"IP_127.0.0.1", u"127.0.0.1"), 0u);
    printer_ = driverrecord_testing::AddRecordQueue(u"Office", u"IP_127.0.0.1");
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT in SetUp, when printer_ may still be null.
    if (printer_ != nullptr) ClosePrinter(printer_);
    SimulatorFixture::TearDown();
  }
  HANDLE printer_ = nullptr;
};

TEST_F(UserBindingTest, ForgetsTheQueuesStoredUser) {
  platform::Library ugate = platform::Library::LoadFrom(platform_testing::BinaryFolder(), "tavugate.dll");
  ASSERT_TRUE(ugate);
  AuthenticationUserInfoW user{};
  // Eight bytes are the four UTF-16 units of "dave"; the terminator comes from the zeroed
  // structure.
  std::memcpy(user.UserName, u"dave", 8);
  // The name and password match the user set in Configure. The binding has to be stored before the
  // calls below have anything to read or delete.
  ASSERT_TRUE(ugate.Bind<PFN_SetAuthenticationUserInfoW>("SetAuthenticationUserInfoW")(u"Office", HttpPort(), 0, &user,
                                                                                       u"Pw-12345"))
      << std::hex << GetLastError();
  driverrecord::AuthUserInfo info{};
  // Read back through driverrecord rather than the library that stored it, which also shows that
  // the later failure of this same call comes from the deletion.
  ASSERT_TRUE(driverrecord::GetAuthUserInfo(u"Office", info));
  EXPECT_EQ(std::u16string(info.User.UserName), u"dave");
  DWORD flags = 0xFFFF;
  // Just the call's success is checked, not the flags it yields.
  EXPECT_TRUE(qx71xpui::GetAuthUserOptionFlags(u"Office", flags));
  EXPECT_TRUE(qx71xpui::DeleteAuthUserInfo(u"Office"));
  EXPECT_FALSE(driverrecord::GetAuthUserInfo(u"Office", info));
  // An empty queue name is refused.
  EXPECT_FALSE(qx71xpui::DeleteAuthUserInfo(u""));
}

}  // namespace
