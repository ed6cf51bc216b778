// Media lookups and system copies over media trees made by the test.
#include "rollout/file_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media_fixture.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;
using rollout_testing::MediaTest;

// Narrow text can be compared directly with fs::path::string() and is readable in a failure
// message.
std::string Utf8(const std::u16string& text) { return platform::WideToUtf8(text); }

// A missing file reads as an empty string, so a comparison with the expected content fails without
// a separate check that the file exists.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FileManagerTest : public MediaTest {
 protected:
  // Builds a new manager from the media as loaded at that moment. A test that calls LoadMedia
  // again needs a new manager afterwards, because the old one was made for the earlier device,
  // language and system.
  CInstallerFileManager Manager() { return CInstallerFileManager(*device_, *language_, *os_, config_); }
};

// Each candidate, most general first, is found once it exists, and beats every more general one.
TEST_F(FileManagerTest, UtilityFileTriesTheTwentyFiveCandidatesInOrder) {
  // The most specific folder stands first. The first thirteen entries lie under EN and the other
  // twelve under Common, so even the plain EN folder beats the deepest folder under Common.
  const char* candidates[] = {
      "EN/DevF/VI/X64F",
      "EN/DevF/VI",
      "EN/DevF/Common",
      "EN/DevF",
      "EN/Common/VI/X64F",
      "EN/Common/VI",
      "EN/Common/Common",
      "EN/Common",
      "EN/VI/X64F",
      "EN/VI",
      "EN/Common/X64F",
      "EN/X64F",
      "EN",
      "Common/DevF/VI/X64F",
      "Common/DevF/VI",
      "Common/DevF/Common",
      "Common/DevF",
      "Common/Common/VI/X64F",
      "Common/Common/VI",
      "Common/Common/Common",
      "Common/Common",
      "Common/VI/X64F",
      "Common/VI",
      "Common/X64F",
      "Common",
  };
  CInstallerFileManager manager = Manager();
  EXPECT_EQ(manager.FindUtilityFile(u"tavfhawk.dll"), u"");
  // A library named in other case is found; a longer name that holds it is not.
  Put("Utility/Common/TAVXWIRE.SO");
  // EN is searched before Common, so a match on part of the name would return this file instead of
  // the right one.
  Put("Utility/EN/oldtavxwire.so");
  EXPECT_EQ(Utf8(manager.FindUtilityFile(u"tavxwire.dll")), (media_ / "Utility/Common/TAVXWIRE.SO").string());
  // The files stay in place from step to step. When candidate i is added, all the more general
  // ones already exist, so finding the new file proves that it comes before each of them.
  for (int i = 24; i >= 0; --i) {
    Put(std::string("Utility/") + candidates[i] + "/tavfhawk.so");
    EXPECT_EQ(Utf8(manager.FindUtilityFile(u"tavfhawk.dll")),
              (media_ / "Utility" / candidates[i] / "tavfhawk.so").string())
        << "candidate " << i + 1;
  }
}

