// Findhawk.ini: the settings rules, the detected devices and the last choice.
#include "mfp_profile.h"

#include <gtest/gtest.h>

#include "findhawk_app.h"
#include "findhawk_exceptions.h"
#include "findhawk_testing/findhawk_testing.h"
#include "platform/text.h"
#include "tavfhawk/findhawk_file.h"

using namespace findhawk_testing;

namespace {

class MfpProfileTest : public ::testing::Test {
 protected:
  // Only the folder is made here; a test writes its own file or lets the library create it.
  void SetUp() override { std::filesystem::create_directories(IniPath().parent_path()); }
  CMfpProfile profile{IniPath()};
};

TEST_F(MfpProfileTest, FirstUseWritesTheDefaultSettings) {
  CFindhawkDLLApp app(LibraryWithoutAgent());
  app.Initialize();
  EXPECT_EQ(app.Profile().FilePath(), IniPath());
  EXPECT_EQ(ReadIni(), "[Application]\r\nSendPort=61000\r\nReceivePort=61000\r\nSendTimeout=4\r\nReceiveTimeout=4\r\n");
  EXPECT_EQ(app.Settings().SendPort, 61000);
  EXPECT_EQ(app.DefaultSendPort(), 61000);
}

TEST_F(MfpProfileTest, SettingsAreNormalisedAndWrittenBackOnlyWhenReplaced) {
  // A send time-out of -3 and receive time-outs of 0 and 61 become 4, while 60 and 1 are kept. A
  // port is cut to 16 bits first and replaced by 61000 if nothing usable is left: 65536 leaves 0,
  // but 70000 - 65536 = 4464 stands.
  const struct {
    const char* file;
    WORD send, receive;
    int sendTimeout, receiveTimeout;
    // True only when a value was replaced by its default. Cutting a port to 16 bits does not
    // count, so 70000 stays in the file although the setting reads 4464.
    bool writtenBack;
  } cases[] = {
      {"SendPort=5000\nReceivePort=5001\nSendTimeout=60\nReceiveTimeout=1\n", 5000, 5001, 60, 1, false},
      {"SendPort=5000\nReceivePort=5001\nSendTimeout=60\nReceiveTimeout=61\n", 5000, 5001, 60, 4, true},
      {"SendPort=5000\nReceivePort=5001\nSendTimeout=60\nReceiveTimeout=0\n", 5000, 5001, 60, 4, true},
      {"SendPort=5000\nReceivePort=5001\nSendTimeout=-3\nReceiveTimeout=9\n", 5000, 5001, 4, 9, true},
      {"SendPort=65536\nReceivePort=5001\nSendTimeout=5\nReceiveTimeout=9\n", 61000, 5001, 5, 9, true},
      // A port is kept as 16 bits: 70000 is 4464, not a replacement.
      {"SendPort=70000\nReceivePort=5001\nSendTimeout=5\nReceiveTimeout=9\n", 4464, 5001, 5, 9, false},
      {"SendPort=junk\nReceivePort=5001\nSendTimeout=5\nReceiveTimeout=9\n", 61000, 5001, 5, 9, true},
  };
  for (const auto& c : cases) {
    // The comment line and the foreign section surround the settings to show that writing back
    // leaves both in place.
    const std::string content = std::string("; kept\n[Application]\n") + c.file + "[Other]\nx=1\n";
    WriteIni(content);
    const FindhawkSettings settings = profile.LoadSettings();
    EXPECT_EQ(settings.SendPort, c.send) << c.file;
    EXPECT_EQ(settings.ReceivePort, c.receive) << c.file;
    EXPECT_EQ(settings.SendTimeout, c.sendTimeout) << c.file;
    EXPECT_EQ(settings.ReceiveTimeout, c.receiveTimeout) << c.file;
    if (c.writtenBack) {
      EXPECT_EQ(IniValue(u"Application", u"ReceiveTimeout"), std::to_string(c.receiveTimeout)) << c.file;
      EXPECT_EQ(IniValue(u"Application", u"SendPort"), std::to_string(c.send)) << c.file;
      EXPECT_EQ(IniValue(u"Other", u"x"), "1");
      EXPECT_TRUE(ReadIni().starts_with("; kept\n"));
    } else {
      // The whole text is compared, so even a rewrite with equal values but other line ends would
      // fail.
      EXPECT_EQ(ReadIni(), content) << c.file;
    }
  }
}

TEST_F(MfpProfileTest, DetectedDevicesEndAtTheFirstEntryWithoutTheDeviceBit) {
  // Reading starts at Address0 and goes up by one, and bit 1 of Status says that the entry is a
  // device. In the second case Address1 has 0, so Address2 is not reached; in the third, Status=2
  // lacks the bit and nothing is read; in the fourth, there is no Address0 to start from.
  const struct {
    const char* file;
    std::size_t count;
  } cases[] = {
      {"[Address0]\nStatus=1\nIPv4=10.0.0.1\n[Address1]\nStatus=1\nIPv4=10.0.0.2\n", 2},
      {"[Address0]\nStatus=1\n[Address1]\nStatus=0\n[Address2]\nStatus=1\n", 1},
      {"[Address0]\nStatus=2\n[Address1]\nStatus=1\n", 0},
      {"[Address1]\nStatus=1\n", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    WriteIni(c.file);
    EXPECT_EQ(profile.ReadResults().size(), c.count) << c.file;
  }
}

TEST_F(MfpProfileTest, EntryTextsAreCutToTheirFieldsAndPortsTo16Bits) {
  // Each text is longer than its field where a cut is expected: 18 characters into 15 for IPv4, 60
  // into 40 for the name, 30 into 16 for the ROM version. HTTP=65616 keeps its low 16 bits, 65616
  // - 65536 = 80.
  WriteIni("[Address0]\nStatus=3\nIPv4=192.168.100.200XYZ\nIPv6=fe80::1\nMachineName=" + std::string(60, 'm') +
           "\nNetBIOSName=NB\nRomVersion=" + std::string(30, 'r') + "\nHTTP=65616\nHTTPS=443\n");
  const std::vector<CMfpAddr> devices = profile.ReadResults();
  ASSERT_EQ(devices.size(), 1u);
  const CMfpAddr& d = devices[0];
  EXPECT_EQ(CMfpAddr::Text(d.IPv4), u"192.168.100.200");
  EXPECT_EQ(CMfpAddr::Text(d.IPv6), u"fe80::1");
  EXPECT_EQ(CMfpAddr::Text(d.MachineName), std::u16string(40, u'm'));
  EXPECT_EQ(CMfpAddr::Text(d.RomVersion), std::u16string(16, u'r'));
  EXPECT_EQ(d.HTTP, 80);
  EXPECT_EQ(d.HTTPS, 443);
}

TEST_F(MfpProfileTest, TheLastChoiceIsTheMarkedDeviceElseTheTypedAddress) {
  // Address0 is detected but not marked, so the typed address is the choice. Its 22 characters are
  // cut to the 15 of an IPv4 field, the ports are 80 and 443, and the name stays empty.
  WriteIni("[Application]\nInputAddress=printer-host-name-long\n[Address0]\nStatus=1\nIPv4=10.0.0.1\n");
  std::optional<CMfpAddr> chosen = profile.GetSelected();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(CMfpAddr::Text(chosen->IPv4), u"printer-host-na");
  EXPECT_EQ(chosen->HTTP, 80);
  EXPECT_EQ(chosen->HTTPS, 443);
  EXPECT_EQ(chosen->MachineName[0], 0);

  // Status=3 is the device bit 1 plus the choice bit 2, and a marked device wins over a typed
  // address that is also present.
  WriteIni(
      "[Application]\nInputAddress=typed\n[Address0]\nStatus=1\nIPv4=10.0.0.1\n[Address1]\nStatus=3\n"
      "IPv4=10.0.0.2\nMachineName=Chosen\nHTTP=8080\n");
  chosen = profile.GetSelected();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(CMfpAddr::Text(chosen->MachineName), u"Chosen");
  EXPECT_EQ(chosen->HTTP, 8080);

  // With neither a mark nor a typed address there is no choice, even though a device was detected.
  WriteIni("[Address0]\nStatus=1\nIPv4=10.0.0.1\n");
  EXPECT_FALSE(profile.GetSelected());
}

TEST_F(MfpProfileTest, ChoosingADetectedDeviceMarksItAndForgetsTheTypedAddress) {
  // Two entries share the chosen address, and only the first of them may get the mark. The earlier
  // mark on Address0 must go, 3 back to 1, so that one device at most is the last choice.
  WriteIni(
      "[Application]\nInputAddress=10.9.9.9\n[Address0]\nStatus=3\nIPv4=10.0.0.1\n"
      "[Address1]\nStatus=1\nIPv4=192.168.0.5\n[Address2]\nStatus=1\nIPv4=192.168.0.5\n");
  profile.SetSelected(u"192.168.0.5");
  EXPECT_EQ(IniValue(u"Address0", u"Status"), "1");
  EXPECT_EQ(IniValue(u"Address1", u"Status"), "3");
  EXPECT_EQ(IniValue(u"Address2", u"Status"), "1");
  EXPECT_EQ(IniValue(u"Application", u"InputAddress"), "");
  // A missing key also reads as an empty value, so the file's text is searched to show that the
  // key itself was removed.
  EXPECT_EQ(ReadIni().find("InputAddress"), std::string::npos);
}

TEST_F(MfpProfileTest, ChoosingATypedAddressKeepsItAndClearsTheFormerChoice) {
  WriteIni("[Address0]\nStatus=3\nIPv4=10.0.0.1\n[Address1]\nStatus=1\nIPv4=10.0.0.2\n");
  // No entry has this address, so it is stored as typed, and the old mark is cleared because it
  // would otherwise win in GetSelected.
  profile.SetSelected(u"MyPrinter");
  EXPECT_EQ(IniValue(u"Address0", u"Status"), "1");
  EXPECT_EQ(IniValue(u"Application", u"InputAddress"), "MyPrinter");
  // Case does not matter when matching a device.
  WriteIni("[Address0]\nStatus=1\nIPv4=Printer.LAN\n");
  profile.SetSelected(u"printer.lan");
  EXPECT_EQ(IniValue(u"Address0", u"Status"), "3");
  // An empty address is no choice and is refused with an exception.
  EXPECT_THROW(profile.SetSelected(u""), ProcessException);
}

TEST_F(MfpProfileTest, ADamagedFileReadsAsFarAsItIsTextAndIsNeverOverwritten) {
  // The length 3 is given because the text starts with a NUL, where a plain C string would end.
  // The [Application] section lies behind that NUL, while Address0 lies before it and can still be
  // read.
  const std::string damaged = "[Address0]\nStatus=1\nIPv4=10.0.0.1\n" + std::string("\0\x01\x02", 3) +
                              "[Application]\n" + std::string(1000, '\xff');
  WriteIni(damaged);
  EXPECT_EQ(profile.ReadResults().size(), 1u);
  EXPECT_THROW(profile.LoadSettings(), FileException);
  EXPECT_THROW(profile.SetSelected(u"10.0.0.1"), FileException);
  // Compared after both refused calls: neither may leave even a partial change.
  EXPECT_EQ(ReadIni(), damaged);
}

TEST_F(MfpProfileTest, AFileOfEndlessEntriesIsReadOnlyUpToTheLimit) {
  std::string many;
  // Every entry has the device bit and the numbers have no gap, so only the limit can end the
  // reading, ten entries early.
  for (unsigned n = 0; n < findhawk::kMaxDevices + 10; ++n) many += "[Address" + std::to_string(n) + "]\nStatus=1\n";
  WriteIni(many);
  EXPECT_EQ(profile.ReadResults().size(), findhawk::kMaxDevices);
}

}  // namespace
