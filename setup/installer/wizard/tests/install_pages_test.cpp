// The network and local installation pages, the machine settings page and the end pages on a
// medium whose modules the test installs, in the real frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "install_media.h"
#include "lrc/lrc_reader.h"
#include "platform/launcher.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"
#include "rollout_ui/device_address_fields.h"
#include "rollout_ui/install_page_rules.h"
#include "rollout_ui/module_choice_pages.h"
#include "rollout_ui/module_confirm_pages.h"
#include "rollout_ui/page_index.h"
#include "rollout_ui/pages.h"
#include "rollout_ui/rollout_app.h"
#include "rollout_ui/setup_choice_pages.h"

namespace rollout {
namespace {

// Model A authenticates users, model B does not; both offer a network printer driver, a fax
// driver, the utilities with the device monitor, and two local drivers.
constexpr char16_t kMedium[] =
    u"[Language]\nENG=1033\n[Device]\nA=SA\nB=SB\n[SA]\nModules=M\nFunctions=FA\n[SB]\nModules=M\nFunctions=FB\n"
    u"[M]\n1=p.msi\n12=f.msi\n13=\n14=w.msi\n6=g.msi\n17=c.msi\n[FA]\nUserAuthenticate=1\nInformationServer=1\n"
    u"[FB]\nUserAuthenticate=0\n[OS]\nWin7=Win7\n[Feature]\nBackToTop=1\n";

// One run of the wizard over the medium, on a network (1) or local (0) connection.
struct Wizard {
  // The ini is written before InitInstance, and the connection is set after it, on the document of
  // the started app. A failed start returns early, so a caller must check started before it uses
  // the document or the frame.
  explicit Wizard(int connection, const std::u16string& medium = kMedium) {
    rollout_ui_testing::WriteSettingIni(medium);
    started = app.InitInstance(maker);
    if (!started) return;
    app.GetMainFrame()->show();
    Document().Choices().connection = connection;
  }
  CRolloutDoc& Document() { return *app.GetDocument(); }
  // Goes to the page and hands it out. Tests keep this pointer across later moves, as going back
  // to a page shows the same object.
  CFormInstallerBase* Go(int index) {
    app.GoToPage(index);
    return app.Page(index);
  }
  QWidget* Shown() const { return app.GetMainFrame()->GetActiveView(); }
  // The page's look and its labels.
  void Check(QWidget* page, const char* name) {
    platform_testing::SaveScreenshot(*app.GetMainFrame(), name);
    EXPECT_EQ(platform_testing::MnemonicFaults(*page), std::vector<std::string>{}) << name;
    EXPECT_EQ(platform_testing::CutTextFaults(*page), std::vector<std::string>{}) << name;
  }

  // Declared before app, so the app goes first while its maker and the products it holds are still
  // there.
  rollout_ui_testing::InstallDocumentMaker maker;
  CRolloutApp app;
  bool started = false;
};

class InstallPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Done before a wizard starts, as the document loads the authentication library from the
    // media's Utility folder.
    rollout_ui_testing::PutSuiteLibraries();
    previousHook_ = platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      asked_.push_back(request.text);
      return IDOK;
    });
  }
  void TearDown() override { platform::SetMessageBoxHook(previousHook_); }

  Wizard& Start(int connection = 1) {
    // A value has to be returned, so a failed start is reported with EXPECT and the test goes on.
    // Call it once per test: a second wizard would be built before the first one is released.
    wizard_ = std::make_unique<Wizard>(connection);
    EXPECT_TRUE(wizard_->started);
    return *wizard_;
  }
  static void Click(QWidget* page, int id) {
    auto* button = page->findChild<QAbstractButton*>(QString::number(id));
    // ASSERT leaves only this helper, so after a missing button the test runs on without the
    // click.
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  static void LeaveEdit(QWidget* edit) {
    // Sent by hand, so the edit needs neither the focus nor an active window.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
  }

  std::unique_ptr<Wizard> wizard_;
  platform::MessageBoxHook previousHook_;
  std::vector<std::u16string> asked_;
};

const std::u16string kInvalidAddress = u"The Address is not valid.  Please enter a valid address and try again.";

