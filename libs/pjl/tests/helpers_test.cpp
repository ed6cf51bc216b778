// The process, network, text, path and printer helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/launcher.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "tavpjlkit/tavpjlkit.h"

namespace {

namespace fs = std::filesystem;

// Runs the helper calls against fixed inputs and checks result, output buffer and limits together.
// Calls that reach outside the process are kept local: launches go to a scripted runner that
// records them, file tests mostly work below the current test root, and the program lookups read
// registry keys written just before. The ANSI code page is shared state that one test changes and
// puts back.
TEST(Helpers, IPv4TextChecks) {
  struct Case {
    const char* text;
    bool narrow, wide;
  };
  // The checks look at the form, not the range, so 999 passes both. They differ on a part with
  // four digits: the narrow check takes 1234 and the wide one refuses it.
  for (const Case& c : std::vector<Case>{{"192.168.0.1", true, true},
                                         {"999.1.1.1", true, true},
                                         {"1.2.3.4.5", false, false},
                                         {"1234.1.1.1", true, false},
                                         {"1.2.3.4 ", false, false},
                                         {"1.2..4", false, false},
                                         {"", false, false},
                                         {"a.b.c.d", false, false}}) {
    EXPECT_EQ(ChkIPv4(c.text) != FALSE, c.narrow) << c.text;
    EXPECT_EQ(ChkIPv4W(platform::Utf8ToWide(c.text).c_str()) != FALSE, c.wide) << c.text;
  }
}

TEST(Helpers, AddressLookups) {
  char narrow[16] = {};
  WCHAR wide[64];
  const BOOL found = GetIPAdddress(narrow);
  EXPECT_EQ(GetIPAdddressW(wide), found);
  if (found) {
    EXPECT_EQ(platform::WideToUtf8(wide), narrow);
  } else {
    // A failed lookup still writes the loopback address, so only the result tells whether an
    // address was found.
    EXPECT_STREQ(narrow, "127.0.0.1");
  }
  EXPECT_TRUE(GetPCIPAddressW(u"localhost", wide, 64));
  EXPECT_EQ(platform::WideToUtf8(wide), "127.0.0.1");
  EXPECT_FALSE(GetPCIPAddressW(u"localhost", wide, 4));  // does not fit: nothing written past 4
  EXPECT_FALSE(IPtoPCNameW(u"not an address", wide, 64));
}

TEST(Helpers, MakeFolderCreatesFromTheTopDown) {
  // None of the three levels has been made by this test, so the call must create the parents
  // before c.
  const fs::path deep = platform_testing::CurrentRoot() / "a" / "b" / "c";
  EXPECT_TRUE(MakeFolder(platform::Utf8ToWide(deep.string()).c_str()));
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(MakeFolder(platform::Utf8ToWide(deep.string()).c_str()));  // exists
}

TEST(Helpers, DelimitersAndLeftParts) {
  WCHAR wide[MAX_PATH] = u"C:\\Temp\\";
  SetLastDelimiterW(wide);
  EXPECT_EQ(std::u16string(wide), u"C:\\Temp\\");
  WCHAR other[MAX_PATH] = u"C:\\Temp";
  SetLastDelimiterW(other);
  EXPECT_EQ(std::u16string(other), u"C:\\Temp\\");
  char narrow[MAX_PATH] = "folder";
  SetLastDelimiterA(narrow);
  EXPECT_STREQ(narrow, "folder\\");
  char full[MAX_PATH];
  std::memset(full, 'x', sizeof full);
  // The text fills the array up to its terminator; a delimiter would push that terminator past the
  // end.
  full[MAX_PATH - 1] = 0;
  SetLastDelimiterA(full);  // no room: unchanged
  EXPECT_EQ(std::strlen(full), static_cast<std::size_t>(MAX_PATH - 1));

  char out[8];
  EXPECT_STREQ(strLeft("abcdef", out, 3), "abc");
  // Asking for more characters than there are copies the whole text and stops at its end.
  EXPECT_STREQ(strLeft("ab", out, 5), "ab");
}

TEST(Helpers, TextConversionsStayInsideTheirBuffers) {
  WCHAR wide[8];
  // The counts include the terminator: four UTF-16 units give 5, and the same text as six UTF-8
  // bytes gives 7 below.
  EXPECT_EQ(UTF8toUTF16("gr\xc3\xbc\xc3\x9f", wide, 8), 5);
  EXPECT_EQ(std::u16string(wide), u"gr\u00fc\u00df");
  char utf8[8];
  EXPECT_EQ(UTF16toUTF8(u"gr\u00fc\u00df", utf8, 8), 7);
  EXPECT_STREQ(utf8, "gr\xc3\xbc\xc3\x9f");
  EXPECT_EQ(UTF16toUTF8(u"gr\u00fc\u00df", utf8, 4), 0);  // too small
  char ansi[8];
  EXPECT_EQ(UTF16toSJIS(u"", ansi, 8), 0);
  EXPECT_EQ(ansi[0], 0);
  // The SJIS conversions follow the ANSI code page, so it is set to 932 first. The one character
  // takes two bytes there and three in UTF-8, which with the terminator gives 3 and 4.
  platform::SetAnsiCodePage(932);
  char sjis[8];
  EXPECT_EQ(UTF16toSJIS(u"\u65e5", sjis, 8), 3);
  EXPECT_STREQ(sjis, "\x93\xfa");
  EXPECT_EQ(SJIStoUTF16("\x93\xfa", wide, 8), 2);
  EXPECT_EQ(wide[0], u'\u65e5');
  EXPECT_EQ(SJIStoUTF8("\x93\xfa", utf8, 8), 4);
  EXPECT_STREQ(utf8, "\xe6\x97\xa5");
  // Puts the code page back for later tests. The checks above are EXPECTs, which do not leave the
  // test, so a failed one cannot skip this line.
  platform::SetAnsiCodePage(CP_UTF8);
}

TEST(Helpers, MemoryBlocks) {
  void* block = kMemAlloc(32);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(static_cast<BYTE*>(block)[31], 0);
  kMemFree(&block);
  EXPECT_EQ(block, nullptr);
  // The first call set the pointer to null through its address, so a second one finds nothing to
  // free.
  kMemFree(&block);
  kMemFree(nullptr);
}

TEST(Helpers, LaunchesGoThroughThePlatformLauncher) {
  platform::ScriptedRunner runner(0);
  // Declared after the runner, so it is destroyed first and never refers to a runner that is gone.
  platform::ScopedRunner scope(runner);
  HANDLE process = reinterpret_cast<HANDLE>(1);
  // The quotes group words and are dropped. No shell reads the line, so "&" and what follows
  // arrive as ordinary arguments.
  EXPECT_TRUE(LaunchProcess_0(u"\"C:\\Program Files\\QX71xFax.exe\" /p \"Fax Queue\" & rm -rf x", &process));
  EXPECT_TRUE(LaunchProcess(u"viewer.exe file.txt", TRUE));
  // The second text is passed on as one argument, blank included, where LaunchProcess splits its
  // command line.
  LunchProcessActive(u"C:\\Apps\\browser.exe", u"http://device/login?a=1 b");
  EXPECT_FALSE(LaunchProcess_0(u"", &process));
  EXPECT_EQ(process, nullptr);
  const auto requests = runner.Requests();
  // The empty command line fails before it reaches the runner, so only three launches are
  // recorded.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].program, "C:\\Program Files\\QX71xFax.exe");
  EXPECT_EQ(requests[0].arguments, (std::vector<std::string>{"/p", "Fax Queue", "&", "rm", "-rf", "x"}));
  EXPECT_EQ(requests[1].arguments, std::vector<std::string>{"file.txt"});
  EXPECT_EQ(requests[2].arguments, std::vector<std::string>{"http://device/login?a=1 b"});
  EXPECT_FALSE(SetForegroundWindow2(nullptr));
}

// Writes the unnamed default value of a class key. The size is in bytes and counts the terminator:
// "Web.Page" takes (8 + 1) * 2 = 18. A failed ASSERT here leaves only this helper, and the calling
// test goes on.
void SetDefault(const std::u16string& key, const std::u16string& value) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr), 0);
  RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
  RegCloseKey(handle);
}

