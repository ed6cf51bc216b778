// msiexec on a package as msibuild and gcab make it: its sequence with conditions, files from an
// embedded and an external cabinet, features and components chosen by conditions, custom actions
// that run an installed script, registry values of each type, shortcuts, restarts; and /x, which
// runs the cached package's sequence with REMOVE=ALL and takes all of it away again.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/installed_products.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/registry_key.h"
#include "platform/shell_link.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/msi_package.h"

namespace {

namespace fs = std::filesystem;

// Builds small MSI packages with gcab and msibuild, runs the msiexec binary on them as a child
// process, and compares files, registry, shortcuts and the product list with what the package
// tables call for. Package makes the media, Msiexec runs an installation or removal and gives back
// its exit code, and Read, Query, KeyExists and Marks look at the result. The installed script
// appends a line to a marker file, which shows which custom actions ran and in what order. The
// packages share one product code, so a test removes the product before installing afresh, or
// updates it through REINSTALL.
constexpr char kCode[] = "{6A1B2C3D-0000-4000-8000-00000000B001}";
constexpr char16_t kToolKey[] = u"Software\\Tervane\\Tool";
constexpr char16_t kRunOnceKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// Writes its arguments after the first two as one line to the file the first names, and exits
// with the second.
constexpr char kScript[] = "#!/bin/sh\nout=$1; code=$2; shift 2; echo \"$*\" >> \"$out\"; exit $code\n";

// Waits for the program to end. A failed start, a failed wait and a process without an exit code
// all come back as -1, so a comparison with 0, 1603 or 3010 fails for them too.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments, const fs::path& folder = {}) {
  platform::Process process = platform::StartProgram(program, arguments, {.workingFolder = folder});
  if (!process || !process.Wait()) return -1;
  return process.ExitCode().value_or(-1);
}

// A file that is missing or cannot be opened reads as an empty string, not as an error. Callers
// that must tell missing from empty check fs::exists as well.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Equality takes in the type as well as the raw bytes, so the right data stored under the wrong
// registry type still fails a test.
struct Value {
  DWORD type = 0;
  std::string bytes;
  bool operator==(const Value&) const = default;
};

// A missing key, a missing value and a failed read all give nullopt, which lets tests use the
// result as a plain "is it there" check. An existing but empty value still gives a Value.
std::optional<Value> Query(HKEY root, const std::u16string& key, const std::u16string& name) {
  HKEY open = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &open) != ERROR_SUCCESS) return std::nullopt;
  Value value;
  DWORD size = 0;
  // The first call passes no buffer and only learns the size; the second fills a string resized to
  // it. The status is kept rather than returned at once, so the key is closed on the failure path
  // too.
  LONG status = RegQueryValueExW(open, name.c_str(), nullptr, &value.type, nullptr, &size);
  value.bytes.resize(size);
  if (status == ERROR_SUCCESS)
    status =
        RegQueryValueExW(open, name.c_str(), nullptr, &value.type, reinterpret_cast<BYTE*>(value.bytes.data()), &size);
  RegCloseKey(open);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

// Any failure to open counts as absent, not only a key that does not exist.
bool KeyExists(HKEY root, const std::u16string& key) {
  HKEY open = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &open) != ERROR_SUCCESS) return false;
  RegCloseKey(open);
  return true;
}

// UTF-16 text with its NUL, as REG_SZ holds it.
std::string Wide(std::u16string_view text) {
  // The buffer starts zeroed and has room for one unit more than the text, so copying only the
  // text leaves the NUL behind it: u"#5" has 2 units and becomes 6 bytes.
  std::string bytes((text.size() + 1) * 2, '\0');
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}

// Holds the package builder, the paths where its content should land and the marker file that the
// custom actions write to.
class SequenceTest : public ::testing::Test {
 protected:
  int Msiexec(std::vector<std::string> arguments) {
    return RunProgram((platform_testing::BinaryFolder() / "msiexec").string(), arguments);
  }

