/*
 * Runs the port tool end to end: writes a settings file, calls Run or starts the real program,
 * then compares the exit code and reads the resulting port back from the registry. The first two
 * tests call Run in this process with a chosen program folder; the last starts a copied program to
 * show that it finds that folder itself. Ports stay in the store between runs within a test, which
 * the duplicate cases depend on.
 */
#include "qeltcpip_run.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/launcher.h"
#include "platform/registry_key.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;

// DEFAULT supplies keys that a model's section leaves out, such as the queue for LPRMODEL. AB12V1
// has a port number of its own, filled in by WriteIni, so a test can tell its value from DEFAULT's
// 9100. NAMED and named differ only in case, to fix which one a lookup picks.
constexpr char kIni[] =
    "[DEFAULT]\r\nPROTOCOL=RAW\r\nPORTNUMBER=9100\r\nSNMP=No\r\nLPRQUEUE=lp\r\nDOUBLESPOOL=Yes\r\n"
    "COMMUNITYNAME=public\r\nSNMPDEVINDEX=3\r\n"
    "[AB12V1]\r\nPROTOCOL=RAW\r\nPORTNUMBER=%PORT%\r\nSNMP=No\r\n"
    "[LPRMODEL]\r\nPROTOCOL=LPR\r\nSNMP=Yes\r\nPORTNUMBER=515\r\n"
    "[Generic Printer]\r\nPROTOCOL=RAW\r\nSNMP=No\r\n"
    "[NAMED]\r\nNAME=Front Desk\r\nPROTOCOL=RAW\r\nSNMP=No\r\n"
    "[named]\r\nNAME=Back Office\r\nPROTOCOL=RAW\r\nSNMP=No\r\n";

struct PortRecord {
  std::u16string protocol, hostName, ipAddress, queue, community;
  DWORD portNumber = 0, doubleSpool = 0, snmpEnabled = 0, snmpIndex = 0;
};

// The port as the spooler's store keeps it.
std::optional<PortRecord> StoredPort(const std::u16string& name) {
  // A key that can't be opened means the port doesn't exist, and gives an empty optional.
  platform::RegistryKey key;
  if (key.Open(HKEY_LOCAL_MACHINE,
               u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\" + name) != 0)
    return std::nullopt;
  PortRecord port;
  DWORD protocol = 0;
  key.ReadDword(u"Protocol", protocol);
  // Only 1 reads as RAW; any other number is reported as LPR.
  port.protocol = protocol == 1 ? u"RAW" : u"LPR";
  key.ReadString(u"HostName", port.hostName);
  key.ReadString(u"IPAddress", port.ipAddress);
  key.ReadString(u"Queue", port.queue);
  key.ReadString(u"SNMP Community", port.community);
  key.ReadDword(u"PortNumber", port.portNumber);
  key.ReadDword(u"Double Spool", port.doubleSpool);
  key.ReadDword(u"SNMP Enabled", port.snmpEnabled);
  key.ReadDword(u"SNMP Index", port.snmpIndex);
  return port;
}

// folder_ plays the program's folder, where the settings file is looked for. A test may point it
// elsewhere before calling WriteIni, but must then create the new folder itself.
class QelTcpipRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = platform_testing::CurrentRoot() / "program";
    fs::create_directories(folder_);
  }
  void WriteIni(std::string text) {
    // Replaces the first marker only; text without one is written as it stands.
    const std::size_t at = text.find("%PORT%");
    if (at != std::string::npos) text.replace(at, 6, "9101");
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // run reads it.
    std::ofstream(folder_ / "portwright.ini", std::ios::binary) << text;
  }
  fs::path folder_;
};