TEST_F(InstallPagesTest, AddressPageRefusesZeroAndStoresOnNextOrBack) {
  Wizard& w = Start();
  auto* page = w.Go(kPageNetworkInputIP);
  ASSERT_EQ(w.Shown(), page);
  auto* address = page->findChild<CIPAddressCtrl*>("5064");
  auto* port = page->findChild<QLineEdit*>("5103");
  auto* shortcut = page->findChild<QCheckBox*>("5093");
  ASSERT_TRUE(address && port && shortcut);
  EXPECT_TRUE(shortcut->isVisible());  // model A has an information server
  DWORD value = 0;
  address->GetAddress(value);
  EXPECT_EQ(value, 0xC0A8010Au);  // the document's 192.168.1.10
  EXPECT_EQ(port->text(), "80");
  w.Check(page, "rollout_network_address");

  address->SetAddress(0);
  Click(page, 5021);
  EXPECT_EQ(asked_, std::vector<std::u16string>{kInvalidAddress});
  EXPECT_EQ(w.Shown(), page);

  // A port above 65535 is not stored as another port.
  const InstallChoices& choices = w.Document().Choices();
  // The first part of an address is the highest byte: 0A 01 02 03 is 10.1.2.3.
  address->SetAddress(0x0A010203);
  // Cut to 16 bits, 70000 would be 4464. The page drops it instead and the stored 80 stays, while
  // the address typed beside it is stored and the wizard goes on.
  port->setText("70000");
  Click(page, 5021);
  EXPECT_EQ(choices.deviceAddress.Format(), u"10.1.2.3");
  EXPECT_EQ(choices.httpPort, 80);
  EXPECT_EQ(w.app.CurrentIndex(), 5);

  w.app.Back();
  address->SetAddress(0x0A000009);
  port->setText("8080");
  shortcut->setChecked(true);
  // 5022 goes back. It stores the edits as 5021 does, so nothing typed is lost on the way.
  Click(page, 5022);
  EXPECT_EQ(choices.deviceAddress.Format(), u"10.0.0.9");
  EXPECT_EQ(choices.httpPort, 8080);
  EXPECT_EQ(choices.printerShortcut, 1);
}

TEST_F(InstallPagesTest, PortEditShowsWhatItWouldStoreWhenLeft) {
  Wizard& w = Start();
  auto* port = w.Go(kPageNetworkInputIP)->findChild<QLineEdit*>("5103");
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"0", "1"}, {"", "80"}, {"70000", "80"}, {"8080", "8080"}};
  // The four inputs show the rule: 0 is raised to 1, an empty or too large number gives way to the
  // stored 80, and a valid one stays. Because nothing is stored, one case does not touch the next.
  for (const auto& c : cases) {
    port->setText(c.typed);
    LeaveEdit(port);
    EXPECT_EQ(port->text(), c.shown) << c.typed;
  }
  EXPECT_EQ(w.Document().Choices().httpPort, 80);  // leaving the edit stores nothing
  // Five digits hold 65535 but also 70000, so the range check is still needed.
  EXPECT_EQ(port->maxLength(), 5);
}

TEST_F(InstallPagesTest, MachineSettingsDisplaysTheTypedAddress) {
  Wizard& w = Start();
  platform::ScriptedRunner runner;
  platform::ScopedRunner scoped(runner);
  auto* page = w.Go(kPageSetting);
  ASSERT_EQ(w.Shown(), page);
  w.Check(page, "rollout_machine_settings");
  auto* address = page->findChild<CIPAddressCtrl*>("5064");
  auto* port = page->findChild<QLineEdit*>("5103");
  address->SetAddress(0x0A000007);
  port->setText("8080");
  Click(page, 5073);
  ASSERT_EQ(runner.Requests().size(), 1u);
  EXPECT_EQ(runner.Requests()[0].kind, platform::LaunchRequest::Kind::Open);
  EXPECT_EQ(runner.Requests()[0].target, "http://10.0.0.7:8080/index.htm?pid=AdminLoginForm&aid=0");
  // Display stores the port but not the address.
  InstallChoices& choices = w.Document().Choices();
  EXPECT_EQ(choices.httpPort, 8080);
  EXPECT_EQ(choices.deviceAddress.Format(), u"192.168.1.10");

  // A port of 0 leaves the stored port.
  port->setText("0");
  Click(page, 5073);
  // 8080 is what the first click stored, so the target is the same as before.
  EXPECT_EQ(runner.Requests().back().target, "http://10.0.0.7:8080/index.htm?pid=AdminLoginForm&aid=0");

  // Leaving by "< Back" stores; showing again loads the document.
  address->SetAddress(0x0A000008);
  Click(page, 5022);
  EXPECT_EQ(choices.deviceAddress.Format(), u"10.0.0.8");
  // Set in the document behind the page's back, to show that the page reads it again when shown
  // and does not keep its old text.
  choices.httpPort = 631;
  w.Go(kPageSetting);
  EXPECT_EQ(port->text(), "631");
}