  // The package of `version` in its own folder: main.cab embedded, more.cab beside it.
  // `readSizeDelta` is added to the size the File table gives of "read".
  fs::path Package(const std::string& version, bool corruptCabinet = false, long readSizeDelta = 0) {
    // The folder is named by the version alone, so packages of two versions can exist side by
    // side, while a second package of the same version is built over the first.
    const fs::path folder = platform_testing::CurrentRoot() / "media" / version;
    const fs::path files = folder / "files";
    fs::create_directories(files);
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before gcab reads them. The script is created without an execute bit; the
    // installation has to supply it.
    std::ofstream(files / "tool") << kScript;
    // The version in the text tells later which package a file came from. "read 1.0.0" is 10
    // bytes, the size the log message is checked for in the size test.
    std::ofstream(files / "read") << "read " << version;
    std::ofstream(files / "extra") << "extra " << version;
    std::ofstream(files / "doc") << "doc " << version;
    // Running in the files folder with bare names gives the cabinet members the names "tool" and
    // "read", which must equal the keys of the File table for the installer to find them.
    EXPECT_EQ(RunProgram("gcab", {"-c", "-n", "-z", (folder / "main.cab").string(), "tool", "read"}, files), 0);
    EXPECT_EQ(RunProgram("gcab", {"-c", "-n", (folder / "more.cab").string(), "extra", "doc"}, files), 0);
    if (corruptCabinet) {
      std::string bytes = Read(folder / "more.cab");
      // Cuts the end off the finished cabinet. Its header is untouched and still describes the
      // whole file, so the damage lies in the data.
      bytes.resize(bytes.size() - 8);
      std::ofstream(folder / "more.cab", std::ios::binary | std::ios::trunc) << bytes;
    }
    using platform_testing::MsiTable;
    // Fields are separated by tabs. A table written out in full gives its name, column names,
    // column types, the table name with its key columns, and then its rows. In the sequence the
    // number decides the order, not the place in the list: RemoveRegistryValues at 2600 runs
    // before RemoveShortcuts at 3200. The actions that run the script during an installation must
    // stay above InstallFiles at 4000, and RunOnRemove must stay below RemoveFiles at 3500, or the
    // script is not there to run.
    const std::vector<MsiTable> tables = {
        platform_testing::MsiDirectoryTable({"TARGETDIR\t\tSourceDir", "ProgramFilesFolder\tTARGETDIR\t.",
                                             "INSTALLDIR\tProgramFilesFolder\tTERVANE|Tervane",
                                             "ProgramMenuFolder\tTARGETDIR\t.",
                                             "MenuFolder\tProgramMenuFolder\tTervane"}),
        platform_testing::MsiComponentTable(
            {"Main\t{6A1B2C3D-0000-4000-8000-00000000C101}\tINSTALLDIR\t0\t\ttool",
             "Extra\t{6A1B2C3D-0000-4000-8000-00000000C102}\tINSTALLDIR\t0\tINSTALLEXTRA = 1\textra",
             "Docs\t{6A1B2C3D-0000-4000-8000-00000000C103}\tINSTALLDIR\t0\t\tdoc"}),
        {"Feature",
         "Feature\tFeature_Parent\tTitle\tDescription\tDisplay\tLevel\tDirectory_\tAttributes",
         "s38\tS38\tL64\tL255\tI2\ti2\tS72\ti2",
         "Feature\tFeature",
         {"Complete\t\tTool\t\t1\t1\tINSTALLDIR\t0", "Manual\tComplete\tManual\t\t2\t200\t\t0"}},
        {"FeatureComponents",
         "Feature_\tComponent_",
         "s38\ts72",
         "FeatureComponents\tFeature_\tComponent_",
         {"Complete\tMain", "Complete\tExtra", "Manual\tDocs"}},
        {"Condition",
         "Feature_\tLevel\tCondition",
         "s38\ti2\tS255",
         "Condition\tFeature_\tLevel",
         {"Manual\t1\tWITHDOCS ~= \"yes\""}},
        platform_testing::MsiFileTable(
            {"tool\tMain\ttool.sh\t" + Size(files / "tool") + "\t\t\t0\t1",
             "read\tMain\tREAD.TXT|read me.txt\t" + Size(files / "read", readSizeDelta) + "\t\t\t0\t2",
             "extra\tExtra\textra.txt\t" + Size(files / "extra") + "\t\t\t0\t3",
             "doc\tDocs\tdoc.txt\t" + Size(files / "doc") + "\t\t\t0\t4"}),
        {"Media",
         "DiskId\tLastSequence\tDiskPrompt\tCabinet\tVolumeLabel\tSource",
         "i2\ti2\tL64\tS255\tS32\tS72",
         "Media\tDiskId",
         {"1\t2\t\t#main.cab\t\t", "2\t4\t\tmore.cab\t\t"}},
        platform_testing::MsiRegistryTable({"Path\t2\tSoftware\\Tervane\\Tool\tPath\t[INSTALLDIR]\tMain",
                                            "Count\t2\tSoftware\\Tervane\\Tool\tCount\t#42\tMain",
                                            "Blob\t2\tSoftware\\Tervane\\Tool\tBlob\t#xA0b1\tMain",
                                            "List\t2\tSoftware\\Tervane\\Tool\tList\tone[~]two[~][ProductName]\tMain",
                                            "Expand\t2\tSoftware\\Tervane\\Tool\tExpand\t#%%SystemRoot%\\x\tMain",
                                            "Hash\t2\tSoftware\\Tervane\\Tool\tHash\t##5\tMain",
                                            "User\t-1\tSoftware\\Tervane\\User\tWho\t[ADDRESSE]\tMain"}),
        {"Shortcut",
         "Shortcut\tDirectory_\tName\tComponent_\tTarget\tArguments\tDescription\tHotkey\tIcon_"
         "\tIconIndex\tShowCmd\tWkDir",
         "s72\ts72\tl128\ts72\ts72\tS255\tL255\tI2\tS72\tI2\tI2\tS72",
         "Shortcut\tShortcut",
         {"Run\tMenuFolder\tTOOL|Tervane Tool\tMain\t[#tool]\t--run \"[ProductName]\"\tRuns the "
          "tool\t\t\t\t7\tINSTALLDIR",
          "Adv\tMenuFolder\tADV|Tervane Advertised\tMain\tComplete\t\t\t\t\t\t\t"}},
        {"CustomAction",
         "Action\tType\tSource\tTarget",
         "s72\ti2\tS72\tS255",
         "CustomAction\tAction",
         {"SetGreeting\t51\tGREETING\thello [ProductName]",
          "RunTool\t18\ttool\t[MARKER] 0 install [GREETING]{ at [ADDRESSE]}",
          "RunInFolder\t34\tINSTALLDIR\t\"[INSTALLDIR]tool.sh\" [MARKER] 0 folder",
          "SetToolProgram\t51\tTOOLPROGRAM\t[#tool]", "RunFromProperty\t50\tTOOLPROGRAM\t[MARKER] 0 property",
          "RunOnRemove\t18\ttool\t[MARKER] 0 remove", "NoteExtra\t18\ttool\t[MARKER] 0 extra was installed",
          "FailIfAsked\t34\tINSTALLDIR\t\"[#tool]\" [MARKER] 5 failing",
          "FailIgnored\t98\tINSTALLDIR\t\"[#tool]\" [MARKER] 6 ignored"}},
        {"InstallExecuteSequence",
         "Action\tCondition\tSequence",
         "s72\tS255\tI2",
         "InstallExecuteSequence\tAction",
         {"CostInitialize\t\t800",
          "CostFinalize\t\t1000",
          "SetGreeting\t\t1100",
          "InstallValidate\t\t1400",
          "InstallInitialize\t\t1500",
          "RunOnRemove\tREMOVE=\"ALL\"\t1600",
          "NoteExtra\t?Extra = 3 AND $Extra = 2 AND REMOVE ~= \"all\"\t1700",
          "RemoveShortcuts\t\t3200",
          "RemoveRegistryValues\t\t2600",
          "RemoveFiles\t\t3500",
          "InstallFiles\t\t4000",
          "CreateShortcuts\t\t4500",
          "WriteRegistryValues\t\t5000",
          "RunTool\tNOT Installed\t6000",
          "RunInFolder\tNOT REMOVE\t6100",
          "SetToolProgram\t\t6150",
          "RunFromProperty\tNOT REMOVE\t6200",
          "FailIfAsked\tFAILNOW\t6300",
          "FailIgnored\tIGNOREFAIL AND NOT REMOVE\t6400",
          "ScheduleReboot\tASKREBOOT\t6500",
          "ForceReboot\tFORCEREBOOT\t6600",
          "InstallFinalize\t\t7000"}},
    };
    const fs::path package = folder / "tool.msi";
    EXPECT_TRUE(platform_testing::BuildMsiPackage(package,
                                                  {{"ProductCode", kCode},
                                                   {"ProductVersion", version},
                                                   {"ProductLanguage", "1033"},
                                                   {"ProductName", "Tervane Tool"},
                                                   {"Manufacturer", "Tervane"}},
                                                  tables));
    // Adds the cabinet as a stream of the package. The stream name has to match the Media row
    // "#main.cab", where the # means that the cabinet is inside the package.
    EXPECT_EQ(RunProgram("msibuild", {package.string(), "-a", "main.cab", (folder / "main.cab").string()}), 0);
    // With the loose copy gone, an installation can get "tool" and "read" only from the embedded
    // stream. This has to follow the msibuild call, which reads the file; more.cab stays as the
    // external cabinet.
    fs::remove(folder / "main.cab");
    return package;
  }