TEST_F(QelTcpipRunTest, ExitCodesAndPorts) {
  WriteIni(kIni);
  // The rows run in order against one store: the second repeats the first and must find its port
  // already there. Model keys follow from cutting six characters, so LPRMODEL123456 selects
  // LPRMODEL, and "named 1.0.00" becomes named. Code 4 marks refused arguments, while 1host is an
  // acceptable host that fails later, with 5, when its port name is made.
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    std::u16string port;
  } cases[] = {
      {{"--name", "127.0.0.1", "--rom", "AB 12 V1.00.00"}, 0, u"IP_127.0.0.1"},
      {{"--name", "127.0.0.1", "--rom", "AB 12 V1.00.00"}, 2, u"IP_127.0.0.1"},
      {{"-n", "10.0.0.2", "--ip4", "10.0.0.9"}, 0, u"IP_10.0.0.2"},  // the name wins; Generic Printer
      {{"--ip4", "10.0.0.3", "-r", "LPRMODEL123456"}, 0, u"IP_10.0.0.3"},
      {{"--name", "printhost", "--rom", "named 1.0.00"}, 0, u"Front Desk"},  // NAMED sorts before named
      {{"--name", "10.0.0.4", "--rom", "DEFAULT123456"}, 0, u"IP_10.0.0.4"},
      {{}, 4, u""},
      {{"--name", "192.168.1.256"}, 4, u""},
      {{"--name", "01.2.3.4"}, 4, u""},
      {{"--name", "-host"}, 4, u""},
      {{"--name", std::string(49, 'h')}, 4, u""},
      {{"--port", "9100", "--name", "10.0.0.1"}, 4, u""},
      {{"--name"}, 4, u""},
      {{"10.0.0.1"}, 4, u""},
      {{"--name", "1host"}, 5, u""},  // a port name made from the host must begin with a letter
  };
  for (const auto& c : cases) {
    const std::string label = c.arguments.empty() ? "(none)" : c.arguments.back();
    EXPECT_EQ(QelPortwright::Run(c.arguments, folder_), c.exitCode) << label;
    // Rows with an empty port check the exit code only. The duplicate row still names its port,
    // since the refused second add must leave the first in place.
    if (!c.port.empty()) {
      EXPECT_TRUE(StoredPort(c.port)) << label;
    }
  }
  const auto raw = StoredPort(u"IP_127.0.0.1");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->protocol, u"RAW");
  // 9101 comes from the AB12V1 section, which shows that the model key was matched rather than
  // DEFAULT or Generic Printer used.
  EXPECT_EQ(raw->portNumber, 9101u);
  EXPECT_EQ(raw->ipAddress, u"127.0.0.1");
  EXPECT_EQ(raw->hostName, u"127.0.0.1");
  EXPECT_EQ(raw->snmpEnabled, 0u);

  const auto generic = StoredPort(u"IP_10.0.0.2");
  ASSERT_TRUE(generic);
  EXPECT_EQ(generic->portNumber, 9100u);  // DEFAULT's
  EXPECT_EQ(generic->hostName, u"10.0.0.2");

  // LPRMODEL sets only protocol, SNMP and port number; queue, double spooling, community and index
  // come from DEFAULT. Its PORTNUMBER of 515 is ignored, leaving 0.
  const auto lpr = StoredPort(u"IP_10.0.0.3");
  ASSERT_TRUE(lpr);
  EXPECT_EQ(lpr->protocol, u"LPR");
  EXPECT_EQ(lpr->portNumber, 0u);  // not read for LPR
  EXPECT_EQ(lpr->queue, u"lp");
  EXPECT_EQ(lpr->doubleSpool, 1u);
  EXPECT_EQ(lpr->snmpEnabled, 1u);
  EXPECT_EQ(lpr->community, u"public");
  EXPECT_EQ(lpr->snmpIndex, 3u);

  const auto named = StoredPort(u"Front Desk");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->hostName, u"printhost");
  EXPECT_EQ(named->ipAddress, u"");
}

