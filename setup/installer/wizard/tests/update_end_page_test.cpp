// The update end page after real msiexec runs of a medium's package: the result texts by exit
// codes and resume entries, the restart choice, and the restart recorded only when chosen and a
// module ran.
#include "rollout_ui/update_end_page.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <cstdlib>

#include "module_medium.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/pending_exit_windows.h"
#include "platform_testing/scoped_env.h"
#include "platform/exit_windows.h"
#include "rollout_ui/page_index.h"
#include "rollout_ui/rollout_app.h"

namespace rollout {
namespace {

constexpr int kUpdateEndPage = 26;
constexpr char kCode[] = "{6A1B2C3D-0000-4000-8000-000000000014}";

class UpdateEndPageTest : public ::testing::Test {
 protected:
  // A medium whose Watchpost package installs, fails for a file it lacks, or installs and forces
  // a restart that resumes it.
  void Start(bool packageFails, bool forcesReboot = false) {
    // Module 14 is the number that Install() runs and whose record the result test reads, so the
    // three must agree. The medium is written before InitInstance has the document made over it.
    medium_.WriteIni(u"14=w.msi,1\n");
    medium_.PutPackages({{"WATCHPOST",
                          "w.msi",
                          kCode,
                          {"watch.bin"},
                          packageFails ? std::vector<std::string>{"gone.bin"} : std::vector<std::string>{},
                          forcesReboot}});
    ASSERT_TRUE(app_.InitInstance([this](StartupDialog*) { return medium_.MakeDocument(); }));
    CRolloutDoc& document = *app_.GetDocument();
    document.Choices().connection = 1;
    // The target folder lies under the test's own root, so the installed files stay inside it.
    document.Choices().SetNetworkInstallFolder(
        platform::Utf8ToWide((platform_testing::CurrentRoot() / "Programs").string()).c_str());
    // Qt reports a widget as visible only when its window is shown too, so the tests' isVisible
    // checks depend on this.
    app_.GetMainFrame()->show();
  }
  // The 1 does not mean that the package succeeded: the failing case passes here as well, and its
  // outcome is in the record's exit code.
  void Install() { ASSERT_EQ(app_.GetDocument()->Modules().InstallModule(14, app_.GetDocument()->Choices()), 1); }
  // Call it after Start and after any Install, because the page's text and choices are checked
  // against the runs made so far.
  CFormInstallerBase* ShowPage() {
    app_.GoToPage(kUpdateEndPage);
    return app_.Page(kUpdateEndPage);
  }
  QString Result(CFormInstallerBase* page) { return page->findChild<QLabel*>("5075")->text(); }
  QRadioButton* Radio(CFormInstallerBase* page, int id) { return page->findChild<QRadioButton*>(QString::number(id)); }