// The OS and processor folders resolved through the version service's played Windows.
TEST_F(FileManagerTest, OSAndCPUFoldersFollowTheTableRows) {
  // The third and fourth cases hold the same two lines in opposite order and both expect B, so the
  // order of the lookup table decides and not the order in the file.
  const struct {
    const char* name;
    platform::VersionInfo version;
    const char16_t* osLines;
    const char16_t* os;
    const char16_t* cpu;
  } cases[] = {
      {"XP x64 looked up as XP, key in lower case", rollout_testing::kWindowsXP64, u"winxp=XPF\nAMD64=A64\n", u"XPF",
       u"A64"},
      {"7 takes only the Vista aliases", rollout_testing::kWindows7, u"XP=XPF\nWINVISTA=VF\n", u"VF", u""},
      {"2000: the later row wins", rollout_testing::kWindows2000, u"2000=A\nWIN2K=B\n", u"B", u""},
      {"2000: row order, not line order", rollout_testing::kWindows2000, u"WIN2K=B\n2000=A\nI386=i\n", u"B", u"i"},
      {"no line of the played Windows", rollout_testing::kWindowsXP, u"Other=O\n", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The played version must be set before the media is loaded and the manager is made, as both
    // folder names depend on it.
    ASSERT_TRUE(platform::SetVersionInfo(c.version));
    LoadMedia(
        u"[Language]\nEN=1033\n[Device]\nModel=SM,DevF\n[SM]\nModules=MM\nFunctions=F\n[F]\nSSL=1\n[MM]\n1=a\n"
        u"[OS]\n" +
        std::u16string(c.osLines));
    CInstallerFileManager manager = Manager();
    EXPECT_EQ(manager.GetOSFolderName(), c.os);
    EXPECT_EQ(manager.GetCPUFolderName(), c.cpu);
  }
  // Without a line of the played Windows every candidate loses its OS and processor steps.
  Put("Utility/EN/DevF/tool.so");
  // With both names empty, the first candidate is EN/DevF, a slash, nothing, a slash, nothing and
  // a slash. It therefore names the EN/DevF folder itself, and the three slashes stay in the
  // returned path.
  EXPECT_EQ(Utf8(Manager().FindUtilityFile(u"tool.dll")), (media_ / "Utility/EN/DevF///tool.so").string());
}

TEST_F(FileManagerTest, ResolveOSFolderRowWithoutAliasTakesAnyKey) {
  EXPECT_EQ(ResolveOSFolder(OSFolderTable.data(), OSFolderTable.size(), 0, *os_), u"VI");
  // The null table comes with a count of 42, so the pointer has to be tested before any row is
  // read. The line below does the opposite, a real table with a count of 0.
  EXPECT_EQ(ResolveOSFolder(nullptr, 42, 0x210, *os_), u"");
  EXPECT_EQ(ResolveOSFolder(OSFolderTable.data(), 0, 0x210, *os_), u"");
  // The null alias is what makes this row accept any key, so code that walks the table must check
  // for null before it compares names.
  EXPECT_EQ(OSFolderTable[41].alias, nullptr);
}

TEST_F(FileManagerTest, ManualLanguageFolderUsesThePairedCode) {
  // The mapping is not symmetric: PT gives PTB, but PTG gives PT, and CHT gives ZH while ZH gives
  // CHS. Applying it twice therefore does not lead back to the start. Case is ignored, and an
  // unknown code gives an empty string.
  const struct {
    const char16_t* code;
    const char16_t* paired;
  } pairs[] = {{u"ENU", u"EN"}, {u"PT", u"PTB"}, {u"ZH", u"CHS"}, {u"ptg", u"PT"}, {u"CHT", u"ZH"}, {u"XX", u""}};
  for (const auto& pair : pairs) EXPECT_EQ(MapLanguageFolderCode(pair.code), pair.paired) << Utf8(pair.code);

  LoadMedia(
      u"[Language]\nENU=1033\n[Device]\nModel=SM,DevF\n[SM]\nModules=MM\nFunctions=F\n[F]\nSSL=1\n[MM]\n1=a\n"
      u"[OS]\nVista=VI\n");
  CInstallerFileManager manager = Manager();
  // No manual folder exists yet, so the answer is a default path made from the language's own
  // code, and a caller must not take it as proof that the folder is there.
  EXPECT_EQ(Utf8(manager.GetManualFolder()), (media_ / "Manual/ENU/").string());
  Folder("Manuals/EN/DevF");
  EXPECT_EQ(Utf8(manager.GetManualFolder()), (media_ / "Manual/ENU/").string());  // the root stays fixed
  // Build chooses the manual root again. Only now is Manuals noticed, and below it the paired code
  // EN is used because there is no ENU folder.
  EXPECT_EQ(manager.Build(), 0);
  EXPECT_EQ(Utf8(manager.GetManualFolder()), (media_ / "Manuals/EN/DevF/").string());
  Folder("Manuals/ENU");
  // Once a folder with the language's own code exists, it is preferred to the paired one, although
  // Manuals/EN is still there.
  EXPECT_EQ(manager.GetManualLanguageFolder(Media("Manuals")), u"ENU");
}

TEST_F(FileManagerTest, MediaFilesOfTheLanguageAndModel) {
  CInstallerFileManager manager = Manager();
  // Kind 2 has no file extension, and so it has no license file either.
  EXPECT_EQ(CInstallerFileManager::GetLicenseFileExtension(2), u"");
  EXPECT_EQ(manager.GetLicenseFile(2), u"");
  Put("License/EN/license.txt");
  EXPECT_EQ(manager.GetLicenseFile(1), Media("License/EN/license.txt"));
  Put("License/EN/DevF/license.txt");
  EXPECT_EQ(manager.GetLicenseFile(1), Media("License/EN/DevF/license.txt"));
  // Both license.txt files exist by now, but they belong to kind 1, so kind 0 still finds nothing.
  EXPECT_EQ(manager.GetLicenseFile(0), u"");

  Put("Readme/EN/README.TXT");
  // The model's folder exists but is empty, and the search goes on to the language folder. Package
  // lookups behave differently: there the first existing folder settles the answer.
  Folder("Readme/EN/DevF");
  EXPECT_EQ(manager.GetReadmeFile(), Media("Readme/EN/README.TXT"));

  EXPECT_EQ(manager.GetResourceLibraryPath(), u"");
  Put("Resource/EN/resource.so");
  EXPECT_EQ(manager.GetResourceLibraryPath(), Media("Resource/EN/resource.so"));
  Put("Resource/Common/opening.avi");
  EXPECT_EQ(manager.GetOpeningMovie(), Media("Resource/Common/opening.avi"));
  Folder("Resource/Common/Opening");
  EXPECT_EQ(manager.GetOpeningFolder(), Media("Resource/Common/Opening/"));

  // The reader setup is an executable file; a text file named like a program is not one.
  Put("Manual/Common/Viewer/PDF/notes.exe.txt");
  EXPECT_EQ(manager.GetPdfViewerSetup(), u"");
  const fs::path setup = Put("Manual/Common/Viewer/PDF/ReaderSetup");
  fs::permissions(setup, fs::perms::owner_exec, fs::perm_options::add);
  EXPECT_EQ(manager.GetPdfViewerSetup(), Media("Manual/Common/Viewer/PDF/ReaderSetup"));
}

TEST_F(FileManagerTest, PackageAndOptionFolders) {
  // This folder is left empty on purpose while the one under Common holds the package, so the test
  // can tell choosing a folder from finding a file.
  Folder("Drivers/EN/DevF/PCL");
  Put("Drivers/Common/DevF/PCL/drv.msi");
  CInstallerFileManager manager = Manager();
  EXPECT_EQ(manager.GetPackageRootName(), u"Drivers");
  EXPECT_EQ(manager.FindPackageFolder(u"PCL"), Media("Drivers/EN/DevF/PCL"));
  EXPECT_EQ(manager.FindPackageFolder(u""), Media("Drivers/EN/DevF"));
  // The first folder that exists answers, even without the file.
  EXPECT_EQ(manager.FindPackage(u"drv.msi", u"PCL"), u"");
  EXPECT_EQ(manager.FindPackage(u"drv.msi", u"Other"), u"");
  Put("Drivers/EN/DevF/PCL/drv.msi");
  // The same manager finds the file as soon as it is put there, so the empty answer before was not
  // remembered.
  EXPECT_EQ(manager.FindPackage(u"drv.msi", u"PCL"), Media("Drivers/EN/DevF/PCL/drv.msi"));

  // Each folder is added to those before it and must beat them all. A processor folder beats a
  // system folder, both together beat either one alone, and a plain folder under the language
  // beats the deepest one under Common.
  const struct {
    const char* made;
    const char* folder;
  } refinements[] = {
      {"Option/Common/Opt", "Option/Common/Opt/"},
      {"Option/Common/Opt/VI", "Option/Common/Opt/VI/"},
      {"Option/Common/Opt/X64F", "Option/Common/Opt/X64F/"},
      {"Option/Common/Opt/VI/X64F", "Option/Common/Opt/VI/X64F/"},
      {"Option/EN/Opt", "Option/EN/Opt/"},
  };
  EXPECT_EQ(manager.GetOptionFolder(u"Opt"), u"");
  EXPECT_EQ(manager.GetOptionFolder(u""), u"");
  for (const auto& step : refinements) {
    Folder(step.made);
    EXPECT_EQ(manager.GetOptionFolder(u"Opt"), Media(step.folder)) << step.made;
  }
}

TEST_F(FileManagerTest, InfFilesByClassAndSubfolder) {
  const std::string printer = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n";
  const std::string scanner = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Image\r\n";
  Put("Package/EN/DevF/Drv/direct.inf", printer);  // directly in the package folder: not collected
  Put("Package/EN/DevF/Drv/5e/scan.inf", scanner);
  Put("Package/EN/DevF/Drv/6/x64/print.inf", printer);
  // The link leads back to the folder where the search starts. Following it would visit the same
  // files again and again, so the exact list of two files below also shows that it is not entered.
  fs::create_directory_symlink(media_ / "Package/EN/DevF/Drv", media_ / "Package/EN/DevF/Drv/6/loop");

  std::vector<std::u16string> collected;
  EXPECT_TRUE(CollectInfFiles(Media("Package/EN/DevF/Drv"), collected));
  // The order in which a directory lists its entries is not specified, so the paths are sorted
  // before they are compared.
  std::sort(collected.begin(), collected.end());
  EXPECT_EQ(collected, (std::vector<std::u16string>{Media("Package/EN/DevF/Drv/5e/scan.inf"),
                                                    Media("Package/EN/DevF/Drv/6/x64/print.inf")}));

  CInstallerFileManager manager = Manager();
  // The class comes from inside the file and the subfolder narrows the search. A printer is found
  // from the top or under 6, but not under 5e, which holds only the scanner. An empty class
  // matches nothing, rather than everything.
  const struct {
    const char16_t* infClass;
    const char16_t* subfolder;
    std::u16string found;
  } cases[] = {
      {u"Printer", u"", Media("Package/EN/DevF/Drv/6/x64/print.inf")},
      {u"Printer", u"6", Media("Package/EN/DevF/Drv/6/x64/print.inf")},
      {u"Printer", u"5e", u""},
      {u"Image", u"5e", Media("Package/EN/DevF/Drv/5e/scan.inf")},
      {u"", u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(manager.FindInfFile(u"Drv", c.infClass, c.subfolder), c.found) << Utf8(c.infClass) << Utf8(c.subfolder);
  }
  EXPECT_EQ(manager.FindInfFile(u"", u"Printer"), u"");
}

TEST_F(FileManagerTest, RecursiveSearchByPlatformNameEntersNoLinkedFolder) {
  Put("Install/bin/sub/WATCHPOST");
  fs::create_directory_symlink(media_ / "Install", media_ / "Install/bin/up");
  // The wanted name loses its .exe and is compared without regard to case, but the result carries
  // the name as it is on disk.
  EXPECT_EQ(FindFileRecursive(Media("Install"), u"Watchpost.exe"), Media("Install/bin/sub/WATCHPOST"));
  // A name that does not exist forces the search through the whole tree, so it would not end
  // properly if the link back to Install were followed.
  EXPECT_EQ(FindFileRecursive(Media("Install/"), u"missing.exe"), u"");
}

class CopyTest : public FileManagerTest {
 protected:
  fs::path System(const std::string& name) { return platform::KnownFolder(platform::Folder::System) / name; }
};

TEST_F(CopyTest, CopyFileIfNewerComparesLastWriteTimes) {
  using namespace std::chrono_literals;
  const fs::path source = Put("src.so", "new");
  // The source's own write time is the reference point, not the clock. A positive targetAge makes
  // the target older than the source, and a negative one makes it newer.
  const auto now = fs::last_write_time(source);
  const struct {
    const char* name;
    bool targetExists;
    fs::file_time_type::duration targetAge;
    bool readOnly;
    bool result;
    const char* content;
  } cases[] = {
      {"equal time: kept", true, 0s, false, true, "old"},
      {"older target: replaced", true, 10s, false, true, "new"},
      {"newer target: kept", true, -10s, false, true, "old"},
      {"read-only target: refused", true, 10s, true, false, "old"},
      {"read-only target of equal time: still refused", true, 0s, true, false, "old"},
      {"missing target: copied", false, 0s, false, true, "new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = media_ / "dst.so";
    // Removing the target first gives each case a fresh file, so neither content nor permissions
    // carry over from the case before.
    fs::remove(target);
    if (c.targetExists) {
      Put("dst.so", "old");
      fs::last_write_time(target, now - c.targetAge);
      // The last read-only case has equal times, where nothing would be copied anyway. It still
      // expects false, so the permission counts even when no copy is due.
      if (c.readOnly) fs::permissions(target, fs::perms::owner_write, fs::perm_options::remove);
    }
    EXPECT_EQ(CopyFileIfNewer(Media("src.so"), Media("dst.so"), false), c.result);
    EXPECT_EQ(Bytes(target), c.content);
    // The copy takes over the source's write time. A second run then finds equal times and leaves
    // the target alone.
    if (std::string(c.content) == "new") EXPECT_EQ(fs::last_write_time(target), now);
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
  }
  EXPECT_FALSE(CopyFileIfNewer(Media("none.so"), Media("dst.so"), true));
  EXPECT_FALSE(CopyFileIfNewer(u"", Media("dst.so"), false));
  EXPECT_FALSE(CopyFileIfNewer(Media("src.so"), u"", false));
}

TEST_F(CopyTest, SearchProgramMissingStillCopiesTheLibrariesWithTheCodecSettings) {
  Put("Utility/Common/tavxwire.so", "xwire");
  Put("Utility/EN/tavcodec.so", "codec");
  Put("Utility/EN/tavcodec.ini", "[Scramble]\r\n");
  CInstallerFileManager manager = Manager();
  // The result is false because the search program is not on the media, but the libraries are
  // copied all the same, so false does not mean that nothing was changed.
  EXPECT_FALSE(manager.CopySearchProgram());
  EXPECT_EQ(Bytes(System("tavxwire.so")), "xwire");
  EXPECT_EQ(Bytes(System("tavcodec.so")), "codec");
  EXPECT_EQ(Bytes(System("tavcodec.ini")), "[Scramble]\r\n");
  EXPECT_TRUE(manager.CopyCommandLibraries());

  const fs::path agent = Put("Utility/Common/tavfhawk", "agent");
  fs::permissions(agent, fs::perms::owner_exec, fs::perm_options::add);
  EXPECT_TRUE(manager.CopySearchProgram());
  EXPECT_EQ(Bytes(System("tavfhawk")), "agent");
  // The copy has to keep the execute permission, or the program in the system folder could not be
  // started.
  EXPECT_NE(fs::status(System("tavfhawk")).permissions() & fs::perms::owner_exec, fs::perms::none);

  // Without the codec's settings the library is copied but the answer is false.
  fs::remove(media_ / "Utility/EN/tavcodec.ini");
  // The settings copied earlier would otherwise still be in the system folder and hide that
  // nothing was copied this time.
  fs::remove(System("tavcodec.ini"));
  EXPECT_FALSE(manager.CopyCommandLibraries());
  EXPECT_FALSE(fs::exists(System("tavcodec.ini")));
}

TEST_F(CopyTest, CommonResourceHandsBackItsTarget) {
  CInstallerFileManager manager = Manager();
  std::u16string target = u"stale";
  // A media without the shared resource library is no error: the result is true, and the emptied
  // target tells the caller that there is no copied file.
  EXPECT_TRUE(manager.CopyCommonResource(target));
  EXPECT_EQ(target, u"");
  Put("Utility/Common/tavshres.so", "icons");
  EXPECT_TRUE(manager.CopyCommonResource(target));
  EXPECT_EQ(Utf8(target), System("tavshres.so").string());
  EXPECT_EQ(Bytes(System("tavshres.so")), "icons");
  EXPECT_EQ(GetSystemFolder32(), GetSystemFolder());
}

TEST_F(FileManagerTest, SuiteFileNamesCarryThePrefix) {
  CInstallerFileManager manager = Manager();
  // The default media has the prefix tav. These names keep their Windows endings, while the files
  // on disk have .so or no ending at all.
  EXPECT_EQ(manager.GetSearchProgramName(), u"tavfhawk.exe");
  EXPECT_EQ(manager.GetCodecLibraryName(), u"tavcodec.dll");
  EXPECT_EQ(manager.GetCommonResourceName(), u"tavshres.dll");
  EXPECT_EQ(CInstallerFileManager::GetMsiEngineSetupName(), u"instmsiw.exe");
  // Platform VER_PLATFORM_WIN32_WINDOWS with version 4.10 is Windows 98, which needs the ANSI
  // build of the installer engine, instmsia.exe. The NT family takes the Unicode build,
  // instmsiw.exe.
  ASSERT_TRUE(platform::SetVersionInfo({VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222, 0, u""}));
  EXPECT_EQ(CInstallerFileManager::GetMsiEngineSetupName(), u"instmsia.exe");
}

}  // namespace
}  // namespace rollout
