// The port edit's rules, the administration page's address, and the address control driven as a
// user types into it.
#include "rollout_ui/device_address.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "rollout_ui/ip_address_ctrl.h"

namespace rollout {
namespace {

// In this table the stored and the shown port differ for zero alone: "0" stores the fallback 80
// but shows 1. Other refused texts, such as 65536, one above what a WORD holds, or "-5", give 80
// for both.
TEST(DeviceAddressTest, PortEditStoresAndShowsOnlyPortNumbers) {
  const struct {
    std::u16string text;
    WORD stored;
    std::u16string shown;
  } cases[] = {
      {u"8080", 8080, u"8080"}, {u"1", 1, u"1"},       {u"65535", 65535, u"65535"}, {u"0", 80, u"1"},
      {u"00000", 80, u"1"},     {u"", 80, u"80"},      {u"abc", 80, u"80"},         {u"65536", 80, u"80"},
      {u"70000", 80, u"80"},    {u"99999", 80, u"80"}, {u"123456", 80, u"80"},      {u"-5", 80, u"80"},
  };
  for (const auto& c : cases) {
    const std::string what(c.text.begin(), c.text.end());
    EXPECT_EQ(PortToStore(c.text, 80), c.stored) << what;
    EXPECT_EQ(PortShownOnLeave(c.text, 80), c.shown) << what;
  }
}

TEST(DeviceAddressTest, AdministrationPageOfTheAddress) {
  // The highest byte comes first: C0 A8 01 0A is 192.168.1.10. The next address has its top bit
  // set and must still read as 255, not as a negative number.
  EXPECT_EQ(DeviceAdminUrl(0xC0A8010A, 80), u"http://192.168.1.10:80/index.htm?pid=AdminLoginForm&aid=0");
  EXPECT_EQ(DeviceAdminUrl(0xFF000001, 65535), u"http://255.0.0.1:65535/index.htm?pid=AdminLoginForm&aid=0");
}

TEST(DeviceAddressTest, AddressControlTakesTheFirstFieldHigh) {
  CIPAddressCtrl control;
  control.SetAddress(0x0A000102);
  EXPECT_EQ(control.Field(0)->text(), "10");
  EXPECT_EQ(control.Field(3)->text(), "2");
  DWORD value = 0;
  // The return value is the number of filled fields; the address comes back through the argument.
  EXPECT_EQ(control.GetAddress(value), 4);
  EXPECT_EQ(value, 0x0A000102u);

  // Typed as a user types: dots and third digits move on; 300 is cut to 255.
  control.ClearAddress();
  EXPECT_EQ(control.GetAddress(value), 0);
  EXPECT_EQ(value, 0u);
  control.show();
  control.activateWindow();
  // Key presses go to the focus widget, and there is none until the window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&control));
  control.Field(0)->setFocus();
  // The focus widget is asked for anew at each key, because the control moves the focus. After
  // "172" the third digit has already moved on, so the dot that follows must not skip the empty
  // second field; after "16" the dot does the moving.
  for (const char c : std::string("172.16.300.7")) QTest::keyClick(QApplication::focusWidget(), c);
  EXPECT_EQ(control.Field(0)->text(), "172");
  EXPECT_EQ(control.Field(1)->text(), "16");
  EXPECT_EQ(control.Field(2)->text(), "255");
  EXPECT_EQ(control.Field(3)->text(), "7");
  EXPECT_EQ(control.GetAddress(value), 4);
  EXPECT_EQ(value, 0xAC10FF07u);

  // A blank field counts 0.
  control.Field(1)->clear();
  // The count drops to 3 but the other fields keep their places: AC 00 FF 07 is 172.0.255.7.
  EXPECT_EQ(control.GetAddress(value), 3);
  EXPECT_EQ(value, 0xAC00FF07u);
}

}  // namespace
}  // namespace rollout
