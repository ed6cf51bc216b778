// The run-time library bindings against the suite's libraries beside the program, the ELF export
// reader that picks the codec library, and the system code.
#include "pagemill/libraries.h"

#include <gtest/gtest.h>

#include "elf_exports.h"
#include "pagemill/os_version.h"
#include "platform/module.h"

namespace {

// ProgramFolder() must hold the suite's libraries, or the binds below fail. Bind() returns 0 on
// success, and only after that are a wrapper's function pointers, path and handle worth checking.
TEST(LibrariesTest, BindTheSuitesLibraries) {
  // Held for the whole run: tavxwire.so and tavfhawk.so leave a small block behind when they are
  // unloaded, which is theirs, not the bindings'.
  for (const char* name : {"tavxwire.dll", "tavfhawk.dll"}) platform::LoadLibraryFrom(pagemill::ProgramFolder(), name);
  pagemill::CHttpXMLLibrary xwire;
  ASSERT_EQ(xwire.Bind(), 0);
  EXPECT_EQ(xwire.Path(), "tavxwire.so");
  // The table is walked as an array of pointers, so a function added to it is checked without
  // being named here. This works only while the table holds nothing but pointers, since any other
  // member would be read as a slot.
  const auto* slots = reinterpret_cast<void* const*>(&xwire.table);
  for (std::size_t i = 0; i < sizeof xwire.table / sizeof(void*); ++i) EXPECT_NE(slots[i], nullptr) << "slot " << i;
  xwire.Free();
  // Free() must also null the table, or a later call through it could jump into a library that is
  // no longer loaded. The first slot stands for the rest.
  EXPECT_EQ(reinterpret_cast<void* const*>(&xwire.table)[0], nullptr);

  pagemill::CSearchAgentLibrary search;
  ASSERT_EQ(search.Bind(), 0);
  EXPECT_NE(search.FHAGetDetectedMFPAddrW, nullptr);
  EXPECT_NE(search.FHAFreeMFPAddrW, nullptr);
  EXPECT_NE(search.FHAGetDetectedMFPAddrSpecifyPortW, nullptr);

  pagemill::CPDFCodecLibrary pdf;
  pagemill::CTiffCodecLibrary tiff;
  EXPECT_EQ(pdf.Bind(), 0);
  EXPECT_EQ(tiff.Bind(), 0);
  EXPECT_NE(pdf.PDF_Encode, nullptr);
  EXPECT_NE(tiff.MultiTiffEncode, nullptr);

  // The encoders' names hold "codec.dll" too; only the library with the codec's exports loads.
  pagemill::CCommonCodecLibrary codec;
  // ASSERT rather than EXPECT, because the symbol lookup below needs a handle from a bind that
  // worked.
  ASSERT_EQ(codec.Bind(), 0);
  EXPECT_EQ(codec.Path(), "tavcodec.so");
  EXPECT_NE(platform::GetProcAddress(codec.Handle(), "QelXMLDecode"), nullptr);

  std::vector<std::string> list;
  // An empty suffix would match any file name, so it is refused with an error. The next call shows
  // that case is ignored and .DLL is taken for .so: "PDFCODEC.DLL" finds tavpdfcodec.so.
  EXPECT_EQ(pagemill::FindLibraryBySuffix("", list), E_INVALIDARG);
  EXPECT_EQ(pagemill::FindFirstLibraryBySuffix("PDFCODEC.DLL"), "tavpdfcodec.so");
}

// The two encoders are compared as whole sets, so one more exported symbol in either library fails
// the test. The codec library may export more than the three names looked for. A missing file and
// bytes that are not ELF both give an empty set, so callers cannot tell them from a library
// without exports.
TEST(LibrariesTest, ElfExportsComeFromTheFileAlone) {
  const std::string folder = pagemill::ProgramFolder().string();
  EXPECT_EQ(pagemill::ElfExportsOfFile(folder + "/tavpdfcodec.so"), (std::set<std::string>{"PDF_Encode"}));
  EXPECT_EQ(pagemill::ElfExportsOfFile(folder + "/tavtiffcodec.so"), (std::set<std::string>{"MultiTiffEncode"}));
  const std::set<std::string> codec = pagemill::ElfExportsOfFile(folder + "/tavcodec.so");
  for (const char* name : {"QelXMLEncode", "QelXMLDecode", "QelCodecFree"}) EXPECT_TRUE(codec.contains(name)) << name;
  EXPECT_TRUE(pagemill::ElfExportsOfFile(folder + "/missing.so").empty());
  EXPECT_TRUE(pagemill::ElfExports("not an ELF file").empty());
}

TEST(LibrariesTest, SystemCodes) {
  struct Case {
    DWORD platform, major, minor, build;
    BYTE productType;
    bool wow64;
    WORD architecture;
    DWORD code, bitness;
  };
  // In these rows the NT codes are sums: 0x200 for NT, 0x400 more for a server or domain
  // controller, 0x800 more under WOW64, and a low byte for the version. So 5.2 server under WOW64
  // is 0x200 + 0x400 + 0x800 + 0x08 = 0xE08. On the 4.0 rows of the 9x family the build decides:
  // 950 gives 0x101, 1111 gives 0x102. Bitness is 1 without WOW64 whatever the architecture; with
  // it, architecture 9 gives 2, 6 gives 3 and 5 gives 0.
  const Case cases[] = {
      {VER_PLATFORM_WIN32_NT, 3, 51, 1057, VER_NT_WORKSTATION, false, 0, 0x201, 1},
      {VER_PLATFORM_WIN32_NT, 4, 0, 1381, VER_NT_SERVER, false, 0, 0x602, 1},
      {VER_PLATFORM_WIN32_NT, 5, 0, 2195, VER_NT_WORKSTATION, false, 0, 0x204, 1},
      {VER_PLATFORM_WIN32_NT, 5, 1, 2600, VER_NT_WORKSTATION, false, 0, 0x208, 1},
      {VER_PLATFORM_WIN32_NT, 5, 2, 3790, VER_NT_WORKSTATION, true, 9, 0xA08, 2},
      {VER_PLATFORM_WIN32_NT, 5, 2, 3790, VER_NT_SERVER, true, 6, 0xE08, 3},
      {VER_PLATFORM_WIN32_NT, 6, 1, 7601, VER_NT_WORKSTATION, false, 9, 0x210, 1},
      {VER_PLATFORM_WIN32_NT, 6, 1, 7601, VER_NT_WORKSTATION, true, 9, 0xA10, 2},
      {VER_PLATFORM_WIN32_NT, 6, 2, 9200, VER_NT_DOMAIN_CONTROLLER, true, 9, 0xE10, 2},  // 3600
      {VER_PLATFORM_WIN32_NT, 6, 2, 9200, VER_NT_SERVER, false, 9, 0x610, 1},            // 1552
      {VER_PLATFORM_WIN32_NT, 10, 0, 19045, VER_NT_WORKSTATION, true, 5, 0xA10, 0},      // ARM host
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 950, 0, false, 0, 0x101, 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 1111, 0, false, 0, 0x102, 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 1998, 0, false, 0, 0x104, 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222, 0, false, 0, 0x108, 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 90, 3000, 0, false, 0, 0x110, 1},
      {VER_PLATFORM_WIN32s, 3, 1, 0, 0, false, 0, 0, 1},
  };
  for (const Case& c : cases) {
    // Fields that the cases do not set, the structure's size among them, stay zero.
    OSVERSIONINFOEXW v{};
    v.dwPlatformId = c.platform;
    v.dwMajorVersion = c.major;
    v.dwMinorVersion = c.minor;
    v.dwBuildNumber = c.build;
    v.wProductType = c.productType;
    pagemill::OsVersionInfo info;
    pagemill::OsVersionCodeOf(v, c.wow64, c.architecture, info);
    EXPECT_EQ(info.code, c.code) << c.platform << " " << c.major << "." << c.minor;
    EXPECT_EQ(info.bitness, c.bitness) << c.platform << " " << c.major << "." << c.minor;
  }
  // This system: every build is a 64-bit program, so a 64-bit Windows is the WOW64 host of the code.
  const struct {
    platform::VersionInfo version;
    DWORD code, bitness;
  } systems[] = {
      {{VER_PLATFORM_WIN32_WINDOWS, 4, 0, 950, 0, u""}, 0x101, 1},
      {{VER_PLATFORM_WIN32_NT, 4, 0, 1381, VER_NT_WORKSTATION, u""}, 0x202, 1},
      {{VER_PLATFORM_WIN32_NT, 5, 1, 2600, VER_NT_WORKSTATION, u""}, 0x208, 1},
      {{VER_PLATFORM_WIN32_NT, 5, 2, 3790, VER_NT_WORKSTATION, u""}, 0xA08, 2},
      {{VER_PLATFORM_WIN32_NT, 6, 0, 6002, VER_NT_SERVER, u""}, 0xE10, 2},
      {platform::VersionInfo{}, 0xA10, 2},  // the platform's default: 6.1 workstation
  };
  // SetVersionInfo() replaces the version that GetOsVersionCode() reads, and nothing here puts the
  // old one back. The default row therefore belongs last, so that a full run ends with the default
  // in force.
  for (const auto& system : systems) {
    ASSERT_TRUE(platform::SetVersionInfo(system.version));
    pagemill::OsVersionInfo here;
    pagemill::GetOsVersionCode(here);
    EXPECT_EQ(here.code, system.code) << system.version.major << "." << system.version.minor;
    EXPECT_EQ(here.bitness, system.bitness) << system.version.major << "." << system.version.minor;
  }
}

}  // namespace