// The document after an installation: modules run (processed, installed), printers added.
struct RunState {
  const char* what;
  std::vector<int> ran;
  bool withAuthentication;
  const char16_t* model;
  std::vector<std::u16string> printers, faxPrinters;
  bool settings;
};

TEST_F(InstallPagesTest, NetworkEndPageLeadsToTheSettingsPageOnlyWhenItCanWork) {
  const RunState cases[] = {
      {"printer driver run", {1}, true, u"A", {u"P"}, {}, true},
      {"no module with the settings page run", {12}, true, u"A", {u"P"}, {}, false},
      {"no authentication library", {1}, false, u"A", {u"P"}, {}, false},
      {"model without user authentication", {1}, true, u"B", {u"P"}, {}, false},
      {"no new printer", {1}, true, u"A", {}, {}, false},
      {"fax printers only, monitor not run", {1, 12}, true, u"A", {}, {u"F"}, false},
      {"fax printers only, monitor run", {12, 14}, true, u"A", {}, {u"F"}, true},
  };
  // The rows start from one that passes and then take away one condition each: the module, the
  // library, the model, the printer. With fax printers alone module 14 has to have run: {1, 12}
  // fails and {12, 14} passes.
  for (const auto& c : cases) {
    Wizard w(1);
    ASSERT_TRUE(w.started) << c.what;
    CRolloutDoc& document = w.Document();
    document.Devices().SelectByName(c.model);
    // Asserted before the unload below, so that the library is known to be missing in just the
    // cases that ask for it.
    ASSERT_NE(document.Authentication().Module(), nullptr) << c.what;
    if (!c.withAuthentication) document.Authentication().Unload();
    ModuleList& list = document.Modules().NetworkList();
    for (const int id : c.ran) {
      list.SetSelected(id, 1);
      list.SetProductState(id, 1);
      list.MarkProcessed(id);
    }
    document.Choices().SetNewPrinterNames(c.printers);
    document.Choices().SetNewFaxPrinterNames(c.faxPrinters);
    EXPECT_EQ(CanShowSettings(document), c.settings) << c.what;

    auto* page = w.Go(6);
    ASSERT_EQ(w.Shown(), page) << c.what;
    // Back to Top only where Finish ends the installer.
    EXPECT_EQ(page->Control(5113)->isVisible(), !c.settings) << c.what;
    if (c.settings) w.Check(page, "rollout_network_end_settings");
    // Where the settings page can work, Finish goes to page 8 and the installer keeps its lock.
    // Otherwise it stays at 6 and the lock is released, which shows that the installer has ended.
    Click(page, 5005);
    EXPECT_EQ(w.app.CurrentIndex(), c.settings ? 8 : 6) << c.what;
    EXPECT_EQ(w.app.HoldsInstanceLock(), c.settings) << c.what;
  }
}

TEST_F(InstallPagesTest, NetworkEndPageBackToTop) {
  Wizard& w = Start();
  auto* page = w.Go(6);
  EXPECT_TRUE(page->Control(5113)->isVisible());
  w.Check(page, "rollout_network_end");
  Click(page, 5113);
  EXPECT_EQ(w.app.CurrentIndex(), kPageSelectMenu);
  EXPECT_TRUE(w.app.ReturnedToTop());
}

TEST_F(InstallPagesTest, LocalEndPageEndsTheInstallerEvenWithAuthentication) {
  Wizard& w = Start(0);
  // Makes sure the library is there. Without this the installer could end just because it was
  // missing, and the test would prove nothing about local installs.
  ASSERT_NE(w.Document().Authentication().Module(), nullptr);
  ModuleList& list = w.Document().Modules().LocalList();
  list.SetSelected(6, 1);
  list.SetProductState(6, 1);
  list.MarkProcessed(6);
  w.Document().Choices().SetNewPrinterNames({u"P"});
  auto* page = w.Go(24);
  EXPECT_TRUE(page->Control(5113)->isVisible());
  w.Check(page, "rollout_local_end");
  Click(page, 5005);
  EXPECT_FALSE(w.app.HoldsInstanceLock());
}