TEST_F(QelTcpipRunTest, BadSettingsFilesAddNoPort) {
  // One bad section spoils the whole file: OTHER lacks SNMP, and the run fails with 5 although the
  // requested AB12V1 is complete. Values are case-sensitive, so "yes" and "raw" are refused. The
  // last row passes the tool's own checks and fails only when the port is added, hence 1 instead
  // of 5.
  const struct {
    std::string ini;
    int exitCode;
  } cases[] = {
      {"", 6},                                                                          // no file at all
      {"[AB12V1]\r\nPROTOCOL=RAW\r\nSNMP=No\r\n[OTHER]\r\nPROTOCOL=RAW\r\n", 5},        // OTHER lacks SNMP
      {"[DEFAULT]\r\nSNMP=No\r\n[Generic Printer]\r\nPROTOCOL=RAW\r\nSNMP=No\r\n", 5},  // DEFAULT lacks PROTOCOL
      {"[Generic Printer]\r\nPROTOCOL=RAW\r\nSNMP=yes\r\n", 5},
      {"[Generic Printer]\r\nPROTOCOL=raw\r\nSNMP=No\r\n", 5},
      {"[Generic Printer]\r\nPROTOCOL=LPR\r\nSNMP=No\r\nDOUBLESPOOL=Yes\r\n", 5},  // no queue
      {"[Generic Printer]\r\nNAME=1st\r\nPROTOCOL=RAW\r\nSNMP=No\r\n", 5},
      {"[OTHER]\r\nPROTOCOL=RAW\r\nSNMP=No\r\n", 5},            // neither the model's section nor Generic Printer
      {"[Generic Printer]\r\nPROTOCOL=RAW\r\nSNMP=No\r\n", 1},  // no port number: the monitor refuses the port
  };
  for (const auto& c : cases) {
    // Clears the previous row's file; without this the empty row's meaning, no file at all, would
    // depend on its place in the table.
    fs::remove(folder_ / "portwright.ini");
    if (!c.ini.empty()) WriteIni(c.ini);
    EXPECT_EQ(QelPortwright::Run({"--name", "10.1.1.1", "--rom", "AB 12 V1.00.00"}, folder_), c.exitCode) << c.ini;
    EXPECT_FALSE(StoredPort(u"IP_10.1.1.1")) << c.ini;
  }
}

TEST_F(QelTcpipRunTest, ProgramFindsItsSettingsBesideItselfFromAnyFolder) {
  // The program copied into a folder of its own, on a path of more than 130 characters; started
  // from another working folder, whose portwright.ini must not count.
  folder_ /= std::string(130, 'f');
  fs::create_directories(folder_);
  WriteIni(kIni);
  const fs::path program = folder_ / "QelTCPIP";
  fs::copy_file(platform_testing::BinaryFolder() / "QelTCPIP", program);
  // The library goes beside the program too, so the copy has what it needs in its new folder.
  fs::copy_file(platform_testing::BinaryFolder() / "platform.so", folder_ / "platform.so");
  const fs::path elsewhere = platform_testing::CurrentRoot() / "elsewhere";
  fs::create_directories(elsewhere);
  // This file is valid and names its port Wrong, so reading it by mistake would leave a visible
  // trace.
  std::ofstream(elsewhere / "portwright.ini") << "[Generic Printer]\r\nNAME=Wrong\r\nPROTOCOL=RAW\r\nSNMP=No\r\n";

  const auto run = [&](std::vector<std::string> arguments) {
    platform::StartOptions options;
    options.workingFolder = elsewhere;
    platform::Process process = platform::StartProgram(program, std::move(arguments), options);
    // A non-fatal check, because the fatal form can't be used in a lambda that returns a value.
    EXPECT_TRUE(process.Wait());
    // -100 is none of the tool's exit codes, so a process without one can't match an expected
    // result.
    return process.ExitCode().value_or(-100);
  };
  EXPECT_EQ(run({"--name", "127.0.0.1", "--rom", "AB 12 V1.00.00"}), 0);
  ASSERT_TRUE(StoredPort(u"IP_127.0.0.1"));
  EXPECT_EQ(StoredPort(u"IP_127.0.0.1")->portNumber, 9101u);
  // A second process finds the port that the first one added, so the store outlives the program.
  EXPECT_EQ(run({"--name", "127.0.0.1", "--rom", "AB 12 V1.00.00"}), 2);
  EXPECT_EQ(run({"--bad"}), 4);
  fs::remove(folder_ / "portwright.ini");
  // With its own file gone the program must report 6, not fall back to the valid file in the
  // working folder.
  EXPECT_EQ(run({"--name", "127.0.0.1"}), 6);
  EXPECT_FALSE(StoredPort(u"Wrong"));
}

}  // namespace