TEST(Helpers, DefaultBrowserAndFileProgram) {
  WCHAR path[MAX_PATH];
  EXPECT_FALSE(GetDefBrowser(path));
  EXPECT_EQ(path[0], 0);
  SetDefault(u"HTTP\\shell", u"");
  SetDefault(u"HTTP\\shell\\open\\command", u"\"C:\\Program Files\\Web\\Browser.exe\" -osint -url \"%1\"");
  EXPECT_TRUE(GetDefBrowser(path));
  // The quotes and the arguments are gone and the path is in capitals; GetExecutable below keeps
  // the case as registered.
  EXPECT_EQ(std::u16string(path), u"C:\\PROGRAM FILES\\WEB\\BROWSER.EXE");

  SetDefault(u".pdf", u"Reader.Document");
  SetDefault(u"Reader.Document\\shell\\open\\command", u"\"C:\\Reader\\Reader.exe\" \"%1\"");
  // The lookup takes two steps, from the extension to a class name and from there to its open
  // command. The extension may come without its dot.
  EXPECT_TRUE(GetExecutable(u"pdf", path));
  EXPECT_EQ(std::u16string(path), u"C:\\Reader\\Reader.exe");
  SetDefault(u".html", u"Web.Page");
  SetDefault(u"Web.Page\\shell\\open\\command", u"\"/opt/web browser/Run\" \"%1\"");
  EXPECT_TRUE(GetExecutable(u".html", path));
  EXPECT_EQ(std::u16string(path), u"/opt/web browser/Run");
  // Without quotes the path ends at the first blank, so "%1" is cut off.
  SetDefault(u"Web.Page\\shell\\open\\command", u"/usr/bin/Browse %1");
  EXPECT_TRUE(GetExecutable(u".html", path));
  EXPECT_EQ(std::u16string(path), u"/usr/bin/Browse");
  EXPECT_FALSE(GetExecutable(u".", path));
  EXPECT_FALSE(GetExecutable(u".none", path));
}

