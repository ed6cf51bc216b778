// Shortcuts written into the platform's special folders and read back: the link files through the
// platform's shell link reader, the Internet shortcuts byte for byte.
#include "rollout/shortcut.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/shell_link.h"
#include "platform/text.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;
using platform::Folder;
using Texts = std::vector<std::u16string>;

constexpr int kCsidlPrograms = 0x02;
constexpr int kCsidlStartup = 0x07;
constexpr int kCsidlDesktopDirectory = 0x10;
// A number that the folder lookup does not map, so setting a path in it has to fail.
constexpr int kCsidlUnknown = 0x3F;

std::u16string Text(const fs::path& path) { return platform::Utf8ToWide(path.string()); }
std::u16string Known(Folder folder) { return Text(platform::KnownFolder(folder)); }

std::string FileBytes(const fs::path& path) {
  // Binary mode keeps the CR LF pairs, which the byte comparisons need.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A failed load is recorded but does not stop the test; the caller then compares the data of a
// link that was never read.
platform::ShellLinkData ReadLink(const std::u16string& path) {
  platform::ShellLink link;
  EXPECT_EQ(link.Load(platform::WideToUtf8(path)), S_OK);
  return link.Data();
}

// A program file to point shortcuts at.
fs::path MakeProgram(const fs::path& folder, const std::string& name) {
  // The content does not matter, but the file has to exist: a link whose target is gone matches
  // nothing in the queries below.
  fs::create_directories(folder);
  std::ofstream(folder / name) << "program";
  return folder / name;
}

TEST(ShortCutTest, LinkPathsGetTheirDefaultExtension) {
  // The default extension is added only to a name that has none, so Notes.txt stays as it is for
  // both kinds. A relative name or a bare folder is refused and leaves linkPath empty.
  const struct {
    std::u16string path;
    HRESULT link, url;
    std::u16string linkPath, urlPath;
  } cases[] = {
      {u"/d/Tool", S_OK, S_OK, u"/d/Tool.lnk", u"/d/Tool.url"},
      {u"/d/Notes.txt", S_OK, S_OK, u"/d/Notes.txt", u"/d/Notes.txt"},
      {u"Tool", E_FAIL, E_FAIL, u"", u""},
      {u"/d/", E_FAIL, E_FAIL, u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(c.path));
    CShortCut link;
    CInternetShortCut url;
    EXPECT_EQ(link.SetLinkPath(c.path), c.link);
    EXPECT_EQ(url.SetLinkPath(c.path), c.url);
    EXPECT_EQ(link.linkPath, c.linkPath);
    EXPECT_EQ(url.linkPath, c.urlPath);
  }
  CShortCut link;
  EXPECT_EQ(link.SetPathInFolder(kCsidlUnknown, u"Tool"), E_FAIL);
  EXPECT_EQ(link.SetPathInFolder(kCsidlPrograms, u"Tervane/Tool"), S_OK);
  // A subfolder in the name is kept below the special folder, and the extension is added after the
  // two are joined.
  EXPECT_EQ(link.linkPath, Known(Folder::Programs) + u"/Tervane/Tool.lnk");
}

TEST(ShortCutTest, TheInstallingPagesDesktopShortcutByteForByte) {
  CInternetShortCut url;
  url.target = u"http://192.168.0.5/";
  url.iconFile = u"/opt/tervane/Rollout";
  url.iconIndex = -100;
  ASSERT_EQ(url.SaveInFolder(kCsidlDesktopDirectory, u"Tervane Device"), S_OK);
  const fs::path file = platform::KnownFolder(Folder::Desktop) / "Tervane Device.url";
  // WorkingDirectory and ShowCommand were not set and have no line at all, rather than an empty
  // one.
  EXPECT_EQ(FileBytes(file),
            "[InternetShortcut]\r\nURL=http://192.168.0.5/\r\nIconFile=/opt/tervane/Rollout\r\nIconIndex=-100\r\n");
  EXPECT_EQ(url.GetURL(), u"http://192.168.0.5/");

  // Saved again with a show command, the old file is replaced whole; only it is left.
  url.showCommand = 3;
  // Without an icon file the index is not written either, although iconIndex still holds -100.
  url.iconFile.clear();
  url.workingDirectory = u"/srv";
  ASSERT_EQ(url.Save(), S_OK);
  EXPECT_EQ(FileBytes(file),
            "[InternetShortcut]\r\nURL=http://192.168.0.5/\r\nWorkingDirectory=/srv\r\nShowCommand=3\r\n");
  // One entry in the folder means that replacing the file left no temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), {}), 1);
}

TEST(ShortCutTest, AFailedWriteKeepsTheOldShortcut) {
  CInternetShortCut url;
  url.target = u"http://old/";
  ASSERT_EQ(url.SaveInFolder(kCsidlDesktopDirectory, u"Device"), S_OK);
  const fs::path file = platform::KnownFolder(Folder::Desktop) / "Device.url";
  const std::string old = FileBytes(file);
  // The line break would end the URL line and begin a section of its own, so Save refuses the text
  // before the existing file is lost.
  url.target = u"http://new/\r\n[Other]";  // a URL the ini file cannot hold
  EXPECT_EQ(url.Save(), E_FAIL);
  EXPECT_EQ(FileBytes(file), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), {}), 1);

  // No link path was ever set, so there is nowhere to save to.
  CInternetShortCut unnamed;
  EXPECT_EQ(unnamed.Save(), E_FAIL);
}

