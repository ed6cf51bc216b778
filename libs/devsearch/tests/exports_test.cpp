// The library as its callers meet it: loaded by file name, its exports bound by the names of
// their ordinals, the real search agent beside it finding simulated devices on loopback.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "devicesim_testing/discovered_devices.h"
#include "findhawk_testing/findhawk_testing.h"
#include "loaded_library.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace fs = std::filesystem;
using namespace findhawk_testing;

namespace {

// Gives the tests below a way to point the search at their simulated devices.
class ExportsTest : public ::testing::Test {
 protected:
  // Writes only the address list; a test that needs the devices' port stores it itself or passes
  // it in the call.
  void ProbeOnly(const devicesim::testing::DiscoveredDevices& devices) {
    SetIniValue(u"Application", u"ProbeAddresses", devices.AddressList());
  }
};

// Checks both directions: each entry of the ordinal table can be bound, and an internal C++
// function cannot be found from outside.
TEST_F(ExportsTest, EveryOrdinalHasItsExportAndNothingElseLeaves) {
  LoadedFindhawk library(platform_testing::BinaryFolder());
  for (const FindhawkOrdinal& entry : kFindhawkOrdinals)
    EXPECT_NO_THROW(library.Export<void()>(entry.ordinal)) << entry.name;
  // RTLD_NOLOAD gives a handle only when the library is already loaded, so this looks at the copy
  // loaded above. The handle adds a reference, which dlclose gives back.
  void* handle = dlopen((platform_testing::BinaryFolder() / "tavfhawk.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(dlsym(handle, "FindhawkText"), nullptr);
  // The same function under its mangled C++ name, FindhawkText(unsigned int); the plain name alone
  // would not prove that it is hidden.
  EXPECT_EQ(dlsym(handle, "_Z12FindhawkTextj"), nullptr);
  dlclose(handle);
}

// Runs one real search and checks the W records field by field, then fetches the same devices in
// the A form.
TEST_F(ExportsTest, TheRealAgentFindsTwoSimulatedDevices) {
  devicesim::testing::DiscoveredDevices devices({{"Sales MFP", "3.20", "SALES"}, {"Print Room", "3.21", "PRINTROOM"}});
  ProbeOnly(devices);
  SetIniValue(u"Application", u"SendPort", std::to_string(devices.SearchPort()));
  LoadedFindhawk library(platform_testing::BinaryFolder());
  UINT count = 0;
  int error = -1;
  tagFHAMFPADDRW* found = library.DetectedW()(nullptr, 0, &count, &error);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(error, FHA_ERROR_NONE);
  // An assertion rather than an expectation, because found[1] is read below.
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(std::u16string(found[0].IPv4), u"127.0.0.2");
  EXPECT_EQ(std::u16string(found[0].MachineName), u"Sales MFP");
  EXPECT_EQ(std::u16string(found[0].NetBIOSName), u"SALES");
  EXPECT_EQ(std::u16string(found[0].RomVersion), u"3.20");
  EXPECT_EQ(found[0].HTTP, devices.Sim(0).HttpPort());
  EXPECT_EQ(found[0].HTTPS, devices.Sim(0).HttpsPort());
  EXPECT_EQ(std::u16string(found[1].IPv4), u"127.0.0.3");
  library.FreeW()(found);

  // With FHA_DETECT_NO_SEARCH the devices come from the results that the search above stored.
  tagFHAMFPADDRA* ansi = library.DetectedA()(nullptr, FHA_DETECT_NO_SEARCH, &count, &error);
  ASSERT_NE(ansi, nullptr);
  ASSERT_EQ(count, 2u);
  EXPECT_STREQ(ansi[1].MachineName, "Print Room");
  EXPECT_EQ(ansi[1].HTTP, devices.Sim(1).HttpPort());
  // Each form of the array goes back through the free function of the same form.
  library.FreeA()(ansi);
}

// SendPort is left out of the settings here, so the devices can be reached only through the port
// passed to the call.
TEST_F(ExportsTest, APortGivenOnceIsSearchedAgainButNotStored) {
  devicesim::testing::DiscoveredDevices devices({{"A", "1.0", ""}, {"B", "1.0", ""}});
  ProbeOnly(devices);
  LoadedFindhawk library(platform_testing::BinaryFolder());
  UINT count = 0;
  int error = -1;
  library.FreeW()(library.SpecifyPortW()(nullptr, 0, &count, &error, devices.SearchPort()));
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(error, FHA_ERROR_NONE);
  // The devices answer only on their port: finding them again shows the port was kept.
  library.FreeA()(library.DetectedA()(nullptr, 0, &count, &error));
  EXPECT_EQ(count, 2u);
  // Two searches with one answered probe each make 2.
  EXPECT_EQ(devices.Responder(0).ProbesAnswered(), 2u);
  // The setting still reads 61000, although both searches used the port of the simulated devices.
  EXPECT_EQ(IniValue(u"Application", u"SendPort"), "61000");
}

// One stored record is read through both forms, and then a call that needs the dialog is made.
TEST_F(ExportsTest, TheStoredChoiceComesBackWithoutADialog) {
  LoadedFindhawk library(platform_testing::BinaryFolder());
  // Written after the library is loaded: the file is read when a call needs it, not at load time.
  WriteIni("[Address0]\nStatus=3\nIPv4=10.1.2.3\nMachineName=Stored\nHTTP=8080\nHTTPS=8443\n");
  tagFHAMFPADDRW wide{};
  int error = -1;
  EXPECT_TRUE(library.SelectedW()(nullptr, &wide, FHA_SELECT_NO_DIALOG, nullptr, &error));
  EXPECT_EQ(std::u16string(wide.MachineName), u"Stored");
  EXPECT_EQ(wide.HTTPS, 8443);
  tagFHAMFPADDRA ansi{};
  EXPECT_TRUE(library.SelectedA()(nullptr, &ansi, FHA_SELECT_NO_DIALOG, nullptr, &error));
  EXPECT_STREQ(ansi.IPv4, "10.1.2.3");
  EXPECT_EQ(ansi.HTTP, 8080);
  // Without a QApplication the dialog cannot be shown: as cancelled.
  EXPECT_FALSE(library.SelectedW()(nullptr, &wide, 0, u"10.1.2.3", &error));
  EXPECT_EQ(error, FHA_ERROR_CANCELLED);
}

// The copy made here brings no agent along, so the search cannot start.
TEST_F(ExportsTest, WithoutTheAgentBesideItTheSearchGivesError3) {
  const fs::path lonely = platform_testing::CurrentRoot() / "lonely";
  CopyFindhawkInto(lonely);
  LoadedFindhawk library(lonely);
  // A count other than 0 going in shows that the failed call resets it.
  UINT count = 7;
  int error = -1;
  EXPECT_EQ(library.DetectedW()(nullptr, 0, &count, &error), nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(error, FHA_ERROR_PROCESS);
}

// Loading the library empties a log that has grown too long. The file prepared here has 0xA00001 =
// 10485761 bytes, one more than 10 * 1024 * 1024.
TEST_F(ExportsTest, TheLogLinesOfRefusedCalls) {
  const fs::path folder = platform_testing::CurrentRoot() / "logged";
  CopyFindhawkInto(folder);
  { std::ofstream(folder / "tavfhawk.log") << std::string(0xA00001, 'x'); }
  {
    LoadedFindhawk library(folder);
    EXPECT_EQ(fs::file_size(folder / "tavfhawk.log"), 0u);
    int error = 0;
    // The null record is what gets refused; the error pointer is valid and receives the code.
    EXPECT_FALSE(library.SelectedW()(nullptr, nullptr, 0, nullptr, &error));
    EXPECT_EQ(error, FHA_ERROR_PROCESS);
  }
  // Read after the inner block has ended, when the library object is gone.
  std::ifstream file(folder / "tavfhawk.log", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The number in brackets is a source line, so the pattern accepts any digits there. One refused
  // call leaves two lines.
  EXPECT_THAT(log, ::testing::MatchesRegex("FindhawkDLL\\([0-9]+\\) : Process Error\r\n"
                                           "FindhawkDLL\\([0-9]+\\) : CProcessException Error\\(0\\)\r\n"));

  // Without a log file nothing is written.
  const fs::path quiet = platform_testing::CurrentRoot() / "quiet";
  CopyFindhawkInto(quiet);
  {
    LoadedFindhawk library(quiet);
    // The error pointer may be null as well; the call is then refused without reporting a code.
    library.SelectedW()(nullptr, nullptr, 0, nullptr, nullptr);
  }
  EXPECT_FALSE(fs::exists(quiet / "tavfhawk.log"));
}

}  // namespace
