/*
 * Checks with tables how a system version becomes an OS code with its name and acceptance, and how
 * a command line becomes a mode and its values. Both tests run pure functions on literal input,
 * apart from one look at the code of the current system. A failing row prints its version, code or
 * line.
 */
#include "os_code.h"

#include <gtest/gtest.h>

#include "command_line.h"

namespace {

using namespace qelpreg;

TEST(OsCodeTest, CodesAndNamesFromVersions) {
  // The expected codes are sums of bits: Server 2003 x64 is 0x200 for NT, 0x400 for a server,
  // 0x800 for x64 and 0x08 for its generation, together 0xE08. A domain controller counts as a
  // server. Versions 6.1 and 10.0 share 0x10 and therefore the Vista and Server 2008 names.
  const struct {
    platform::VersionInfo version;
    DWORD code;
    const char* name;  // nullptr: not accepted
  } cases[] = {
      {{VER_PLATFORM_WIN32_WINDOWS, 4, 0, 950, 0, u""}, 0x101, "95"},
      {{VER_PLATFORM_WIN32_WINDOWS, 4, 0, 1111, 0, u""}, 0x102, "95 OSR2"},
      {{VER_PLATFORM_WIN32_WINDOWS, 4, 10, 1998, 0, u""}, 0x104, "98"},
      {{VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A08AE, 0, u""}, 0x108, "98 SE"},  // build 2222
      {{VER_PLATFORM_WIN32_WINDOWS, 4, 90, 3000, 0, u""}, 0x110, "Me"},
      {{VER_PLATFORM_WIN32_NT, 3, 51, 1057, VER_NT_WORKSTATION, u""}, 0x201, nullptr},
      {{VER_PLATFORM_WIN32_NT, 4, 0, 1381, VER_NT_WORKSTATION, u""}, 0x202, "NT4.0"},
      {{VER_PLATFORM_WIN32_NT, 4, 0, 1381, VER_NT_SERVER, u""}, 0x602, "NT4.0 Server"},
      {{VER_PLATFORM_WIN32_NT, 5, 0, 2195, VER_NT_WORKSTATION, u""}, 0x204, "2000"},
      {{VER_PLATFORM_WIN32_NT, 5, 0, 2195, VER_NT_DOMAIN_CONTROLLER, u""}, 0x604, "Server 2000"},
      {{VER_PLATFORM_WIN32_NT, 5, 1, 2600, VER_NT_WORKSTATION, u""}, 0x208, "XP"},
      {{VER_PLATFORM_WIN32_NT, 5, 2, 3790, VER_NT_WORKSTATION, u""}, 0xA08, "XP x64 Edition"},
      {{VER_PLATFORM_WIN32_NT, 5, 2, 3790, VER_NT_SERVER, u""}, 0xE08, "Server 2003 x64"},
      {{VER_PLATFORM_WIN32_NT, 6, 1, 7601, VER_NT_WORKSTATION, u""}, 0xA10, "Vista x64"},
      {{VER_PLATFORM_WIN32_NT, 10, 0, 19045, VER_NT_SERVER, u""}, 0xE10, "Server 2008 x64"},
      {{VER_PLATFORM_WIN32s, 3, 1, 0, 0, u""}, 0, nullptr},
  };
  for (const auto& c : cases) {
    const DWORD code = OsCodeFromVersion(c.version);
    EXPECT_EQ(code, c.code) << c.version.major << "." << c.version.minor;
    // Having a code and being accepted are separate: NT 3.51 gets 0x201 and is still refused.
    EXPECT_EQ(IsEnableOsCode(code), c.name != nullptr) << code;
    if (c.name) {
      EXPECT_EQ(OsName(code), c.name) << code;
    }
  }
  // A refused code still has a name, which the table leaves out because a null name there marks
  // refusal.
  EXPECT_EQ(OsName(0x201), "NT3.5");
  EXPECT_TRUE(IsOldFamily(0x202) && IsOldFamily(0x602) && IsOldFamily(0x108) && !IsOldFamily(0x204));
  EXPECT_TRUE(IsNt6(0xA10) && IsNt6(0x610) && !IsNt6(0xA08));
  EXPECT_EQ(CurrentOsCode(), 0xA10u);  // the platform's default version
}

TEST(OsCodeTest, CommandLines) {
  // Modes combine as bits, so /u with /c expects both flags at once. The unknown /X and its value
  // leave the result unchanged.
  const struct {
    std::string line;
    DWORD mode;
    std::string inf, port, printer, driver;
  } cases[] = {
      {"/I \"C:\\a b\\x.inf\" /D Model /P \"Front Desk\" /O IP_1.2.3.4", PREG_MODE_INSTALL, "C:\\a b\\x.inf",
       "IP_1.2.3.4", "Front Desk", "Model"},
      {"/install x.inf", PREG_MODE_INSTALL, "x.inf", "", "", ""},
      {"/u x.inf /c", PREG_MODE_UNINSTALL | PREG_MODE_COPYINF, "x.inf", "", "", ""},
      {"/A x.inf /L /D M", PREG_MODE_UPDATE | PREG_MODE_COPYINFONLY, "x.inf", "", "", "M"},
      {"/I", 0, "", "", "", ""},       // a switch without its value
      {"/P /D", 0, "", "", "/D", ""},  // the value is taken even when it looks like a switch
      {"/I a.inf /I b.inf /X y", PREG_MODE_INSTALL, "b.inf", "", "", ""},  // a later value wins
      {"  \"/I\"   a.inf  ", PREG_MODE_INSTALL, "a.inf", "", "", ""},
      {"", 0, "", "", "", ""},
  };
  for (const auto& c : cases) {
    const QelpregCommandLine parsed = ParseQelpregCommandLine(c.line);
    // All five fields are compared in each row, so a value that lands in the wrong field fails
    // too.
    EXPECT_EQ(parsed.mode, c.mode) << c.line;
    EXPECT_EQ(parsed.infPath, c.inf) << c.line;
    EXPECT_EQ(parsed.portName, c.port) << c.line;
    EXPECT_EQ(parsed.printerName, c.printer) << c.line;
    EXPECT_EQ(parsed.driverName, c.driver) << c.line;
  }
}

}  // namespace