TEST(ShortCutTest, GetUrlReadsLongUrlsWholeUpToItsLimit) {
  CInternetShortCut url;
  ASSERT_EQ(url.SetPathInFolder(kCsidlDesktopDirectory, u"Long"), S_OK);
  EXPECT_EQ(url.GetURL(), u"");  // missing file
  // Read into 256 characters and doubled up to 32768, the NUL included.
  for (const std::size_t length : {255u, 256u, 5000u, 32766u, 32767u, 40000u}) {
    SCOPED_TRACE(length);
    url.target = u"http://h/" + std::u16string(length - 9, u'a');
    ASSERT_EQ(url.Save(), S_OK);
    // The lengths lie on both sides of the limits. 255 characters and the NUL just fill the first
    // buffer, and 256 no longer fit. 32766 is the longest URL returned; 32767 with its NUL fills
    // the largest buffer and is answered with an empty text, not a shortened URL. Comparing inside
    // EXPECT_TRUE keeps a failure from printing the long strings.
    EXPECT_TRUE(url.GetURL() == (length < 32767 ? url.target : u""));
  }
}

TEST(ShortCutTest, ALinkWithoutTargetStartsThisProgramInItsFolder) {
  CShortCut link;
  link.description = u"Setup";
  ASSERT_EQ(link.SaveInFolder(kCsidlDesktopDirectory, u"Setup"), S_OK);
  const platform::ShellLinkData data = ReadLink(link.linkPath);
  // The expected values come from the running test program, which takes the place of the missing
  // target as path, icon and, with a separator at its end, working folder.
  const fs::path self = platform::ModulePath(nullptr);
  EXPECT_EQ(data.path, Text(self));
  EXPECT_EQ(data.workingDirectory, Text(self.parent_path()) + u"/");
  EXPECT_EQ(data.iconFile, Text(self));
  EXPECT_EQ(data.description, u"Setup");
  EXPECT_EQ(data.showCommand, 1);
}

TEST(ShortCutTest, SavedAndRemovedBelowSeveralFolders) {
  CShortCut link;
  // A null name and an empty folder list are told apart by their errors, and both are refused
  // before anything is saved.
  EXPECT_EQ(link.SaveInFolders(kCsidlPrograms, nullptr, u"", {u"a"}), E_POINTER);
  EXPECT_EQ(link.SaveInFolders(kCsidlPrograms, u"Tool", u"", {}), E_INVALIDARG);

  const std::u16string programs = Known(Folder::Programs);
  const std::u16string common = Known(Folder::CommonPrograms);
  for (const std::u16string& folder : {programs, common})
    fs::create_directories(platform::WideToUtf8(folder + u"/Tervane"));
  const fs::path program = MakeProgram(platform::KnownFolder(Folder::ProgramFiles) / "Tervane", "Watchpost");
  link.target = Text(program);
  const Texts folders = {programs, common};
  ASSERT_EQ(link.SaveInFolders(kCsidlPrograms, u"Tervane/Watchpost", u"", folders), S_OK);
  // One object wrote both links, and afterwards linkPath names the one below the first folder of
  // the list.
  EXPECT_EQ(link.linkPath, programs + u"/Tervane/Watchpost.lnk");
  for (const std::u16string& folder : folders)
    EXPECT_EQ(ReadLink(folder + u"/Tervane/Watchpost.lnk").path, Text(program));

  ASSERT_EQ(link.RemoveFromFolders(kCsidlPrograms, u"Tervane/Watchpost", u"", folders), S_OK);
  for (const std::u16string& folder : folders)
    EXPECT_FALSE(fs::exists(platform::WideToUtf8(folder + u"/Tervane/Watchpost.lnk")));
  EXPECT_EQ(link.linkPath, u"");  // reset

  // Removing has reset the whole object, its target included. Without setting it again the next
  // link would start this test program.
  link.target = Text(program);
  ASSERT_EQ(link.SaveInFolder(kCsidlStartup, u"Watchpost"), S_OK);
  EXPECT_TRUE(link.Exists());
  EXPECT_EQ(link.RemoveInFolder(kCsidlStartup, u"Watchpost"), S_OK);
  EXPECT_FALSE(fs::exists(platform::KnownFolder(Folder::Startup) / "Watchpost.lnk"));
  EXPECT_EQ(link.target, u"");
}

