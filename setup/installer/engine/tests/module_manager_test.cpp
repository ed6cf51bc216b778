// The module lists of a device from a media folder of packages and a store of installed products.
#include "rollout/module_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/launcher.h"
#include "platform/registry_key.h"
#include "platform/service_control.h"
#include "platform/text.h"
#include "platform/version.h"
#include "platform_testing/fresh_root.h"
#include "setting_ini.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

// Packages are files "<root>/media/<key>/<name>"; INF files "<key>/<class>[/<subfolder>]/x.inf".
class FolderMedia : public ModuleMedia {
 public:
  explicit FolderMedia(fs::path root) : root_(std::move(root)) {}
  // An empty path means that there is no such package. The manager then tries the names made with
  // the processor's folder name, and leaves the module out of the lists if none of them exists.
  std::u16string FindPackage(const std::u16string& name, const std::u16string& key) override {
    const fs::path path = root_ / platform::WideToUtf8(key) / platform::WideToUtf8(name);
    return fs::is_regular_file(path) ? platform::Utf8ToWide(path.string()) : std::u16string();
  }
  std::u16string FindInfFile(const std::u16string& key, const char16_t* setupClass,
                             const char16_t* subfolder) override {
    fs::path path = root_ / platform::WideToUtf8(key) / platform::WideToUtf8(setupClass);
    // Without a subfolder the INF lies directly in the class folder, as in GDI/Printer/x.inf.
    // Module 8 asks with its subkey and gets PCL/Printer/6/x.inf.
    if (subfolder) path /= platform::WideToUtf8(subfolder);
    path /= "x.inf";
    return fs::is_regular_file(path) ? platform::Utf8ToWide(path.string()) : std::u16string();
  }
  std::u16string GetCPUFolderName() override { return cpu; }

  // Public so that a test can play another processor; an empty name stands for one without a
  // folder of its own.
  std::u16string cpu = u"X64";

 private:
  fs::path root_;
};

// Installed products by package file name.
class TableProducts : public ProductStore {
 public:
  // The defaults describe a package that opens and whose product is not installed. A nonzero error
  // stands for a package that cannot be read, and pdl is the text a product left in its uninstall
  // entry.
  struct Product {
    DWORD state = 0;
    LONG error = 0;
    std::u16string pdl;
  };
  DWORD GetProductState(const std::u16string& package, const std::u16string&, LONG& error) override {
    // operator[] adds a default entry for a package the test never named, so such a package counts
    // as not installed and readable.
    const Product& product = products[Name(package)];
    error = product.error;
    return product.state;
  }
  std::u16string GetPackageProperty(const std::u16string& package, const char16_t*) override {
    // The property asked for is ignored. The product code of g.msi is therefore "{g.msi}", which
    // is what the removal lines and the RunOnce value below contain.
    return u"{" + Name(package) + u"}";
  }
  std::u16string GetUninstallValue(const std::u16string& package, const char16_t* name) override {
    // PDL comes from the product's own entry, other values from the table under a key such as
    // "w.msi/InstallLocation". A value no test has set reads as empty text.
    if (std::u16string(name) == u"PDL") return products[Name(package)].pdl;
    return values[Name(package) + u"/" + name];
  }
  bool GetInstalledComponentPaths(const std::u16string&, std::vector<std::u16string>&) override { return false; }
  void CloseDatabase() override { ++closes; }

  std::map<std::u16string, Product> products;
  std::map<std::u16string, std::u16string> values;  // "<package>/<value name>"
  int closes = 0;

 private:
  // Drops the folder, so the tables are keyed by the bare file name. Two packages of the same name
  // under different keys would share one entry.
  static std::u16string Name(const std::u16string& path) {
    return platform::Utf8ToWide(fs::path(platform::WideToUtf8(path)).filename().string());
  }
};

class Sink : public ProgressSink {
 public:
  int GetPosition() const override { return position; }
  void Advance(int amount) override { position += amount; }
  void SetPosition(int value) override { position = value; }
  // Starts away from 0 to show that the build adds its share to the position instead of setting
  // it.
  int position = 5;
};