TEST_F(InstallPagesTest, InstallationFolderPages) {
  for (const int connection : {1, 0}) {
    Wizard w(connection);
    ASSERT_TRUE(w.started);
    InstallChoices& choices = w.Document().Choices();
    const bool network = connection == 1;
    // Reads the choices on each call, so the later checks see what the page has stored by then.
    const auto stored = [&] { return network ? choices.GetInstallFolder() : choices.GetLocalInstallFolder(); };
    // Pending: the monitor asks for a program folder next on the network; a local driver for nothing.
    w.Document().Modules().ByConnection().SetSelected(network ? 14 : 6, 1);
    const int index = network ? 10 : 22;
    auto* page = w.Go(index);
    auto* edit = page->findChild<QLineEdit*>("5042");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text().toStdU16String(), stored());
    w.Check(page, network ? "rollout_network_folder" : "rollout_local_folder");

    asked_.clear();
    // An empty name and one with a bar are each refused with a message, and the page stays; hence
    // the two messages counted below.
    for (const char* bad : {"", "C:/a|b"}) {
      edit->setText(bad);
      Click(page, 5021);
      EXPECT_EQ(w.app.CurrentIndex(), index) << bad;
    }
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_EQ(asked_[0], u"File names cannot be empty");

    // Browse stores the choice at once.
    const auto previous = CFormInstallerBase::SetFolderPickerForTesting(
        [](const std::u16string&, QWidget*) { return std::u16string(u"/opt/chosen"); });
    // The picker is replaced for this one click and put back at once, before a check can leave the
    // test.
    Click(page, 5014);
    CFormInstallerBase::SetFolderPickerForTesting(previous);
    EXPECT_EQ(edit->text(), "/opt/chosen");
    EXPECT_EQ(stored(), u"/opt/chosen");

    edit->setText("/opt/typed");
    Click(page, 5021);
    EXPECT_EQ(stored(), u"/opt/typed");
    EXPECT_EQ(w.app.CurrentIndex(), network ? 11 : 23);
  }
}

TEST_F(InstallPagesTest, ProgramFolderPagesListTheStartMenuFolders) {
  namespace fs = std::filesystem;
  const fs::path user = platform::KnownFolder(platform::Folder::Programs);
  const fs::path common = platform::KnownFolder(platform::Folder::CommonPrograms);
  // Alpha lies in both places and must be listed once. The file beside the folders must not be
  // listed at all.
  for (const fs::path& folder : {user / "Zeta", user / "Alpha", common / "Common Tools", common / "Alpha"})
    fs::create_directories(folder);
  std::ofstream(user / "file.lnk") << "x";
  for (const int connection : {1, 0}) {
    Wizard w(connection);
    ASSERT_TRUE(w.started);
    InstallChoices& choices = w.Document().Choices();
    // This is only the start of a folder's name and in another case, yet it selects Common Tools,
    // while the edit keeps the text as stored.
    choices.SetProgramFolder(u"com");
    const bool network = connection == 1;
    w.Document().Modules().ByConnection().SetSelected(network ? 14 : 6, 1);
    const int index = network ? 11 : 34;
    auto* page = w.Go(index);
    auto* list = page->findChild<QListWidget*>("5062");
    auto* edit = page->findChild<QLineEdit*>("5061");
    ASSERT_TRUE(list && edit);
    QStringList names;
    for (int row = 0; row < list->count(); ++row) names << list->item(row)->text();
    EXPECT_EQ(names, QStringList({"Alpha", "Common Tools", "Zeta"}));
    EXPECT_EQ(edit->text(), "com");
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(), "Common Tools");
    w.Check(page, network ? "rollout_network_program_folder" : "rollout_local_program_folder");

    // Row 2 is Zeta in the sorted list. A new selection is stored at once and copied to the edit.
    list->setCurrentRow(2);
    EXPECT_EQ(choices.GetProgramFolder(), u"Zeta");
    EXPECT_EQ(edit->text(), "Zeta");
    edit->setText("My Tools");
    LeaveEdit(edit);
    EXPECT_EQ(choices.GetProgramFolder(), u"My Tools");

    asked_.clear();
    edit->setText("a:b");
    Click(page, 5021);
    EXPECT_EQ(asked_.size(), 1u);
    EXPECT_EQ(w.app.CurrentIndex(), index);
    edit->setText("Tools");
    Click(page, 5021);
    EXPECT_EQ(choices.GetProgramFolder(), u"Tools");
    // The monitor asks for its start-up choice next; a local driver for nothing.
    EXPECT_EQ(w.app.CurrentIndex(), network ? 12 : 23);
  }
}