TEST(ShortCutQueryTest, FolderListsMatchWithoutCaseOrEndSeparators) {
  const std::u16string startup = Known(Folder::Startup);
  const std::u16string desktop = Known(Folder::CommonDesktop);
  // A single matching entry is enough, wherever it stands in the list, and the all users' folder
  // counts as well as the user's own. A folder below Startup is not Startup itself.
  const struct {
    Texts list;
    bool startup, desktop;
  } cases[] = {
      {{startup + u"/"}, true, false},
      {{u"/tmp", platform::ToUpper(startup)}, true, false},
      {{Known(Folder::CommonStartup)}, true, false},
      {{desktop + u"/"}, false, true},
      {{Known(Folder::Desktop)}, false, true},
      {{startup + u"/Sub"}, false, false},
      {{}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list.empty() ? "" : platform::WideToUtf8(c.list.back()));
    EXPECT_EQ(IsStartupFolderInList(c.list), c.startup);
    EXPECT_EQ(IsDesktopFolderInList(c.list), c.desktop);
  }
}

TEST(ShortCutQueryTest, TheLastEntryBelowProgramsNamesTheSubfolder) {
  const std::u16string programs = Known(Folder::Programs);
  const std::u16string common = Known(Folder::CommonPrograms);
  // Both entries lie below Programs and the later one wins, without its end separator.
  EXPECT_EQ(GetProgramSubfolderFromList({programs + u"/Tervane/", programs + u"/Tervane Tools/"}), u"Tervane Tools");
  // Later entries that yield no subfolder, here Startup and /opt, do not wipe out the one found
  // before them.
  EXPECT_EQ(GetProgramSubfolderFromList({common + u"/Tervane", Known(Folder::Startup), u"/opt"}), u"Tervane");
  EXPECT_EQ(GetProgramSubfolderFromList({u"/opt/Tervane"}), u"");
  // The start is compared with its case.
  EXPECT_EQ(GetProgramSubfolderFromList({platform::ToUpper(programs) + u"/Tervane"}), u"");
}

TEST(ShortCutQueryTest, FindExeInList) {
  const Texts files = {u"/opt/Tervane/readme.txt", u"/opt/Tervane/Tool.EXE", u"/opt/Tervane/other.exe"};
  // Folder and extension are both matched without case. The first program in the list is taken
  // before other.exe, and it is returned in the spelling of the list, not that of the query.
  EXPECT_EQ(FindExeInList(files, u"/OPT/tervane"), u"/opt/Tervane/Tool.EXE");
  EXPECT_EQ(FindExeInList(files, u"/srv"), u"");
  // An empty folder matches no file; it does not stand for all folders.
  EXPECT_EQ(FindExeInList(files, u""), u"");
}

TEST(ShortCutQueryTest, AStartupLinkWhoseTargetIsNamedThroughALinkMatches) {
  const fs::path program = MakeProgram(platform::KnownFolder(Folder::ProgramFiles) / "Tervane", "Watchpost");
  const fs::path alias = platform::KnownFolder(Folder::ProgramFiles) / "TERVAN~1";
  // The alias gives the same program a second path. Comparing the texts would miss it, so the
  // query has to find out that both paths lead to one file.
  fs::create_directory_symlink(program.parent_path(), alias);
  EXPECT_FALSE(HasStartupShortcutTo(Text(program)));
  CShortCut link;
  link.target = Text(alias / "Watchpost");
  ASSERT_EQ(link.SaveInFolder(kCsidlStartup, u"Watchpost"), S_OK);
  EXPECT_TRUE(HasStartupShortcutTo(Text(program)));
  EXPECT_FALSE(HasDesktopShortcutTo(Text(program)));
  EXPECT_FALSE(HasStartupShortcutTo(Text(program.parent_path() / "Other")));
  // The target is given back as the link holds it, through the alias and not resolved to the real
  // folder.
  EXPECT_EQ(GetLinkTarget(link), Text(alias / "Watchpost"));

  // In the all users' desktop folder, found after the user's.
  ASSERT_EQ(link.SaveInFolder(0x19, u"Watchpost"), S_OK);
  EXPECT_TRUE(HasDesktopShortcutTo(Text(program)));

  // A target that is gone matches nothing.
  fs::remove(program);
  // The startup link still exists here; only the program it points at has gone.
  EXPECT_FALSE(HasStartupShortcutTo(Text(program)));
  EXPECT_EQ(GetLinkTarget(link), u"");
  // Two empty paths are equal as texts but name no file, so they do not count as the same.
  EXPECT_FALSE(IsSamePath(u"", u""));
}

}  // namespace
}  // namespace rollout