  // Gives the size as text for a File table row. The arithmetic is signed, so a negative delta
  // works: 10 bytes with -1 gives "9".
  static std::string Size(const fs::path& file, long delta = 0) {
    return std::to_string(static_cast<long>(fs::file_size(file)) + delta);
  }
  // An empty name gives the product's folder itself with a trailing separator, which is the form
  // [INSTALLDIR] expands to.
  static fs::path Installed(const std::string& name) {
    return platform::KnownFolder(platform::Folder::ProgramFiles) / "Tervane" / name;
  }
  // An empty name gives the product's menu folder, which tests use to check that the folder went
  // along with its shortcuts.
  static fs::path Menu(const std::string& name) {
    return platform::KnownFolder(platform::Folder::Programs) / "Tervane" / name;
  }
  // Empty until the first action has run, and again after a test deletes the file. The script only
  // appends, so the lines of several runs add up otherwise.
  std::string Marks() const { return Read(marker_); }

  // Must be declared before markerWord_, whose initializer uses it. The file lies outside the
  // installed folder, so neither a rollback nor a removal takes it away.
  const fs::path marker_ = platform_testing::CurrentRoot() / "marks.txt";
  // Sets the MARKER property, the script's first argument. Removals that run the script need it on
  // their command line as well, since RunOnRemove and NoteExtra write to the same file.
  const std::string markerWord_ = "MARKER=" + marker_.string();
};