TEST_F(InstallPagesTest, AlreadyInstalledPagesLeadToTheUpdateEnd) {
  for (const int connection : {1, 0}) {
    Wizard w(connection);
    ASSERT_TRUE(w.started);
    const int index = connection == 1 ? 27 : 28;
    auto* page = w.Go(index);
    EXPECT_EQ(static_cast<QLabel*>(page->Control(5075))->text(), "The latest version software is already installed.");
    w.Check(page, connection == 1 ? "rollout_network_already" : "rollout_local_already");
    Click(page, 5005);
    EXPECT_EQ(w.app.CurrentIndex(), 26);
    // Back returns to the page the end page was reached from, 27 or 28, although both lead to the
    // same 26.
    w.app.Back();
    EXPECT_EQ(w.app.CurrentIndex(), index);
  }
}

// With InstallStep 2 the drivers come first and the utilities on a page of their own.
TEST_F(InstallPagesTest, DriverAndUtilityListsLeadOnByTheirChecks) {
  std::u16string medium = kMedium;
  // The medium's last section is [Feature], so a line added at the end falls into it. A section
  // appended to kMedium later would take InstallStep away from it.
  medium += u"InstallStep=2\n";
  for (const int connection : {1, 0}) {
    Wizard w(connection, medium);
    ASSERT_TRUE(w.started);
    const bool network = connection == 1;
    const int driversIndex = network ? 9 : 21, utilitiesIndex = network ? 30 : 32;
    w.Document().Modules().ResetSelections();  // the user unchecked the typical selection
    auto* drivers = static_cast<CFormModuleChoiceBase*>(w.Go(driversIndex));
    ASSERT_NE(drivers->Box(network ? 1 : 6), nullptr);
    // On the network module 14 belongs to step 2, so the driver page has no box for it.
    EXPECT_EQ(drivers->Box(14), nullptr);
    w.Check(drivers, network ? "rollout_network_drivers" : "rollout_local_drivers");
    asked_.clear();
    Click(drivers, 5021);
    if (network) {
      // Nothing checked, but the monitor is left for the utility page.
      EXPECT_EQ(w.app.CurrentIndex(), utilitiesIndex);
      auto* utilities = static_cast<CFormModuleChoiceBase*>(w.app.Page(utilitiesIndex));
      ASSERT_NE(utilities->Box(14), nullptr);
      EXPECT_EQ(utilities->Box(1), nullptr);
      w.Check(utilities, "rollout_network_utilities");
      Click(utilities, 5021);
      EXPECT_EQ(asked_, std::vector<std::u16string>{u"Please select the item you want to install."});
      EXPECT_EQ(w.app.CurrentIndex(), utilitiesIndex);
      // With 14 checked, Next stores the check in the list and goes to page 10, as the monitor
      // needs an installation folder.
      QTest::mouseClick(utilities->Box(14), Qt::LeftButton);
      Click(utilities, 5021);
      EXPECT_EQ(w.Document().Modules().NetworkList().GetSelected(14), 1);
      EXPECT_EQ(w.app.CurrentIndex(), 10);
    } else {
      // The local list has no utility: nothing pending stays with the message.
      EXPECT_EQ(asked_, std::vector<std::u16string>{u"Please select the item you want to install."});
      EXPECT_EQ(w.app.CurrentIndex(), driversIndex);
      QTest::mouseClick(drivers->Box(6), Qt::LeftButton);
      Click(drivers, 5021);
      EXPECT_EQ(w.Document().Modules().LocalList().GetSelected(6), 1);
      EXPECT_EQ(w.app.CurrentIndex(), 23);
    }
  }
}

