/*
 * Maps Windows version numbers to one bit-mask code and that code to a log name. 0x100 marks the
 * 9x line and 0x200 NT; 0x400 is added for servers, and 0x800 makes CParseInf look for NTamd64
 * sections. CurrentOsCode feeds the live version through OsCodeFromVersion, and IsEnableOsCode
 * accepts a code by its having a name.
 */
#include "os_code.h"

namespace qelpreg {

DWORD OsCodeFromVersion(const platform::VersionInfo& v) {
  if (v.platformId == VER_PLATFORM_WIN32_WINDOWS) {
    // On 9x the high word repeats the major and minor version: 0x040A08AE becomes 0x08AE, 2222,
    // which gives 0x108.
    const DWORD build = v.build & 0xFFFF;
    if (build <= 950) return 0x101;
    if (build <= 1212) return 0x102;
    if (build <= 1998) return 0x104;
    if (build < 2223) return 0x108;
    return 0x110;
  }
  if (v.platformId != VER_PLATFORM_WIN32_NT) return 0;
  const bool server = v.productType != VER_NT_WORKSTATION;
  if (v.major < 4) return 0x201;
  if (v.major == 4) return server ? 0x602 : 0x202;
  if (v.major == 5 && v.minor == 0) return server ? 0x604 : 0x204;
  if (v.major == 5 && v.minor == 1) return 0x208;
  if (v.major == 5 && v.minor == 2) return server ? 0xE08 : 0xA08;
  // Catches whatever no test above matched, so a 10.0 workstation also gets 0xA10.
  return server ? 0xE10 : 0xA10;
}

DWORD CurrentOsCode() {
  OSVERSIONINFOEXW info{};
  // GetVersionExW fails unless the structure's size is set first.
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return 0;
  return OsCodeFromVersion(
      {info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber, info.wProductType, u""});
}

std::optional<std::string> OsName(DWORD code) {
  switch (code) {
    case 0x101:
      return "95";
    case 0x102:
      return "95 OSR2";
    case 0x104:
      return "98";
    case 0x108:
      return "98 SE";
    case 0x110:
      return "Me";
    case 0x201:
      return "NT3.5";
    case 0x202:
      return "NT4.0";
    case 0x204:
      return "2000";
    case 0x208:
      return "XP";
    case 0x210:
      return "Vista";
    case 0x602:
      return "NT4.0 Server";
    case 0x604:
      return "Server 2000";
    case 0x608:
      return "Server 2003";
    case 0x610:
      return "Server 2008";
    case 0xA08:
      return "XP x64 Edition";
    case 0xA10:
      return "Vista x64";
    case 0xE08:
      return "Server 2003 x64";
    case 0xE10:
      return "Server 2008 x64";
  }
  return std::nullopt;
}

// Code 0 is refused because it has no name; 0x201 has one but is excluded here.
bool IsEnableOsCode(DWORD code) { return code != 0x201 && OsName(code).has_value(); }

}  // namespace qelpreg