// Covers four kinds of custom action: type 51 sets a property, type 18 runs an installed file by
// its File key, type 34 runs a command line in a directory, and type 50 runs the program a
// property names. SetToolProgram at 6150 therefore has to come before RunFromProperty at 6200.
TEST_F(SequenceTest, InstallsRunsActionsAndRemovesAgain) {
  const fs::path package = Package("1.0.0");
  // ADDRESSE fills both the optional part of RunTool's command line and the user's registry value.
  // Neither restart property is set, so the result is a plain 0.
  ASSERT_EQ(Msiexec({"/i", package.string(), "/qn", markerWord_, "ADDRESSE=127.0.0.1", "REBOOT=R"}), 0);

  // Files from the embedded cabinet; the script stays runnable; features and components whose
  // conditions do not hold stay away.
  EXPECT_EQ(Read(Installed("tool.sh")), kScript);
  EXPECT_EQ(Read(Installed("read me.txt")), "read 1.0.0");
  EXPECT_TRUE(fs::status(Installed("tool.sh")).permissions() ==
              (fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
               fs::perms::others_exec));
  // INSTALLEXTRA is not set, so the condition of Extra is false. Docs belongs to the feature
  // Manual, whose level 200 is above the default install level of 1.
  EXPECT_FALSE(fs::exists(Installed("extra.txt")));
  EXPECT_FALSE(fs::exists(Installed("doc.txt")));

  // The actions ran in sequence order with their formatted command lines.
  EXPECT_EQ(Marks(), "install hello Tervane Tool at 127.0.0.1\nfolder\nproperty\n");

  // Ends in a separator, as the Path value does; the link's working directory is compared without
  // it.
  const std::u16string installDir = platform::Utf8ToWide(Installed("").string());
  // The prefix in the Registry table picks the type: "#42" is a DWORD, 2A 00 00 00 in bytes; "#x"
  // is binary; "#%" is an expandable string; "##5" is the plain text "#5". [~] separates the
  // strings of a list: the 21 units here already end in a NUL, and Wide adds the one that closes
  // the list.
  const struct {
    const char16_t* name;
    Value value;
  } values[] = {
      {u"Path", {REG_SZ, Wide(installDir)}},
      {u"Count", {REG_DWORD, std::string("\x2A\0\0\0", 4)}},
      {u"Blob", {REG_BINARY, "\xA0\xB1"}},
      {u"List", {REG_MULTI_SZ, Wide(std::u16string(u"one\0two\0Tervane Tool\0", 21))}},
      {u"Expand", {REG_EXPAND_SZ, Wide(u"%SystemRoot%\\x")}},
      {u"Hash", {REG_SZ, Wide(u"#5")}},
  };
  for (const auto& expected : values)
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kToolKey, expected.name), expected.value)
        << platform::WideToUtf8(expected.name);
  // Root -1 is the user's hive when the package is not installed for all users.
  EXPECT_EQ(Query(HKEY_CURRENT_USER, u"Software\\Tervane\\User", u"Who"), (Value{REG_SZ, Wide(u"127.0.0.1")}));
  // The value must be in the user's hive only, not in both.
  EXPECT_FALSE(Query(HKEY_LOCAL_MACHINE, u"Software\\Tervane\\User", u"Who"));

  platform::ShellLink link;
  ASSERT_EQ(link.Load(Menu("Tervane Tool.lnk")), S_OK);
  EXPECT_EQ(link.Data().path, installDir + u"tool.sh");
  EXPECT_EQ(link.Data().arguments, u"--run \"Tervane Tool\"");
  EXPECT_EQ(link.Data().description, u"Runs the tool");
  EXPECT_EQ(link.Data().workingDirectory, installDir.substr(0, installDir.size() - 1));
  EXPECT_EQ(link.Data().showCommand, 7);
  // The target of this shortcut is the feature Complete, not a file. The link still has to lead to
  // tool.sh, the key file of its component Main.
  ASSERT_EQ(link.Load(Menu("Tervane Advertised.lnk")), S_OK);
  EXPECT_EQ(link.Data().path, installDir + u"tool.sh");

  // The removal runs the cached package's sequence: its REMOVE="ALL" action sees the script still
  // there, then everything goes.
  fs::remove_all(package.parent_path());
  // The media folder was deleted just before, so the product can be named only by its code and the
  // run cannot fall back on the original package.
  ASSERT_EQ(Msiexec({"/x", kCode, "/qn", markerWord_}), 0);
  // Only "remove" is added: RunTool needs NOT Installed, the folder and property actions need NOT
  // REMOVE, and NoteExtra stays silent because Extra was never installed.
  EXPECT_EQ(Marks(), "install hello Tervane Tool at 127.0.0.1\nfolder\nproperty\nremove\n");
  EXPECT_FALSE(fs::exists(Installed("")));
  EXPECT_FALSE(fs::exists(Menu("")));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kToolKey));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Tervane\\User"));
  // Clearing away emptied parent keys must stop at Software, which the product did not create.
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"Software"));
  EXPECT_TRUE(platform::ReadInstalledProducts().empty());
}