// The start-up and shortcut lists show the pending modules offering them and store their checks.
TEST_F(InstallPagesTest, StartupAndShortcutPagesStoreTheirChecksAndGoOnAlongTheChain) {
  Wizard& w = Start();
  ModuleList& list = w.Document().Modules().NetworkList();
  // Clears the selection made at the start, so that module 14 is the only pending one and the page
  // has one box.
  list.ResetSelections();
  list.SetSelected(14, 1);  // the monitor offers both choices
  auto* startup = static_cast<CFormSetupChoiceBase*>(w.Go(12));
  ASSERT_NE(startup->Box(14), nullptr);
  EXPECT_EQ(startup->Box(1), nullptr);
  EXPECT_FALSE(startup->Box(14)->isChecked());
  EXPECT_EQ(startup->Box(14)->geometry(), QRect(370, 210, 380, 30));
  w.Check(startup, "rollout_network_startup");
  QTest::mouseClick(startup->Box(14), Qt::LeftButton);
  Click(startup, 5021);
  EXPECT_EQ(list.Record(14)->startupChoice, 1);
  // Each page writes its own field: the start-up check leaves the shortcut choice at 0.
  EXPECT_EQ(list.Record(14)->shortcutChoice, 0);
  ASSERT_EQ(w.app.CurrentIndex(), 13);

  // "< Back" stores the shortcut's check first.
  auto* shortcut = static_cast<CFormSetupChoiceBase*>(w.app.Page(13));
  ASSERT_NE(shortcut->Box(14), nullptr);
  w.Check(shortcut, "rollout_network_shortcut");
  QTest::mouseClick(shortcut->Box(14), Qt::LeftButton);
  Click(shortcut, 5022);
  EXPECT_EQ(list.Record(14)->shortcutChoice, 1);
  EXPECT_EQ(w.app.CurrentIndex(), 12);
  // The check made on page 12 is still there after the move to page 13 and back.
  EXPECT_TRUE(startup->Box(14)->isChecked());

  // The printer driver asks for the address page after the shortcuts; without it the chain ends.
  list.SetSelected(1, 1);
  // The way on follows the selection: with module 1 checked the same page leads to the address
  // page, and further down, with it unchecked, to 5.
  w.Go(13);
  Click(shortcut, 5021);
  EXPECT_EQ(w.app.CurrentIndex(), kPageNetworkInputIP);
  list.SetSelected(1, 0);
  w.Go(13);
  Click(shortcut, 5021);
  EXPECT_EQ(w.app.CurrentIndex(), 5);

  // Shown again, the lists follow the selection.
  list.SetSelected(14, 0);
  // The page object stays, but its boxes are made for the pending modules, so the one for 14 is
  // gone; a box pointer must not be kept across this.
  w.Go(12);
  EXPECT_EQ(startup->Box(14), nullptr);
}

TEST_F(InstallPagesTest, LocalShortcutPageLeadsToTheConfirmation) {
  std::u16string medium = kMedium;
  // The 9 characters replaced are 17=c.msi with its line break, so module 20 lands in [M] and not
  // at the end of the ini, in [Feature].
  medium.replace(medium.find(u"17=c.msi\n"), 9, u"17=c.msi\n20=m.msi\n");
  Wizard w(0, medium);
  ASSERT_TRUE(w.started);
  ModuleList& list = w.Document().Modules().LocalList();
  ASSERT_TRUE(list.Contains(20));
  list.ResetSelections();
  list.SetSelected(20, 1);
  auto* page = static_cast<CFormSetupChoiceBase*>(w.Go(35));
  ASSERT_NE(page->Box(20), nullptr);
  EXPECT_EQ(static_cast<QLabel*>(page->Control(5075))->text(),
            "Select the applications to add a shortcut to the desktop.");
  w.Check(page, "rollout_local_shortcut");
  QTest::mouseClick(page->Box(20), Qt::LeftButton);
  Click(page, 5021);
  EXPECT_EQ(list.Record(20)->shortcutChoice, 1);
  // The network list has records of its own, and where it has module 20 the local check must not
  // reach it.
  if (auto network = w.Document().Modules().NetworkList().Record(20)) EXPECT_EQ(network->shortcutChoice, 0);
  EXPECT_EQ(w.app.CurrentIndex(), 23);
}

// Every network module of the catalogue, each with its package.
constexpr char16_t kEveryNetworkModule[] =
    u"[Language]\nENG=1033\n[Device]\nA=SA\n[SA]\nModules=M\nFunctions=FA\n[M]\n1=1.msi\n2=2.msi\n3=3.msi\n"
    u"4=4.msi\n5=5.msi\n11=11.msi\n12=12.msi\n13=\n14=14.msi\n15=15.msi\n16=16.msi\n17=17.msi\n18=18.msi\n"
    u"19=19.msi\n20=20.msi\n[FA]\nUserAuthenticate=1\n[OS]\nWin7=Win7\n[Feature]\nInstallStep=1\n";

