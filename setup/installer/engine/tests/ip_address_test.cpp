// Device address texts as the user or setting.ini writes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "rollout/ip_address.h"

namespace rollout {
namespace {

TEST(CIPAddressTest, ParseTable) {
  const struct {
    std::u16string text;
    std::vector<DWORD> parts;
    CIPAddress::Kind kind;
    bool valid;
    // Packs the low byte of each of four parts, first part highest: 300 is 0x12C and leaves 0x2C.
    // Other part counts give 0, even the valid six.
    DWORD dword;
    std::u16string formatted;
  } cases[] = {
      {u"192.168.1.10", {192, 168, 1, 10}, CIPAddress::kFourParts, true, 0xC0A8010A, u"192.168.1.10"},
      {u"192.168.1.10 ", {192, 168, 1, 10}, CIPAddress::kFourParts, true, 0xC0A8010A, u"192.168.1.10"},
      {u" 1 0.0.0.1", {10, 0, 0, 1}, CIPAddress::kFourParts, true, 0x0A000001, u"10.0.0.1"},
      {u"10.0.0.300", {10, 0, 0, 300}, CIPAddress::kFourParts, false, 0x0A00002C, u"10.0.0.300"},
      {u"10.0.0.0", {10, 0, 0, 0}, CIPAddress::kFourParts, true, 0x0A000000, u"10.0.0.0"},
      {u"0.0.0.0", {0, 0, 0, 0}, CIPAddress::kFourParts, false, 0, u"0.0.0.0"},
      {u"1..3.4", {1, 0, 3, 4}, CIPAddress::kFourParts, true, 0x01000304, u"1.0.3.4"},
      {u"1.2.3.4.5.6", {1, 2, 3, 4, 5, 6}, CIPAddress::kSixParts, true, 0, u"1.2.3.4.5.6"},
      {u"1.2.3.4.", {1, 2, 3, 4, 0}, CIPAddress::kOther, false, 0, u"1.2.3.4.0"},
      {u"1.2", {1, 2}, CIPAddress::kOther, false, 0, u"1.2"},
      {u"", {0}, CIPAddress::kOther, false, 0, u"0"},
      {u"10.0.a.1", {}, CIPAddress::kOther, false, 0, u""},
      {u"10.0.0.1\t", {}, CIPAddress::kOther, false, 0, u""},
      // A long run of digits stays above 255 and never wraps into 10.0.0.1.
      {u"4294967306.0.0.1", {429, 0, 0, 1}, CIPAddress::kFourParts, false, 0xAD000001, u"429.0.0.1"},
      {u"99999999999999999999.1.1.1", {999, 1, 1, 1}, CIPAddress::kFourParts, false, 0xE7010101, u"999.1.1.1"},
      {u"0000000000000000000010.0.0.1", {10, 0, 0, 1}, CIPAddress::kFourParts, true, 0x0A000001, u"10.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(c.text));
    const CIPAddress address(c.text);
    EXPECT_EQ(address.Parts(), c.parts);
    EXPECT_EQ(address.GetKind(), c.kind);
    EXPECT_EQ(address.IsValid(), c.valid);
    EXPECT_EQ(address.ToDword(), c.dword);
    EXPECT_EQ(address.Format(), c.formatted);
  }
}

TEST(CIPAddressTest, SetTakesLowBytesAndAssignCopies) {
  CIPAddress address(u"1.2.3.4.5.6");
  // Only low bytes count: 0x1C0 becomes 0xC0, or 192, and 0x101 becomes 1. The six earlier parts
  // are replaced, not partly overwritten.
  address.Set(0x1C0, 168, 0x101, 10);
  EXPECT_EQ(address.Format(), u"192.168.1.10");
  EXPECT_EQ(address.GetKind(), CIPAddress::kFourParts);
  CIPAddress copy;
  // A default address has no parts and formats to nothing, unlike a parsed empty text, which has
  // one zero part.
  EXPECT_EQ(copy.Format(), u"");
  EXPECT_FALSE(copy.IsValid());
  copy.Assign(CIPAddress(u"1.2.3.4.5.6"));
  EXPECT_EQ(copy.GetKind(), CIPAddress::kSixParts);
  EXPECT_EQ(copy.Format(), u"1.2.3.4.5.6");
}

}  // namespace
}  // namespace rollout