TEST_F(SequenceTest, ConditionsChooseFeaturesAndComponents) {
  const fs::path package = Package("1.0.0");
  // WITHDOCS=YES matches "yes" because ~= ignores case, and the Condition row then lowers Manual
  // to level 1. INSTALLLEVEL=200 reaches Manual at its own level instead. ADDLOCAL=Manual names
  // only the child feature, yet extra.txt is expected as well, because the parent Complete, which
  // holds Extra, comes with it.
  const struct {
    std::vector<std::string> properties;
    bool extra, doc;
  } cases[] = {
      {{}, false, false},
      {{"INSTALLEXTRA=1"}, true, false},
      {{"WITHDOCS=YES"}, false, true},
      {{"INSTALLLEVEL=200"}, false, true},
      {{"ADDLOCAL=Manual", "INSTALLEXTRA=1"}, true, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"/i", package.string(), "/qn", markerWord_};
    arguments.insert(arguments.end(), c.properties.begin(), c.properties.end());
    const std::string label = c.properties.empty() ? "none" : c.properties.back();
    ASSERT_EQ(Msiexec(arguments), 0) << label;
    EXPECT_EQ(fs::exists(Installed("extra.txt")), c.extra) << label;
    EXPECT_EQ(fs::exists(Installed("doc.txt")), c.doc) << label;
    if (c.extra) EXPECT_EQ(Read(Installed("extra.txt")), "extra 1.0.0") << label;
    // Drops the lines of the installation, so that the check below sees only what the removal
    // wrote.
    fs::remove(marker_);
    // RunOnRemove at 1600 comes before NoteExtra at 1700, so "remove" is the first line. The
    // condition of NoteExtra reads the installed and requested states of Extra, so its line
    // appears only in the cases that installed extra.txt.
    ASSERT_EQ(Msiexec({"/x", kCode, "/qn", markerWord_}), 0) << label;
    EXPECT_FALSE(fs::exists(Installed(""))) << label;
    // The removal sees which components the installation put down.
    EXPECT_EQ(Marks(), c.extra ? "remove\nextra was installed\n" : "remove\n") << label;
  }
}