// Fixture for list building and selection: a test writes packages and module lines with Media,
// fills products_ with what is installed, and calls Build. The manager reads the states during the
// build, so a change in products_ needs another Build before the lists show it.
class ModuleManagerTest : public ::testing::Test {
 protected:
  // A device with these module lines; a package file for each listed name.
  void Media(const std::u16string& lines, std::initializer_list<const char*> packages) {
    for (const char* package : packages) {
      const fs::path path = media_ / package;
      fs::create_directories(path.parent_path());
      std::ofstream(path) << "package";
    }
    // The sections chain from [Device] through the model S to its module lines in [M]. `lines`
    // must end with a newline, because [F] is added directly behind it.
    ASSERT_EQ(rollout_testing::LoadIni(u"[Language]\nENG=1033\n[Device]\nModel=S\n[S]\nModules=M\nFunctions=F\n"
                                       u"[M]\n" +
                                           lines + u"[F]\nSSL=0\n[OS]\nWin7=Win7\n",
                                       config_),
              S_OK);
  }
  void Build() { manager_.BuildModuleLists(nullptr, 100); }
  static std::vector<int> Ids(const ModuleList& list) {
    std::vector<int> ids;
    for (const ModuleData& d : list.Records()) ids.push_back(d.Id());
    return ids;
  }

  // The order of the members matters: folder_ needs media_, and manager_ is built from the five
  // members before it.
  fs::path media_ = platform_testing::CurrentRoot() / "media";
  CConfigFileHandler config_;
  DeviceSelection devices_{config_};
  InstallChoices choices_{devices_, config_};
  FolderMedia folder_{media_};
  TableProducts products_;
  CInstallerModuleManager manager_{config_, devices_, choices_, folder_, products_};
};

TEST_F(ModuleManagerTest, ListsInLineOrderWithTheGroupBeforeItsFirstChild) {
  // Some lines must drop out: 12 has no package file, 17 cannot be opened and 99 is no known id.
  // The line for 13 comes near the end, yet the group has to appear before 14, the first of its
  // children. 15 belongs to the same group but keeps its place after 20.
  Media(
      u"14=w.msi,1\n1=g.msi,1\n6=gl.msi\n8=pl.msi\n12=none.msi\n17=broken.msi\n20=p.msi\n99=x.msi\n15=c.msi\n"
      u"13=\n5=xps.msi\n",
      {"WATCHPOST/w.msi", "GDI/g.msi", "GDI/gl.msi", "PCL/pl.msi", "SHEETCAST/broken.msi", "PAGEMILL/p.msi",
       "COPYRELAY/c.msi", "XPS/xps.msi"});
  products_.products[u"broken.msi"] = {0, 1620, u""};  // cannot be opened: left out, later lines still count
  products_.products[u"g.msi"] = {1, 0, u""};
  Sink sink;
  EXPECT_EQ(manager_.BuildModuleLists(&sink, 40), S_OK);
  // The position was 5 and the build was given 40 to advance.
  EXPECT_EQ(sink.position, 45);
  EXPECT_EQ(Ids(manager_.NetworkList()), (std::vector<int>{13, 14, 1, 20, 15, 5}));
  EXPECT_EQ(Ids(manager_.LocalList()), (std::vector<int>{6, 8, 20}));
  // The summary is 3 when nothing on the list is installed, 2 when a part is and 1 when everything
  // is. Here only g.msi is installed, and it is a network module.
  EXPECT_EQ(manager_.GetNetworkSummary(), 2);
  EXPECT_EQ(manager_.GetLocalSummary(), 3);
  // Defaults: the network modules of selection bit 0 with their group; locally the first driver.
  EXPECT_EQ(manager_.NetworkList().GetSelected(14), 1);
  EXPECT_EQ(manager_.NetworkList().GetSelected(13), 1);
  EXPECT_EQ(manager_.NetworkList().GetSelected(20), 0);
  EXPECT_EQ(manager_.LocalList().GetSelected(6), 1);
  EXPECT_EQ(manager_.LocalList().GetSelected(8), 0);
  // The build has to let go of the package database it opened to read the states.
  EXPECT_GE(products_.closes, 1);

  // On NT 6 servers Page Mill stays out of the local list.
  ASSERT_TRUE(platform::SetVersionInfo({VER_PLATFORM_WIN32_NT, 6, 1, 7601, VER_NT_SERVER, u""}));
  Build();
  EXPECT_EQ(Ids(manager_.LocalList()), (std::vector<int>{6, 8}));
  // A position past the end gives -1, not an error.
  EXPECT_EQ(manager_.LocalList().GetIdAt(2), -1);
}