TEST(Helpers, FilesAndModules) {
  // The stream on the next line lives in its own block, so the file is closed and written out
  // before its length is asked for.
  const fs::path file = platform_testing::CurrentRoot() / "data.bin";
  { std::ofstream(file) << "12345"; }
  EXPECT_EQ(GetFileDataLength(platform::Utf8ToWide(file.string()).c_str()), 5u);
  EXPECT_EQ(GetFileDataLength(u"/no/such/file"), 0u);

  HMODULE codec = LoadLibraryMyF(u"tavcodec.dll");
  ASSERT_NE(codec, nullptr);
  EXPECT_NE(GetProcAddress(codec, "QelCodecFree"), nullptr);
  FreeLibrary(codec);
  // A name with a folder part gives null, although the bare name has just loaded.
  EXPECT_EQ(LoadLibraryMyF(u"../tavcodec.dll"), nullptr);
  EXPECT_EQ(LoadLibraryMyF(u"missing.dll"), nullptr);

  WCHAR folder[MAX_PATH], name[256], extension[256];
  // Zero is the success result here, unlike the BOOL helpers. The name comes back without an
  // extension and has to match the test program's own.
  EXPECT_EQ(GetCurrentFolderAndModuleName(folder, name, extension), 0);
  EXPECT_EQ(std::u16string(name), u"tavpjlkit_tests");
  char documents[MAX_PATH];
  EXPECT_TRUE(GetMyDocumentFolder(documents));
  EXPECT_TRUE(fs::is_directory(documents));
}

TEST(Helpers, Md5KeyedEncryptionRoundTrips) {
  BYTE once[32], twice[33] = {};
  ASSERT_TRUE(GetMD5("key", "secret text", once));
  EXPECT_NE(std::memcmp(once, "secret text", 11), 0);
  std::string encrypted(reinterpret_cast<char*>(once), 11);
  // The same key applied again restores the text. The encrypted bytes may hold a zero, which would
  // end the C string early, so the round trip is compared only when there is none.
  ASSERT_TRUE(GetMD5("key", encrypted.c_str(), twice) || encrypted.find('\0') != std::string::npos);
  if (encrypted.find('\0') == std::string::npos) {
    EXPECT_EQ(std::string(reinterpret_cast<char*>(twice), 11), "secret text");
  }
  // 33 characters are one more than the 32-byte output holds, so the call refuses them.
  EXPECT_FALSE(GetMD5("key", std::string(33, 'a').c_str(), once));
}

TEST(Helpers, AccessRightsAreNotKeptHere) {
  EXPECT_FALSE(ModSec(u"/no/such/object", u"Everyone", 0x10000000, 0));
  // The folder exists this time, so the refusal does not come from a missing path.
  EXPECT_FALSE(
      ModSec(platform::Utf8ToWide(platform_testing::CurrentRoot().string()).c_str(), u"Everyone", 0x10000000, 0));
  EXPECT_FALSE(ModSec(u"x", u"y", 0, 7));
}

}  // namespace