TEST_F(SequenceTest, AFailingActionRollsEverythingBack) {
  const fs::path package = Package("1.0.0");
  // FailIfAsked makes the script exit with 5 at 6300, after files, shortcuts and registry values
  // were written at 4000 to 5000, so the rollback has something of each kind to undo.
  ASSERT_EQ(Msiexec({"/i", package.string(), "/qn", markerWord_, "FAILNOW=1", "INSTALLEXTRA=1"}), 1603);
  // ADDRESSE is not set here, so the whole group in braces drops out of the command line and " at
  // " goes with it.
  EXPECT_EQ(Marks(), "install hello Tervane Tool\nfolder\nproperty\nfailing\n");
  EXPECT_FALSE(fs::exists(Installed("")));
  EXPECT_FALSE(fs::exists(Menu("")));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kToolKey));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Tervane\\User"));
  EXPECT_TRUE(platform::ReadInstalledProducts().empty());

  // A failure the action's type lets pass does not fail the installation.
  ASSERT_EQ(Msiexec({"/i", package.string(), "/qn", markerWord_, "IGNOREFAIL=1"}), 0);
  // FailIgnored has type 98, which is 34 plus 64, the bit that ignores the exit code; the script's
  // 6 is therefore passed over. The product stays installed as the starting point for the update
  // below.
  EXPECT_EQ(platform::ReadInstalledProducts().size(), 1u);

  // A failing update puts back the files and values it replaced.
  const fs::path newer = Package("2.0.0");
  // Both versions have the same product code, so the newer package has to go in as a
  // reinstallation. The v in the mode makes the run use the new package and cache it again in
  // place of the one cached before.
  ASSERT_EQ(Msiexec({"/i", newer.string(), "/qn", markerWord_, "REINSTALL=ALL", "REINSTALLMODE=vomus", "FAILNOW=1"}),
            1603);
  EXPECT_EQ(Read(Installed("read me.txt")), "read 1.0.0");
  // The product record has to go back along with the files; otherwise it would claim 2.0.0 over
  // the content of 1.0.0.
  EXPECT_EQ(platform::ReadInstalledProducts().at(0).version, u"1.0.0");
  EXPECT_TRUE(Query(HKEY_LOCAL_MACHINE, kToolKey, u"Count"));
  // The same command without FAILNOW now succeeds, so the rolled back update left a product that
  // can still be updated.
  ASSERT_EQ(Msiexec({"/i", newer.string(), "/qn", markerWord_, "REINSTALL=ALL", "REINSTALLMODE=vomus"}), 0);
  EXPECT_EQ(Read(Installed("read me.txt")), "read 2.0.0");
}