  // The module runs look msiexec up through PATH, the suite's programs first.
  platform_testing::ScopedEnv path_{
      "PATH", platform_testing::BinaryFolder().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")};
  // Members are destroyed in reverse order, so the medium outlives the application whose document
  // it made, and the changed PATH outlives both.
  rollout_ui_testing::ModuleMedium medium_;
  CRolloutApp app_;
};

// With no module run the page offers no restart choice, and Finish (5005) ends the installer,
// which gives up the instance lock.
TEST_F(UpdateEndPageTest, NothingRunIsComplete) {
  Start(false);
  CFormInstallerBase* page = ShowPage();
  EXPECT_EQ(Result(page), "Update Complete.");
  EXPECT_FALSE(Radio(page, 5100)->isVisible());
  EXPECT_FALSE(Radio(page, 5101)->isVisible());
  QTest::mouseClick(page->findChild<QAbstractButton*>("5005"), Qt::LeftButton);
  EXPECT_EQ(platform_testing::PendingExitWindows(), std::nullopt);
  EXPECT_FALSE(app_.HoldsInstanceLock());
}

TEST_F(UpdateEndPageTest, NoRestartWithoutAModuleRunEvenWhenChosen) {
  Start(false);
  app_.GetDocument()->SetRestartNow(true);
  CFormInstallerBase* page = ShowPage();
  // The choice is hidden when no module has run, so it is set directly instead of by a click.
  // Neither this nor the document's flag may lead to a restart.
  Radio(page, 5100)->setChecked(true);
  QTest::mouseClick(page->findChild<QAbstractButton*>("5005"), Qt::LeftButton);
  EXPECT_EQ(platform_testing::PendingExitWindows(), std::nullopt);
}

TEST_F(UpdateEndPageTest, AfterBackToTopTheUpdateIsCompleteWithoutTheChoice) {
  Start(false);
  Install();
  app_.GoToPage(kPageSelectConnection);
  app_.BackToTop();
  // The document still knows that a module was processed, which proves that the plain text below
  // comes from going back to the top and not from a lost record.
  ASSERT_TRUE(app_.GetDocument()->Modules().NetworkAnyProcessed());
  CFormInstallerBase* page = ShowPage();
  EXPECT_EQ(Result(page), "Update Complete.");
  EXPECT_FALSE(Radio(page, 5100)->isVisible());
}

TEST_F(UpdateEndPageTest, RestartLaterRecordsNothing) {
  Start(false);
  Install();
  CFormInstallerBase* page = ShowPage();
  // "Later" is the preselected choice, so a person who just clicks Finish gets no restart.
  ASSERT_TRUE(Radio(page, 5101)->isChecked());
  QTest::mouseClick(page->findChild<QAbstractButton*>("5005"), Qt::LeftButton);
  EXPECT_FALSE(app_.GetDocument()->RestartNow());
  EXPECT_EQ(platform_testing::PendingExitWindows(), std::nullopt);
}

// One run of the package and the exact text the page must then show. `fails` and `resumes` are
// passed on to Start, and no case sets both.
struct ResultCase {
  const char* name;
  bool fails;
  bool resumes;  // the package forces a restart: Windows Installer leaves a resume entry for it
  const char* text;
};

class UpdateEndResultTest : public UpdateEndPageTest, public ::testing::WithParamInterface<ResultCase> {};

// Each run chooses "Reboot at once": Finish records the restart.
TEST_P(UpdateEndResultTest, TextByExitCodeAndResumeEntryAndTheRestartRecorded) {
  const ResultCase& c = GetParam();
  Start(c.fails, c.resumes);
  Install();
  // 1603 is Windows Installer's code for a failed installation, and 3010 says that it succeeded
  // but needs a restart. The resumed case therefore shows "not installed" although its exit code
  // reports success, because of the resume entry.
  EXPECT_EQ(app_.GetDocument()->Modules().NetworkList().Record(14)->exitCode, c.fails ? 1603u : c.resumes ? 3010u : 0u);
  CFormInstallerBase* page = ShowPage();
  EXPECT_EQ(Result(page).toStdString(), c.text);
  EXPECT_TRUE(Radio(page, 5100)->isVisible());
  EXPECT_TRUE(Radio(page, 5101)->isChecked());
  EXPECT_TRUE(medium_.SaveScreenshot(*app_.GetMainFrame(), QString("rollout_update_end_") + c.name));
  EXPECT_EQ(platform_testing::MnemonicFaults(*page), std::vector<std::string>{});

  // A radio button takes the click on its mark at the left edge; the default point, the widget's
  // middle, can lie beyond its text.
  QTest::mouseClick(Radio(page, 5100), Qt::LeftButton, {}, QPoint(5, 10));
  QTest::mouseClick(page->findChild<QAbstractButton*>("5005"), Qt::LeftButton);
  EXPECT_TRUE(app_.GetDocument()->RestartNow());
  // The restart is read back as a recorded request. If none had been recorded, the value would be
  // nullopt and the comparison would fail.
  EXPECT_EQ(platform_testing::PendingExitWindows(), EWX_REBOOT);
}

// The case's name becomes the last part of the test's name and of its screenshot, so it must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Runs, UpdateEndResultTest,
    ::testing::Values(
        ResultCase{"accepted", false, false, "To complete the updating, please restart your computer."},
        ResultCase{"resumed", false, true,
                   "The software was not installed by update processing normally.\nWhen you restart the computer, "
                   "update process of software is retried automatically."},
        ResultCase{"failed", true, false,
                   "The software was not installed by update processing normally.\nPlease retry updating the "
                   "sofftware manually, after you restart the computer."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rollout