TEST_F(ModuleManagerTest, NetworkOnlyModelStillSummarisedAndSelected) {
  Media(u"1=g.msi\n3=p6.msi\n11=s.msi\n", {"GDI/g.msi", "PCL/p6.msi", "SCANNER/s.msi"});
  products_.products[u"g.msi"] = {1, 0, u""};
  Build();
  // A list without modules counts as having nothing installed and gives 3.
  EXPECT_EQ(manager_.LocalList().Count(), 0u);
  EXPECT_EQ(manager_.GetLocalSummary(), 3);
  EXPECT_EQ(manager_.GetNetworkSummary(), 2);
  // No selection bits: the first network driver and the scanner driver.
  EXPECT_EQ(manager_.NetworkList().GetSelected(1), 1);
  EXPECT_EQ(manager_.NetworkList().GetSelected(3), 0);
  EXPECT_EQ(manager_.NetworkList().GetSelected(11), 1);

  products_.products[u"p6.msi"] = {1, 0, u""};
  // 5 contains the installed bit 1 as well as 4, so the scanner driver counts as installed and the
  // summary goes to 1.
  products_.products[u"s.msi"] = {5, 0, u""};
  Build();
  EXPECT_EQ(manager_.GetNetworkSummary(), 1);
  manager_.ResetSelections();
  // With all three modules installed, a reset finds nothing to check by default.
  EXPECT_EQ(manager_.NetworkList().CountSelected(), 0);
}

// The line names a.msi, but the file on the medium may carry the processor's folder name before
// the extension: in brackets, after an underscore or directly. The last two cases find nothing: an
// empty processor name gives no such variants, and the name "a" has no extension to put one
// before.
TEST_F(ModuleManagerTest, PackageNamedForTheProcessor) {
  const struct {
    const char* present;
    const char* line;
    const char16_t* cpu;
    const char* found;
  } cases[] = {
      {"GDI/a.msi", "a.msi", u"X64", "a.msi"},
      {"GDI/a(X64).msi", "a.msi", u"X64", "a(X64).msi"},
      {"GDI/a_X64.msi", "a.msi", u"X64", "a_X64.msi"},
      {"GDI/aX64.msi", "a.msi", u"X64", "aX64.msi"},
      {"GDI/aX64.msi", "a.msi", u"", ""},
      {"GDI/aX64", "a", u"X64", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.present);
    // The package of the case before would otherwise still be there and could be found instead.
    // The lists are not built here, as GetPackagePath works from the configuration and the medium.
    fs::remove_all(media_);
    Media(u"1=" + platform::Utf8ToWide(c.line) + u"\n", {c.present});
    folder_.cpu = c.cpu;
    const std::u16string path = manager_.GetPackagePath(1);
    // An empty path has an empty file name, which is how a case expects no package.
    EXPECT_EQ(fs::path(platform::WideToUtf8(path)).filename().string(), c.found);
  }
}