// The keys a run makes above its values go with a rollback and with the removal; keys that were
// there stay.
TEST_F(SequenceTest, TheRegistryKeysARunMadeGo) {
  const fs::path package = Package("1.0.0");
  platform::RegistryKey other;
  // Made before any run and left empty, so a cleanup that removed empty keys without asking who
  // made them would be caught here.
  ASSERT_EQ(other.Create(HKEY_LOCAL_MACHINE, u"Software\\Other"), ERROR_SUCCESS);
  other.Close();
  const struct {
    const char* name;
    std::vector<std::string> properties;
    int code;
  } cases[] = {{"rollback", {"FAILNOW=1"}, 1603}, {"removal", {}, 0}};
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"/i", package.string(), "/qn", markerWord_, "ADDRESSE=x"};
    arguments.insert(arguments.end(), c.properties.begin(), c.properties.end());
    ASSERT_EQ(Msiexec(arguments), c.code) << c.name;
    // Only the successful case has a product to remove; in the other one the rollback has to do
    // the cleaning by itself.
    if (c.code == 0) ASSERT_EQ(Msiexec({"/x", kCode, "/qn", markerWord_}), 0) << c.name;
    // Checks the parent of the Tool key, which no Registry row names and which exists only because
    // a key below it was made.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Tervane")) << c.name;
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Tervane")) << c.name;
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Other")) << c.name;
  }
}

TEST_F(SequenceTest, ABadCabinetIsAFailureThatLeavesNothing) {
  const fs::path corrupt = Package("1.0.0", true);
  const fs::path log = platform_testing::CurrentRoot() / "install.log";
  // INSTALLEXTRA=1 selects extra.txt, which is in more.cab. Without it no chosen file would come
  // from the damaged cabinet, since Docs is not selected either.
  EXPECT_EQ(Msiexec({"/i", corrupt.string(), "/qn", markerWord_, "INSTALLEXTRA=1", "/l*v", log.string()}), 1603);
  EXPECT_NE(Read(log).find("Error: corrupt cabinet more.cab"), std::string::npos) << Read(log);
  EXPECT_FALSE(fs::exists(Installed("")));
  EXPECT_TRUE(platform::ReadInstalledProducts().empty());

  // Another version gives another folder, so this package has an undamaged more.cab of its own to
  // delete.
  const fs::path missing = Package("1.1.0");
  fs::remove(missing.parent_path() / "more.cab");
  EXPECT_EQ(Msiexec({"/i", missing.string(), "/qn", markerWord_, "INSTALLEXTRA=1"}), 1603);
  EXPECT_FALSE(fs::exists(Installed("")));
}