TEST_F(InstallPagesTest, ConfirmationOfAFullListEndsInMoreWithTheWholeListAsTooltip) {
  Wizard w(1, kEveryNetworkModule);
  ASSERT_TRUE(w.started);
  ModuleList& list = w.Document().Modules().NetworkList();
  for (std::size_t i = 0; i < list.Count(); ++i) list.SetSelected(list.GetIdAt(i), 1);
  // The list has to outgrow the heading's rectangle; a short one would fit and never end in More.
  ASSERT_GE(list.Count(), 12u);
  auto* page = static_cast<CFormNetworkConfirmInstallation*>(w.Go(5));
  // The modules' names are the list pages' texts, known once a list page exists.
  std::u16string all;
  // Builds the expected tooltip in the page's layout: one line per row, a tab before a row with no
  // parent, and a carriage return and line feed at the end.
  for (std::size_t i = 0; i < list.Count(); ++i)
    all += (list.GetParentAt(i) == -1 ? u"\t" : u"") + CLrcReader::LoadString(list.GetNameIdAt(i)) + u"\r\n";
  // Guards the comparison: had the names loaded empty, both texts could agree and prove nothing.
  ASSERT_NE(all.find(u"GDI Printer Driver"), std::u16string::npos);
  QList<CInstallerBaseStatic*> lines;
  // The lines are known by the ids 15501 to 15520. A name that is no number gives 0 in toInt() and
  // falls out.
  for (auto* line : page->findChildren<CInstallerBaseStatic*>())
    if (line->objectName().toInt() > 15500 && line->objectName().toInt() <= 15520) lines << line;
  // findChildren gives no order by place, so the lines are sorted from top to bottom before the
  // last is taken.
  std::sort(lines.begin(), lines.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.back()->text(), "More");
  // The last line that fits: two more rows would pass the bottom of the heading's rectangle.
  const int bottom = page->Control(5075)->geometry().bottom() + 1;
  EXPECT_LE(lines.back()->y() + 26, bottom);
  EXPECT_GT(lines.back()->y() + 2 * 26, bottom);
  EXPECT_EQ(page->ConfirmListTooltipText(), all);
  w.Check(page, "rollout_network_confirm_more");

  QToolTip::hideText();
  // The line asked is the first, yet its tooltip has the whole list, including the modules that
  // More stands for.
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), lines.front()->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(lines.front(), &help);
  EXPECT_EQ(QToolTip::text().toStdU16String(), all);

  Click(page, 5027);
  EXPECT_EQ(w.app.CurrentIndex(), kPageNowInstalling);
}

TEST_F(InstallPagesTest, LocalConfirmationListsThePendingModules) {
  Wizard& w = Start(0);
  ModuleList& list = w.Document().Modules().LocalList();
  list.ResetSelections();
  list.SetSelected(6, 1);
  auto* page = static_cast<CFormLocalConfirmInstallation*>(w.Go(23));
  ASSERT_NE(page->Line(6), nullptr);
  EXPECT_EQ(page->Line(6)->text(), "GDI Printer / Scanner Driver");
  EXPECT_EQ(page->Line(17), nullptr);
  // Module 6 has no parent row, so its line begins with a tab; module 17, unchecked, is absent.
  EXPECT_EQ(page->ConfirmListTooltipText(), u"\tGDI Printer / Scanner Driver\r\n");
  w.Check(page, "rollout_local_confirm");
  Click(page, 5027);
  EXPECT_EQ(w.app.CurrentIndex(), kPageNowInstalling);
}