TEST_F(ModuleManagerTest, CombinedDriversOfTheInstalledPdl) {
  // Module 7 or 8 installed: whether its product's PDL blocks the other and allows its update.
  const struct {
    int installed;
    const char16_t* pdl;
    bool blocks;
  } cases[] = {
      {8, u"", true},      {8, u"PCL6", true},  {8, u"pcl6", true}, {8, u"PCL5e", false},
      {7, u"PCL5e", true}, {7, u"PCL6", false}, {7, u"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.installed << " " << platform::WideToUtf8(c.pdl));
    Media(u"7=p5.msi\n8=p6.msi\n", {"PCL/p5.msi", "PCL/p6.msi"});
    products_.products.clear();
    // The state is installed and older at once, so whether an update is allowed depends on the PDL
    // alone.
    products_.products[c.installed == 7 ? u"p5.msi" : u"p6.msi"] = {1 | kProductOlderVersion, 0, c.pdl};
    Build();
    const int other = c.installed == 7 ? 8 : 7;
    EXPECT_EQ(manager_.LocalList().IsBlockedBySibling(other), c.blocks);
    EXPECT_EQ(manager_.LocalList().IsInstallable(other), !c.blocks);
    EXPECT_EQ(manager_.LocalList().IsUpdatable(c.installed), c.blocks);
    // An installed driver of its own PDL keeps the other's check cleared.
    manager_.LocalList().SetSelected(c.installed, 0);
    // SetSelected stores the check without applying the rules; they run in PropagateSelection,
    // which is told the module that changed.
    manager_.LocalList().SetSelected(other, 1);
    manager_.PropagateSelection(c.installed);
    EXPECT_EQ(manager_.LocalList().GetSelected(other), c.blocks ? 0 : 1);
  }
}

TEST_F(ModuleManagerTest, SelectionRules) {
  Media(u"6=gl.msi\n8=pl.msi\n9=ps.msi\n14=w.msi\n", {"GDI/gl.msi", "PCL/pl.msi", "PS3/ps.msi", "WATCHPOST/w.msi"});
  products_.products[u"w.msi"] = {1, 0, u""};
  Build();
  ModuleList& local = manager_.LocalList();
  // Module 6 is checked by default as the first local driver. Checking 9 has to clear it, since
  // the local drivers exclude each other.
  local.SetSelected(9, 1);
  EXPECT_TRUE(manager_.PropagateSelection(9));
  EXPECT_EQ(local.GetSelected(6), 0);
  EXPECT_EQ(local.GetSelected(9), 1);
  // The result tells whether another check was changed. The second call finds 6 already cleared
  // and has nothing left to do.
  EXPECT_FALSE(manager_.PropagateSelection(9));

  // The group follows its only child's check, even when the child is installed.
  ModuleList& network = manager_.NetworkList();
  network.SetSelected(14, 1);
  manager_.PropagateSelection(14);
  EXPECT_EQ(network.GetSelected(13), 1);
  network.SetSelected(14, 0);
  manager_.PropagateSelection(14);
  EXPECT_EQ(network.GetSelected(13), 0);
  // A group whose every child is installed is blocked.
  EXPECT_TRUE(network.IsBlockedBySibling(13));
  EXPECT_FALSE(network.HasInstallable());
  EXPECT_EQ(manager_.GetNetworkSummary(), 1);

  // The group's check goes to its children.
  network.SetSelected(13, 1);
  // The child's check was cleared above, so passing the group's check down changes it and gives
  // true.
  EXPECT_TRUE(manager_.PropagateSelection(13));
  EXPECT_EQ(network.GetSelected(14), 1);
}

TEST_F(ModuleManagerTest, RunResultsAndPageQuestions) {
  // 6 and 14 are checked by their selection bit, while 12 and 18 are not. The folder and shortcut
  // questions therefore come from 14 alone, and the device address is first needed once the fax
  // driver 12 is checked.
  Media(u"6=gl.msi,1\n14=w.msi,1\n18=pdf.msi\n12=f.msi\n",
        {"GDI/gl.msi", "WATCHPOST/w.msi", "PDFDIRECTPRINT/pdf.msi", "FAX/f.msi"});
  Build();
  EXPECT_FALSE(manager_.NeedsDeviceAddress());
  EXPECT_TRUE(manager_.NeedsInstallFolder());
  EXPECT_TRUE(manager_.NeedsShortcutChoice());
  manager_.NetworkList().SetSelected(12, 1);
  EXPECT_TRUE(manager_.NeedsDeviceAddress());
  EXPECT_FALSE(manager_.LocalNeedsInstallFolder());
  EXPECT_TRUE(manager_.LocalNeedsUsbConnect());
  // Waiting for the USB device starts after a driver that needs it has been installed, not when it
  // is chosen.
  EXPECT_FALSE(manager_.LocalAwaitsUsbDevice());

  // The worker's results of local module 6.
  manager_.SetProductState(6, 1);
  manager_.SetExitCode(6, 3010);
  manager_.MarkProcessed(6);
  EXPECT_TRUE(manager_.LocalAwaitsUsbDevice());
  EXPECT_TRUE(manager_.LocalAnyProcessed());
  EXPECT_FALSE(manager_.NetworkAnyProcessed());
  EXPECT_EQ(manager_.WasProcessed(6), 1);
  EXPECT_EQ(manager_.LocalList().Records()[0].exitCode, 3010u);
  manager_.MarkUsbConnected();
  EXPECT_FALSE(manager_.LocalAwaitsUsbDevice());

  EXPECT_EQ(manager_.GetInstallStep(manager_.NetworkList(), 14), 1);
  // The step is read from the configuration at each call, so the change works without building the
  // lists again. It moves the utility 14 to step 2; module 6 is not on the network list and gets
  // step 1.
  config_.InstallStep = 2;
  EXPECT_EQ(manager_.GetInstallStep(manager_.NetworkList(), 14), 2);
  EXPECT_EQ(manager_.GetInstallStep(manager_.NetworkList(), 6), 1);
  EXPECT_TRUE(manager_.HasInstallableInStep(manager_.NetworkList(), 2));
}

TEST_F(ModuleManagerTest, InfModelsOfLocalModules) {
  // The INF files are passed as packages so that Media makes their folders; their placeholder text
  // is overwritten below.
  Media(u"6=gl.msi\n8=pl.msi\n", {"GDI/gl.msi", "PCL/pl.msi", "GDI/Printer/x.inf", "PCL/Printer/6/x.inf"});
  // [Manufacturer] names the section M and the platform NTamd64, so the models stand in
  // [M.NTamd64]. Each line there gives a model name, its install section and its hardware id.
  std::ofstream(media_ / "GDI/Printer/x.inf") << "[Version]\nClass=Printer\n[Manufacturer]\nT=M,NTamd64\n"
                                                 "[M.NTamd64]\n\"T G\" = G, USBPRINT\\TervaneA\n";
  std::ofstream(media_ / "PCL/Printer/6/x.inf") << "[Version]\nClass=Printer\n[Manufacturer]\nT=M,NTamd64\n"
                                                   "[M.NTamd64]\n\"T G\" = G, USBPRINT\\TervaneA\n"
                                                   "\"T P\" = P, USBPRINT\\TervaneB\n";
  Build();
  std::vector<std::string> names, ids;
  // names and ids are filled side by side, one entry for each model line. The ids may be left out
  // with null, and an unknown module such as 21 gives 0.
  EXPECT_EQ(manager_.GetInfModels(8, names, &ids), 2);
  EXPECT_EQ(ids, (std::vector<std::string>{"USBPRINT\\TervaneA", "USBPRINT\\TervaneB"}));
  EXPECT_EQ(manager_.GetInfModels(21, names, nullptr), 0);

  std::vector<std::string> found;
  EXPECT_EQ(manager_.FindModelsForHardwareId("USBPRINT\\TervaneA", found), 2);  // once for each module
  EXPECT_EQ(found, (std::vector<std::string>{"T G", "T G"}));
  // An empty or null hardware id must match no model, not each of them.
  EXPECT_EQ(manager_.FindModelsForHardwareId("", found), 0);
  EXPECT_EQ(manager_.FindModelsForHardwareId(nullptr, found), 0);
}

// msiexec answers through the scripted runner: the package's product becomes installed in
// `state` and the run ends with the exit code the test gives for the package.
class ModuleRunTest : public ModuleManagerTest {
 protected:
  // Stands in for msiexec: records the arguments of each start in lines_ and updates products_ as
  // a real run would, so that the manager finds the new state when it asks again.
  void SetUp() override {
    scripted_.SetAnswer([this](const platform::LaunchRequest& request) -> std::optional<int> {
      std::string text;
      // The arguments are joined with "|" so that a space inside one, as in "/opt/Ter vane",
      // cannot be mistaken for a boundary.
      for (const std::string& argument : request.arguments) text += (text.empty() ? "" : "|") + argument;
      lines_.push_back(text);
      // The package is found by its name anywhere in the line, which also matches the product code
      // "{g.msi}" of a removal. A name listed here must therefore not be the end of another
      // package's name. Packages that are not listed end with 0 and keep their state.
      for (auto& [name, code] : exitCodes_)
        if (text.find(platform::WideToUtf8(name)) != std::string::npos) {
          // A removal or the failure 1603 leaves the product not installed; other codes, 3010
          // among them, leave it installed.
          products_.products[name].state = code == 1603 || request.arguments[0] == "/x" ? 0 : 1;
          return code;
        }
      return 0;
    });
  }
  // Like Media, but with a [Feature] section, and the lists are built at once. A test that sets
  // product states afterwards has to call Build again.
  void Load(const std::u16string& lines, std::initializer_list<const char*> packages) {
    for (const char* package : packages) {
      fs::create_directories((media_ / package).parent_path());
      std::ofstream(media_ / package) << "package";
    }
    ASSERT_EQ(rollout_testing::LoadIni(u"[Language]\nENG=1033\n[Device]\nModel=S\n[S]\nModules=M\nFunctions=F\n"
                                       u"[M]\n" +
                                           lines + u"[F]\nSSL=0\n[OS]\nWin7=Win7\n[Feature]\nInstallingProgress=2\n",
                                       config_),
              S_OK);
    Build();
  }
  std::string Pkg(const char* relative) { return (media_ / relative).string(); }

  platform::ScriptedRunner scripted_;
  // scope_ puts the scripted runner in place and refers to it, so it has to be declared after it
  // and is destroyed before it.
  platform::ScopedRunner scope_{scripted_};
  std::vector<std::string> lines_;
  std::map<std::u16string, int> exitCodes_;
};

TEST_F(ModuleRunTest, InstallsTheSelectedModulesAndChecksTheirResults) {
  // The last field of the first line is extra text for msiexec: LANG=en comes back in the expected
  // arguments before REBOOT=R.
  Load(u"1=g.msi,1,0,0,,0,LANG=en\n13=\n14=w.msi,1\n15=c.msi\n", {"GDI/g.msi", "WATCHPOST/w.msi", "COPYRELAY/c.msi"});
  choices_.connection = 1;
  choices_.deviceAddress = CIPAddress(u"127.0.0.1");
  choices_.SetNetworkInstallFolder(u"/opt/Ter vane");
  choices_.SetProgramFolder(u"Tervane");
  exitCodes_ = {{u"g.msi", 3010}, {u"w.msi", 0}};
  manager_.NetworkList().SetSelected(15, 0);
  // 1 means that nothing went wrong in starting, so the group and the unchecked module give it
  // too. How msiexec itself ended is in the record's exit code.
  for (int id : {1, 13, 14, 15}) EXPECT_EQ(manager_.InstallModule(id, choices_), 1) << id;
  ASSERT_EQ(lines_.size(), 2u);  // 13 starts nothing; 15 is not selected
  // The driver gets the device's address but no folder; the utility below gets the folder and
  // shortcut properties but no address.
  EXPECT_EQ(lines_[0], "/i|" + Pkg("GDI/g.msi") + "|/qb|LANG=en|REBOOT=R|ADDRESSE=127.0.0.1");
  EXPECT_EQ(lines_[1],
            "/i|" + Pkg("WATCHPOST/w.msi") +
                "|/qb|REBOOT=R|ADDSHORTCUT=FALSE|ADDSTARTUP=FALSE|INSTALLDIR=/opt/Ter vane|STARTFOLDER=Tervane");
  EXPECT_EQ(manager_.NetworkList().Record(1)->exitCode, 3010u);
  EXPECT_EQ(manager_.NetworkList().Record(1)->productState, 1u);
  // The group counts as processed although it starts nothing, while an unchecked module does not.
  EXPECT_EQ(manager_.WasProcessed(13), 1);
  EXPECT_EQ(manager_.WasProcessed(15), 0);
  EXPECT_EQ(manager_.GetInstallStep(manager_.NetworkList(), 14), 1);

  // 7 is neither of the possible answers, so the 0 below shows that the check has written it.
  int reboot = 7;
  EXPECT_TRUE(manager_.CheckInstallResults(manager_.NetworkList(), &reboot));
  // Exit code 3010 alone does not ask for a restart here; the check also looks for a RunOnce value
  // named after the product code. Once "{g.msi}" is written there, the answer becomes 1.
  EXPECT_EQ(reboot, 0);
  platform::RegistryKey runOnce;
  ASSERT_EQ(runOnce.Create(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"), 0);
  ASSERT_EQ(runOnce.WriteString(u"{g.msi}", u"msiexec /resume"), 0);
  EXPECT_TRUE(manager_.CheckInstallResults(manager_.NetworkList(), &reboot));
  EXPECT_EQ(reboot, 1);
  // One processed module with a failure makes the whole result false, even though the others
  // succeeded. The restart answer may be left out with null.
  manager_.SetExitCode(14, 1603);
  EXPECT_FALSE(manager_.CheckInstallResults(manager_.NetworkList(), nullptr));
}

TEST_F(ModuleRunTest, AFailedStartIsNoSuccess) {
  Load(u"1=g.msi,1\n", {"GDI/g.msi"});
  choices_.connection = 1;
  // No exit code at all means that msiexec could not be started, which is different from a run
  // that ends with an error.
  scripted_.SetAnswer([](const platform::LaunchRequest&) { return std::nullopt; });
  EXPECT_EQ(manager_.InstallModule(1, choices_), 0);
  EXPECT_EQ(manager_.NetworkList().Record(1)->productState, 0u);
  // The module still counts as processed, so the result check below includes it and reports the
  // failure.
  EXPECT_EQ(manager_.WasProcessed(1), 1);
  EXPECT_FALSE(manager_.CheckInstallResults(manager_.NetworkList(), nullptr));
}

TEST_F(ModuleRunTest, RemovesAndUpdatesInstalledModules) {
  Load(u"1=g.msi\n12=f.msi\n14=w.msi\n", {"GDI/g.msi", "FAX/f.msi", "WATCHPOST/w.msi"});
  choices_.connection = 1;
  // The three states lead to three ways: 1 is installed and gets removed, 12 is older and gets
  // updated in place, and 14 is older and in another language and gets replaced.
  products_.products[u"g.msi"].state = 1;
  products_.products[u"f.msi"].state = kProductOlderVersion;
  products_.products[u"w.msi"].state = kProductOlderVersion | kProductOtherLanguage;
  products_.values[u"w.msi/InstallLocation"] = u"/opt/Tervane/Watch Post";
  Build();
  exitCodes_ = {{u"g.msi", 0}, {u"f.msi", 0}, {u"w.msi", 0}};
  EXPECT_EQ(manager_.UninstallModule(1, choices_), 1);
  EXPECT_EQ(manager_.UninstallModule(1, choices_), 1);  // no longer installed: nothing started
  // A removal does not mark the module as processed, so it stays out of the check of installation
  // results.
  EXPECT_EQ(manager_.NetworkList().Record(1)->processed, 0);
  EXPECT_EQ(manager_.InstallOrUpdateModule(1, choices_), 1);  // not installed: nothing to do
  EXPECT_EQ(manager_.InstallOrUpdateModule(12, choices_), 1);
  // Another language: the installed settings are kept, the old product removed, the new installed.
  EXPECT_EQ(manager_.InstallOrUpdateModule(14, choices_), 1);
  // The replacement installs 14 although it was not checked, and its check is clear again
  // afterwards.
  EXPECT_EQ(manager_.NetworkList().GetSelected(14), 0);
  ASSERT_EQ(lines_.size(), 4u);
  EXPECT_EQ(lines_[0], "/x|{g.msi}|/qb|REBOOT=R");
  // An update in place installs the new package over the product. The v in the mode makes Windows
  // Installer use this package instead of its cached copy.
  EXPECT_EQ(lines_[1], "/i|" + Pkg("FAX/f.msi") + "|/qb|REINSTALLMODE=vomus|REINSTALL=ALL|REBOOT=R");
  EXPECT_EQ(lines_[2], "/x|{w.msi}|/qb|REBOOT=R");
  // The stored folder is "/opt/Tervane/Watch Post". Its last part is the module's own folder and
  // is cut off, so INSTALLDIR is the folder above it.
  EXPECT_EQ(lines_[3], "/i|" + Pkg("WATCHPOST/w.msi") +
                           "|/qb|REBOOT=R|ADDSHORTCUT=FALSE|ADDSTARTUP=FALSE|INSTALLDIR=/opt/Tervane/|STARTFOLDER=OEM");
  EXPECT_EQ(manager_.WasProcessed(12), 1);
  EXPECT_EQ(manager_.NetworkList().Record(14)->productState, 1u);
}

TEST_F(ModuleRunTest, DriverRemovalOnWindows2000RestartsTheSpooler) {
  ASSERT_TRUE(platform::SetVersionInfo({VER_PLATFORM_WIN32_NT, 5, 0, 2195, VER_NT_WORKSTATION, u""}));
  Load(u"1=g.msi\n14=w.msi\n", {"GDI/g.msi", "WATCHPOST/w.msi"});
  choices_.connection = 1;
  // No exit codes are set, so the script answers 0 and leaves both states at 1; the test looks at
  // the spooler and the order of the lines.
  products_.products[u"g.msi"].state = 1;
  products_.products[u"w.msi"].state = 1;
  Build();
  // A spooler stopped by hand is started again before the driver goes; a utility leaves it alone.
  ASSERT_TRUE(platform::SetSpoolerServiceState(SERVICE_STOPPED));
  EXPECT_EQ(manager_.UninstallModule(14, choices_), 1);
  EXPECT_EQ(platform::SpoolerServiceState(), SERVICE_STOPPED);
  EXPECT_EQ(manager_.UninstallModule(1, choices_), 1);
  EXPECT_EQ(platform::SpoolerServiceState(), SERVICE_RUNNING);
  EXPECT_EQ(lines_, (std::vector<std::string>{"/x|{w.msi}|/qb|REBOOT=R", "/x|{g.msi}|/qb|REBOOT=R"}));
}

TEST_F(ModuleRunTest, StoredFoldersPassTheTypedFolderCheck) {
  Load(u"14=w.msi\n", {"WATCHPOST/w.msi"});
  products_.products[u"w.msi"].state = kProductOlderVersion;
  Build();
  // A stored location replaces the chosen folder only if it passes the check for typed folders,
  // which refuses the quote and the colon. The module's own folder is cut from the end, with or
  // without a slash behind it; "/srv/Tools" does not end in it and is taken whole.
  const struct {
    const char16_t* location;
    const char16_t* folder;
  } cases[] = {
      {u"/opt/x\" EVIL=\"1", u"/opt/mine"},  // a quote would end the property and add another
      {u"/opt/a:b/WATCHPOST", u"/opt/mine"},
      {u"/srv/Tervane/WATCHPOST/", u"/srv/Tervane/"},
      {u"/srv/Tools", u"/srv/Tools"},
      {u"WATCHPOST", u"/opt/mine"},  // nothing before the module's own folder: kept
  };
  for (const auto& c : cases) {
    // Both folders are set again for each case, so a refused location shows as "/opt/mine" and not
    // as the folder accepted in the case before.
    choices_.SetNetworkInstallFolder(u"/opt/mine");
    choices_.SetLocalInstallFolder(u"/opt/mine");
    products_.values[u"w.msi/InstallLocation"] = c.location;
    // The location is stored once but goes to both the network and the local folder.
    manager_.LoadInstalledSettings(14, choices_);
    EXPECT_EQ(choices_.GetInstallFolder(), c.folder) << platform::WideToUtf8(c.location);
    EXPECT_EQ(choices_.GetLocalInstallFolder(), c.folder);
  }
}

}  // namespace
}  // namespace rollout