// A cabinet file longer or shorter than the File table says fails the run, which leaves nothing.
TEST_F(SequenceTest, ACabinetFileOfAnotherSizeFailsTheRun) {
  // "read" really is 10 bytes, so the File table claims 368906, 11, 9 and 10 in turn. Only the
  // exact size may install; the log names the 10 bytes of the cabinet whichever way the table is
  // off.
  const struct {
    long delta;
    int code;
  } cases[] = {{368896, 1603}, {1, 1603}, {-1, 1603}, {0, 0}};
  for (const auto& c : cases) {
    const std::string label = "size off by " + std::to_string(c.delta);
    // Each pass builds version 1.0.0 again in the same folder, so the earlier package and cabinets
    // are cleared away first.
    fs::remove_all(platform_testing::CurrentRoot() / "media");
    const fs::path package = Package("1.0.0", false, c.delta);
    const fs::path log = platform_testing::CurrentRoot() / "install.log";
    ASSERT_EQ(Msiexec({"/i", package.string(), "/qn", markerWord_, "/l*v", log.string()}), c.code) << label;
    if (c.code == 0) {
      EXPECT_EQ(Read(Installed("read me.txt")), "read 1.0.0") << label;
      ASSERT_EQ(Msiexec({"/x", kCode, "/qn", markerWord_}), 0) << label;
      continue;
    }
    EXPECT_NE(Read(log).find("Error: file read of the cabinet is 10 bytes"), std::string::npos) << label;
    EXPECT_FALSE(fs::exists(Installed(""))) << label;
    EXPECT_TRUE(platform::ReadInstalledProducts().empty()) << label;
  }
}

TEST_F(SequenceTest, RestartsAskedByThePackage) {
  const fs::path package = Package("1.0.0");
  // ScheduleReboot does not fail the run: 3010 means success with a restart needed, so the product
  // is installed and has to be removed below.
  ASSERT_EQ(Msiexec({"/i", package.string(), "/qn", markerWord_, "ASKREBOOT=1"}), 3010);
  // A restart wanted only at the end leaves nothing to resume, so no RunOnce value may appear.
  EXPECT_FALSE(Query(HKEY_LOCAL_MACHINE, kRunOnceKey, platform::Utf8ToWide(kCode)));
  ASSERT_EQ(Msiexec({"/x", kCode, "/qn", markerWord_}), 0);

  // A forced restart leaves the value that resumes the installation, named by the product code,
  // and the removal takes it away.
  ASSERT_EQ(Msiexec({"/i", package.string(), "/qn", markerWord_, "FORCEREBOOT=1", "REBOOT=R"}), 3010);
  // REBOOT=R suppresses the restart itself, so msiexec returns and the value can be looked at.
  const std::optional<Value> resume = Query(HKEY_LOCAL_MACHINE, kRunOnceKey, platform::Utf8ToWide(kCode));
  ASSERT_TRUE(resume);
  EXPECT_EQ(resume->type, REG_SZ);
  // An empty REG_SZ is just its two-byte NUL, so more than 2 bytes means that there is a command
  // in the value.
  EXPECT_GT(resume->bytes.size(), 2u);
  ASSERT_EQ(Msiexec({"/x", kCode, "/qn", markerWord_}), 0);
  EXPECT_FALSE(Query(HKEY_LOCAL_MACHINE, kRunOnceKey, platform::Utf8ToWide(kCode)));

  // A removal that asks for a restart itself still needs one, but leaves nothing that would
  // resume the product it has taken away.
  for (const std::vector<std::string>& asked :
       {std::vector<std::string>{"FORCEREBOOT=1"}, {"ASKREBOOT=1"}, {"FORCEREBOOT=1", "ASKREBOOT=1"}}) {
    const std::string label = asked.front() + (asked.size() > 1 ? "+" : "");
    // Each round first installs with a forced restart, so a resume value is waiting and the
    // removal has to clear it as well as add none of its own.
    ASSERT_EQ(Msiexec({"/i", package.string(), "/qn", markerWord_, "FORCEREBOOT=1", "REBOOT=R"}), 3010) << label;
    std::vector<std::string> removal = {"/x", kCode, "/qn", markerWord_};
    removal.insert(removal.end(), asked.begin(), asked.end());
    EXPECT_EQ(Msiexec(removal), 3010) << label;
    EXPECT_FALSE(Query(HKEY_LOCAL_MACHINE, kRunOnceKey, platform::Utf8ToWide(kCode))) << label;
    EXPECT_TRUE(platform::ReadInstalledProducts().empty()) << label;
  }
}

}  // namespace