// Add and Update on the add-or-update pages over the installed products.
TEST_F(InstallPagesTest, AddOrUpdateLeadsOnByTheChoiceAndTheInstalledSoftware) {
  constexpr DWORD kSame = 1, kOlder = 1 | kProductOlderVersion;
  const struct {
    const char* what;
    int connection;
    std::map<std::u16string, DWORD> installed;
    bool update;
    int next;
  } cases[] = {
      {"add beside the printer driver", 1, {{u"p.msi", kSame}}, false, 17},
      {"add with everything installed",
       1,
       {{u"p.msi", kSame}, {u"f.msi", kSame}, {u"w.msi", kSame}, {u"c.msi", kSame}},
       false,
       27},
      {"update an older printer driver", 1, {{u"p.msi", kOlder}}, true, 16},
      {"update with nothing older", 1, {{u"p.msi", kSame}}, true, 27},
      {"local add", 0, {{u"g.msi", kSame}}, false, 19},
      {"local update with nothing older", 0, {{u"g.msi", kSame}}, true, 28},
      {"local update of an older driver", 0, {{u"g.msi", kOlder}}, true, 20},
  };
  for (const auto& c : cases) {
    Wizard w(c.connection);
    ASSERT_TRUE(w.started) << c.what;
    // The lists were built at the start with nothing installed, so a new state takes effect only
    // after BuildModuleLists.
    w.maker.products->states = c.installed;
    w.Document().Modules().BuildModuleLists(nullptr, 0);
    const bool network = c.connection == 1;
    auto* page = w.Go(network ? 15 : 18);
    ASSERT_EQ(w.Shown(), page) << c.what;
    auto* add = page->findChild<QRadioButton*>("5029");
    auto* update = page->findChild<QRadioButton*>("5018");
    ASSERT_TRUE(add && update);
    EXPECT_TRUE(add->isChecked()) << c.what;
    const int installedDriver = network ? 1 : 6;
    ASSERT_NE(static_cast<CFormInstallerConfirmModuleView*>(page)->Line(installedDriver), nullptr) << c.what;
    // The point lies at the left, on the button's mark. The default, the middle of the widget, can
    // be beyond the text, where a radio button does not take the click.
    if (c.update) QTest::mouseClick(update, Qt::LeftButton, {}, QPoint(5, 10));
    const int& choice = network ? w.Document().Choices().networkAddOrUpdate : w.Document().Choices().localAddOrUpdate;
    if (c.update) EXPECT_EQ(choice, 1) << c.what;  // the click stores the choice
    // The picture is chosen by the row's text, so a renamed row would lose its picture without a
    // failure.
    if (std::string(c.what) == "add beside the printer driver") w.Check(page, "rollout_network_add_or_update");
    if (std::string(c.what) == "local add") w.Check(page, "rollout_local_add_or_update");
    Click(page, 5021);
    EXPECT_EQ(choice, c.update ? 1 : 2) << c.what;
    // With p, f, w and c installed, module 13, which has no package, does not count as left to
    // add, so add leads to 27 and not to 17.
    EXPECT_EQ(w.app.CurrentIndex(), c.next) << c.what;
  }
}

TEST_F(InstallPagesTest, UpdatePagesListTheOlderModulesOrLeadToTheUpdateEnd) {
  for (const int connection : {1, 0}) {
    const bool network = connection == 1;
    for (const bool older : {true, false}) {
      Wizard w(connection);
      ASSERT_TRUE(w.started);
      // Puts the older flag on top of the installed 1, so both passes have the driver installed
      // and differ only in its age.
      w.maker.products->states = {{network ? u"p.msi" : u"g.msi", older ? 1 | kProductOlderVersion : 1}};
      w.Document().Modules().BuildModuleLists(nullptr, 0);
      (network ? w.Document().Choices().networkAddOrUpdate : w.Document().Choices().localAddOrUpdate) = 1;
      const int index = network ? 16 : 20;
      auto* page = static_cast<CFormConfirmUpdateBase*>(w.Go(index));
      ASSERT_EQ(w.Shown(), page);
      const QString heading = static_cast<QLabel*>(page->Control(5075))->text();
      // With a current driver the page still opens, but with an empty list.
      EXPECT_EQ(page->CountListedItems(), older ? 1 : 0);
      if (older) {
        EXPECT_NE(page->Line(network ? 1 : 6), nullptr);
        EXPECT_EQ(heading, "The following software will be updated.");
      } else {
        // Only the network page changes its heading when the list is empty; the local one keeps
        // its text.
        EXPECT_EQ(heading, network ? "The latest version software is already installed."
                                   : "The following software will be updated.");
      }
      // Nothing to update, no progress step.
      const std::vector<UINT> steps = page->GetSteps();
      EXPECT_EQ(std::count(steps.begin(), steps.end(), kStepProgressStatus), older ? 1 : 0) << network << older;
      w.Check(page,
              (std::string(network ? "rollout_network_update" : "rollout_local_update") + (older ? "" : "_nothing"))
                  .c_str());
      Click(page, 5030);
      EXPECT_EQ(w.app.CurrentIndex(), older ? kPageNowInstalling : 26);
      // The update choice stays as it was, whichever way the page leads.
      EXPECT_EQ(network ? w.Document().Choices().networkAddOrUpdate : w.Document().Choices().localAddOrUpdate, 1);
    }
  }
}

}  // namespace
}  // namespace rollout
