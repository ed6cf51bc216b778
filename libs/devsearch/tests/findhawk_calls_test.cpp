// The bodies of the exports over one application object, without a GUI: agents are scripts
// that write results or fail the way the test needs.
#include "findhawk_calls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "findhawk_testing/findhawk_testing.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace fs = std::filesystem;
using namespace findhawk_testing;
using namespace findhawk_calls;

namespace {

// An agent that appends its arguments to a file and writes two devices.
std::string RecordingAgent() {
  const fs::path record = platform_testing::CurrentRoot() / "calls";
  // "$*" joins the arguments with spaces, so each start adds one line to the record file.
  // "${1#/F}" strips the /F from the first argument, which leaves the path of the settings file;
  // ">" then replaces that file with the two devices.
  return "echo \"$*\" >> '" + record.string() +
         "'\n"
         "f=\"${1#/F}\"\n"
         "printf '[Application]\\nSendPort=61000\\nReceivePort=61000\\nSendTimeout=4\\nReceiveTimeout=4\\n"
         "[Address0]\\nStatus=1\\nIPv4=10.0.0.1\\nMachineName=First\\nHTTP=80\\nHTTPS=443\\n"
         "[Address1]\\nStatus=1\\nIPv4=10.0.0.2\\nMachineName=Second\\nHTTP=8080\\nHTTPS=8443\\n' > \"$f\"\n";
}

// One line per start of the recording agent, oldest first; empty when it never ran.
std::string Calls() {
  std::ifstream file(platform_testing::CurrentRoot() / "calls");
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// Covers a null record and a null count in both forms, with and without a place for the error.
TEST(FindhawkCalls, RefusedPointersGiveError3) {
  CFindhawkDLLApp app(LibraryWithoutAgent());
  int error = -1;
  EXPECT_FALSE(GetSelectedW(app, nullptr, nullptr, FHA_SELECT_NO_DIALOG, nullptr, &error));
  EXPECT_EQ(error, FHA_ERROR_PROCESS);
  EXPECT_FALSE(GetSelectedA(app, nullptr, nullptr, FHA_SELECT_NO_DIALOG, nullptr, nullptr));
  EXPECT_EQ(GetDetectedW(app, nullptr, 0, nullptr, &error, std::nullopt), nullptr);
  EXPECT_EQ(error, FHA_ERROR_PROCESS);
  EXPECT_EQ(GetDetectedA(app, nullptr, 0, nullptr, nullptr, 5), nullptr);
  // Freeing null is allowed, so callers can pass on the result of a failed search unchecked.
  FreeAddresses(nullptr);
}

// A typed address has no device record behind it: only IPv4 and the default ports 80 and 443 are
// filled, and the names stay empty.
TEST(FindhawkCalls, StoredTypedAddressComesBackWithDefaultPorts) {
  CFindhawkDLLApp app(LibraryWithoutAgent());
  SetIniValue(u"Application", u"InputAddress", "192.168.0.50");
  tagFHAMFPADDRW record;
  // Filled with a nonzero pattern, so the empty fields below prove that the call cleared them.
  std::memset(&record, 0x5A, sizeof record);
  int error = -1;
  EXPECT_TRUE(GetSelectedW(app, nullptr, &record, FHA_SELECT_NO_DIALOG, nullptr, &error));
  EXPECT_EQ(error, FHA_ERROR_NONE);
  EXPECT_EQ(std::u16string(record.IPv4), u"192.168.0.50");
  EXPECT_EQ(record.IPv6[0], 0);
  EXPECT_EQ(record.MachineName[0], 0);
  EXPECT_EQ(record.HTTP, 80);
  EXPECT_EQ(record.HTTPS, 443);
}

// One application object serves every call of a process: a call under another platform root reads
// that root's file, not the one the first call found.
TEST(FindhawkCalls, TheFileFollowsThePlatformRoot) {
  CFindhawkDLLApp app(LibraryWithoutAgent());
  const fs::path first = platform_testing::CurrentRoot() / "first", second = platform_testing::CurrentRoot() / "second";
  tagFHAMFPADDRW record{};
  int error = -1;
  for (const auto& [root, address] : {std::pair{first, "192.168.0.51"}, std::pair{second, "192.168.0.52"}}) {
    ::setenv(platform::kRootVariable, root.c_str(), 1);
    // SetIniValue works out its path from the current root, so it writes to the file that the next
    // call is expected to read.
    SetIniValue(u"Application", u"InputAddress", address);
    EXPECT_TRUE(GetSelectedW(app, nullptr, &record, FHA_SELECT_NO_DIALOG, nullptr, &error)) << root;
    EXPECT_EQ(platform::WideToUtf8(record.IPv4), address) << root;
  }
  ::setenv(platform::kRootVariable, platform_testing::CurrentRoot().c_str(), 1);
}

// Having no choice is not an error: the result is false, but the code is FHA_ERROR_NONE.
TEST(FindhawkCalls, NothingStoredGivesFalseAndAZeroedRecord) {
  CFindhawkDLLApp app(LibraryWithoutAgent());
  tagFHAMFPADDRW record;
  std::memset(&record, 0x5A, sizeof record);
  int error = -1;
  EXPECT_FALSE(GetSelectedW(app, nullptr, &record, FHA_SELECT_NO_DIALOG, nullptr, &error));
  EXPECT_EQ(error, FHA_ERROR_NONE);
  EXPECT_EQ(record.IPv4[0], 0);
  EXPECT_EQ(record.HTTPS, 0);
}

// A stored address does not help here, because without FHA_SELECT_NO_DIALOG the dialog is asked
// for.
TEST(FindhawkCalls, WithoutAGuiTheDialogCountsAsCancelled) {
  CFindhawkDLLApp app(LibraryWithoutAgent());
  SetIniValue(u"Application", u"InputAddress", "192.168.0.50");
  tagFHAMFPADDRW record{};
  record.HTTP = 7;
  int error = -1;
  EXPECT_FALSE(GetSelectedW(app, nullptr, &record, 0, u"10.0.0.1", &error));
  EXPECT_EQ(error, FHA_ERROR_CANCELLED);
  // Unlike the case where nothing is stored, a cancelled call leaves the caller's record as it
  // was.
  EXPECT_EQ(record.HTTP, 7);
}

// The agent writes its devices into the settings file, and the call builds its array from there.
TEST(FindhawkCalls, SearchFillsTheArray) {
  CFindhawkDLLApp app(LibraryWithScriptAgent(RecordingAgent()));
  UINT count = 99;
  int error = -1;
  tagFHAMFPADDRW* devices = GetDetectedW(app, nullptr, 0, &count, &error, std::nullopt);
  ASSERT_NE(devices, nullptr);
  EXPECT_EQ(error, FHA_ERROR_NONE);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(std::u16string(devices[1].MachineName), u"Second");
  EXPECT_EQ(devices[1].HTTPS, 8443);
  FreeAddresses(devices);
  // The test stores no settings beforehand, so port 61000 and time-out 4 are the defaults. The
  // quotes of the command line are gone, as the agent gets it already split.
  EXPECT_EQ(Calls(), "/F" + IniPath().string() + " /P61000 /T4\n");
}

// The first call passes 5000 and the second passes none, yet both start the agent with /P5000.
TEST(FindhawkCalls, APortGivenOnceStaysForTheProcessButNotInTheFile) {
  CFindhawkDLLApp app(LibraryWithScriptAgent(RecordingAgent()));
  UINT count = 0;
  FreeAddresses(GetDetectedW(app, nullptr, 0, &count, nullptr, 5000));
  FreeAddresses(GetDetectedW(app, nullptr, 0, &count, nullptr, std::nullopt));
  const std::string file = "/F" + IniPath().string();
  EXPECT_EQ(Calls(), file + " /P5000 /T4\n" + file + " /P5000 /T4\n");
  // The agent itself wrote this 61000; neither call replaced it with 5000.
  EXPECT_EQ(IniValue(u"Application", u"SendPort"), "61000");
  // A port is kept as 16 bits.
  FreeAddresses(GetDetectedA(app, nullptr, 0, &count, nullptr, 65536 + 7));
  // 65536 + 7 = 65543 keeps only its low 16 bits, which are 7.
  EXPECT_TRUE(Calls().ends_with(" /P7 /T4\n"));
}

// The agent would fail with exit code 3 if it were started, so FHA_ERROR_NONE shows that it was
// not.
TEST(FindhawkCalls, NoSearchReturnsTheStoredResultsWithoutStartingTheAgent) {
  CFindhawkDLLApp app(LibraryWithScriptAgent("exit 3"));
  WriteIni("[Address0]\nStatus=1\nIPv4=10.0.0.1\n");
  UINT count = 0;
  int error = -1;
  tagFHAMFPADDRW* devices = GetDetectedW(app, nullptr, FHA_DETECT_NO_SEARCH, &count, &error, std::nullopt);
  ASSERT_NE(devices, nullptr);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(error, FHA_ERROR_NONE);
  FreeAddresses(devices);

  WriteIni("");
  count = 5;
  // Null together with FHA_ERROR_NONE means that there are no devices; only the error code tells
  // this from a failure.
  EXPECT_EQ(GetDetectedW(app, nullptr, FHA_DETECT_NO_SEARCH, &count, &error, std::nullopt), nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(error, FHA_ERROR_NONE);
}

// The exit code of the agent becomes the error of the call, whether or not it is one of the
// FHA_ERROR values. The script that kills itself gives 137, which is 128 plus signal number 9.
TEST(FindhawkCalls, AFailedSearchGivesItsErrorAndLeavesTheFile) {
  const struct {
    const char* agent;
    int error;
  } cases[] = {{"exit 2", FHA_ERROR_COMMUNICATION}, {"exit 1", FHA_ERROR_CANCELLED}, {"kill -KILL $$", 137}};
  for (const auto& c : cases) {
    CFindhawkDLLApp app(LibraryWithScriptAgent(c.agent));
    WriteIni("[Address0]\nStatus=1\nIPv4=10.0.0.1\n");
    UINT count = 9;
    int error = -1;
    EXPECT_EQ(GetDetectedW(app, nullptr, 0, &count, &error, std::nullopt), nullptr) << c.agent;
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(error, c.error) << c.agent;
    // Results of an earlier search survive a failed one.
    EXPECT_EQ(IniValue(u"Address0", u"IPv4"), "10.0.0.1");
  }
  CFindhawkDLLApp missing(LibraryWithoutAgent());
  UINT count = 0;
  int error = -1;
  EXPECT_EQ(GetDetectedW(missing, nullptr, 0, &count, &error, std::nullopt), nullptr);
  EXPECT_EQ(error, FHA_ERROR_PROCESS);
}

// The script fills the file with 20000 random bytes and appends a device section that has a status
// but no address.
TEST(FindhawkCalls, AnAgentThatWritesGarbageGivesNoDevicesAndNoCrash) {
  CFindhawkDLLApp app(LibraryWithScriptAgent(
      "f=\"${1#/F}\"\nhead -c 20000 /dev/urandom > \"$f\"\nprintf '\\n[Address0]\\nStatus=1\\n' >> \"$f\""));
  UINT count = 0;
  int error = -1;
  tagFHAMFPADDRW* devices = GetDetectedW(app, nullptr, 0, &count, &error, std::nullopt);
  EXPECT_EQ(error, FHA_ERROR_NONE);
  // The bytes differ from run to run, so only an upper bound can be checked; the array may also be
  // null, which FreeAddresses accepts.
  EXPECT_LE(count, 1u);
  FreeAddresses(devices);
}

TEST(FindhawkCalls, AnsiFormsConvertToTheProcessCodePage) {
  // The code page belongs to the whole process, so the last line of the test sets it back to UTF-8
  // for the tests that follow.
  ASSERT_TRUE(platform::SetAnsiCodePage(1252));
  CFindhawkDLLApp app(LibraryWithoutAgent());
  WriteIni("");
  SetIniValue(u"Address0", u"Status", "3");
  SetIniValue(u"Address0", u"IPv4", "10.0.0.1");
  // The name has 5 + 39 = 44 characters, more than the 40 that are read. Its e-acute takes two
  // bytes in UTF-8 here and one in the result.
  SetIniValue(u"Address0", u"MachineName", "Caf\xC3\xA9 " + std::string(39, 'x'));
  SetIniValue(u"Address0", u"HTTPS", "8443");
  UINT count = 0;
  tagFHAMFPADDRA* devices = GetDetectedA(app, nullptr, FHA_DETECT_NO_SEARCH, &count, nullptr, std::nullopt);
  ASSERT_NE(devices, nullptr);
  ASSERT_EQ(count, 1u);
  EXPECT_STREQ(devices[0].IPv4, "10.0.0.1");
  // 40 characters read, each one byte in code page 1252; the e-acute is 0xE9 there.
  EXPECT_EQ(std::string(devices[0].MachineName), "Caf\xE9 " + std::string(35, 'x'));
  EXPECT_EQ(devices[0].HTTPS, 8443);
  FreeAddresses(devices);

  tagFHAMFPADDRA record{};
  // With FHA_SELECT_NO_DIALOG the address passed in plays no part; the stored device is returned.
  EXPECT_TRUE(GetSelectedA(app, nullptr, &record, FHA_SELECT_NO_DIALOG, "ignored", nullptr));
  EXPECT_EQ(std::string(record.MachineName).substr(0, 4), "Caf\xE9");
  platform::SetAnsiCodePage(CP_UTF8);
}

}  // namespace
