/*
 * Exercises the port tool's building blocks apart from a whole run: text checks, the model key,
 * exception texts, the settings-file readers and the handle holder. The tests stand alone and may
 * run in any order. The reader test writes its file under the current test root, and the holder
 * test counts closes in a global that it resets first.
 */
#include <gtest/gtest.h>

#include "host_checks.h"
#include "orrin.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "qeltcpip_run.h"

namespace {

using namespace QelPortwright;

TEST(ChecksTest, HostsAddressesAndIdentifiers) {
  const struct {
    std::u16string text;
    bool host, address, portName;
  } cases[] = {
      {u"0.0.0.0", true, true, false},
      {u"255.255.255.255", true, true, false},
      {u"192.168.1.256", false, false, false},
      {u"01.2.3.4", false, false, false},
      {u"1.2.3", false, false, false},
      {u"a", true, false, true},
      {u"printer-1.example_x.com", true, false, true},
      {u"-printer", false, false, false},
      {u"printer-", false, false, true},
      {u"_printer", false, false, false},
      {u"printer_", false, false, true},
      {std::u16string(63, u'a') + u".b", false, false, true},  // 65 characters
      {std::u16string(64, u'a'), false, false, true},          // label of 64
      {std::u16string(48, u'a'), true, false, true},
      {std::u16string(49, u'a'), false, false, true},
      {u"IP_10.0.0.1", false, false, true},
      {u"Front Desk:1", false, false, true},
      {u"1abc", true, false, false},
      {u"", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_host(c.text), c.host) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(is_ip_address(c.text), c.address) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(is_identifier(c.text, kPortNameCharacters), c.portName) << std::string(c.text.begin(), c.text.end());
  }
  // The queue set differs from the port name set: it takes the underscore and dot but refuses the
  // hyphen that printer-1.example_x.com may hold.
  EXPECT_TRUE(is_identifier(u"lp_queue.1", kQueueCharacters));
  EXPECT_FALSE(is_identifier(u"lp-queue", kQueueCharacters));
}

// Blanks go first, then six characters: "AB 12 V1.00.00" becomes AB12V1.00.00 and loses ".00.00".
// A text of exactly six characters gives an empty key, not an error.
TEST(ChecksTest, ModelKeyFromRomVersion) {
  EXPECT_EQ(model_key(u"AB 12 V1.00.00"), u"AB12V1");
  EXPECT_EQ(model_key(u"V1.00.00"), u"V1");
  EXPECT_EQ(model_key(u"1.0.00"), u"");
}

// Pins the layout file(line):family exception:message:details, where details are name(value) pairs
// joined without a separator.
TEST(ChecksTest, ExceptionTexts) {
  const PortConfig::invalid_port_config error(u"AB12V1", "port_config.cpp", 42);
  EXPECT_STREQ(error.what(), "port_config.cpp(42):QelPortwright exception:invalid port config.:printer(AB12V1)");
  const duplicate_port duplicate(u"10.0.0.1", u"IP_10.0.0.1", "f.cpp", 7);
  EXPECT_STREQ(duplicate.what(),
               "f.cpp(7):QelPortwright exception:attempt to add duplicate port.:host(10.0.0.1)printer(IP_10.0.0.1)");
  const Orrin::exception orrin("GetFullPathName failed.:path(x)size(2)", "orrin.cpp", 3);
  EXPECT_STREQ(orrin.what(), "orrin.cpp(3):Orrin exception:GetFullPathName failed.:path(x)size(2)");
  // The class hierarchy the entry point relies on.
  EXPECT_NE(dynamic_cast<const std::domain_error*>(&error), nullptr);
  EXPECT_NE(dynamic_cast<const QelPortwright::exception*>(&duplicate), nullptr);
}

// The names alone come to 2050 characters before terminators, and the value to 3000, so a reader
// that stopped at a short buffer would lose text.
TEST(ChecksTest, ProfileReadersGrowUntilTheWholeTextFits) {
  const std::u16string file = platform::Utf8ToWide((platform_testing::CurrentRoot() / "long.ini").string());
  std::vector<std::u16string> expected;
  for (int i = 0; i < 120; ++i) {
    expected.push_back(u"Section number " + platform::Utf8ToWide(std::to_string(i)));
    ASSERT_TRUE(WritePrivateProfileStringW(expected.back().c_str(), u"k", u"v", file.c_str()));
  }
  const std::u16string value(3000, u'x');
  // Adds a key to an existing section, so the list of names must stay at 120, in the order
  // written.
  ASSERT_TRUE(WritePrivateProfileStringW(u"Section number 0", u"long", value.c_str(), file.c_str()));
  EXPECT_EQ(Orrin::section_names(file), expected);
  EXPECT_EQ(Orrin::profile_string(file, u"Section number 0", u"long", u""), value);
  EXPECT_EQ(Orrin::profile_string(file, u"Section number 0", u"missing", u"dflt"), u"dflt");
}

int g_closed = 0;
int CountClose(void* handle) {
  // Raises before the count goes up, so closing handle 1 never shows in g_closed.
  if (handle == reinterpret_cast<void*>(1)) throw std::runtime_error("close raised");
  ++g_closed;
  return 1;
}

TEST(ChecksTest, HolderClosesEachHandleOnce) {
  g_closed = 0;
  {
    Orrin::Memory::handle_holder holder;
    holder.set<void*>(reinterpret_cast<void*>(0x10), &CountClose);
    holder.set<void*>(reinterpret_cast<void*>(0x10), &CountClose);  // the same: nothing closed
    EXPECT_EQ(g_closed, 0);
    // Replacing a handle closes the one held before: 0x10 here, then 0x20 when handle 1 is set.
    holder.set<void*>(reinterpret_cast<void*>(0x20), &CountClose);
    EXPECT_EQ(g_closed, 1);
    holder.set<void*>(reinterpret_cast<void*>(1), &CountClose);  // a closer that raises is ignored
    EXPECT_EQ(g_closed, 2);
    holder.set<void*>(reinterpret_cast<void*>(~std::uintptr_t{0}), &CountClose);  // "no handle"
  }
  EXPECT_EQ(g_closed, 2);
}

}  // namespace
