// The page base's tables, questions and folder checks, and the step panel.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/message_box.h"
#include "platform/string_table.h"
#include "platform_testing/screenshot.h"
#include "rollout_ui/form_installer_progress_view.h"
#include "rollout_ui/rollout_app.h"
#include "wizard_fixture.h"

namespace rollout {
namespace {

// The fifth number checks that a rectangle is read from the first four. The table is a global, so
// 9001 can be looked up before a test builds its page.
const platform::StringTableEntry kTestStrings[] = {{9001, u"10,20,30,40,50"}};
const platform::ModuleStringTable g_testStrings(kTestStrings);

// Each pair joins a control id to the id of a string holding its rectangle, and {0, 0} closes the
// table. 9999 has no string, which covers a failed lookup.
constexpr ControlPair kLayout[] = {{5001, 8021}, {5002, 9001}, {5003, 9999}, {0, 0}};
// 5001 has no text entry and 39999 has no string. The pair with control 0 but a text id stands
// before {0, 0}, so a zero control id alone does not mark the end.
constexpr ControlPair kTexts[] = {{5002, 40024}, {5003, 39999}, {0, 50000}, {0, 0}};
// The repeated pair gives the same control its font twice, and the page must cope with that.
constexpr ControlPair kFonts[] = {{5002, 4}, {5002, 4}, {0, 0}};

class TablePage : public CFormInstallerBase {
 public:
  // Object names carry the decimal control ids by which the tests fetch the controls. The 5x5
  // geometry and the text "template" are markers: a control that still has them was not touched by
  // the tables.
  TablePage() : CFormInstallerBase("TablePage", 201, kLayout, kTexts, kFonts) {
    for (int id : {5001, 5002, 5003}) {
      auto* label = new QLabel("template", this);
      label->setObjectName(QString::number(id));
      label->setGeometry(1, 1, 5, 5);
    }
    auto* edit = new QLineEdit(this);
    edit->setObjectName("5061");
  }
};

// Returns fixed steps, so the panel tests do not depend on what the document's choices would
// yield.
class StepPage : public CFormInstallerProgressView {
 public:
  StepPage(std::vector<UINT> steps, UINT current)
      : CFormInstallerProgressView("StepPage", 201), steps_(std::move(steps)), current_(current) {}
  std::vector<UINT> GetSteps() override { return steps_; }
  UINT GetCurrentStep() override { return current_; }

 private:
  std::vector<UINT> steps_;
  UINT current_;
};

class PageBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rollout_ui_testing::WriteSettingIni(rollout_ui_testing::kTwoModelsThreeModules);
    ASSERT_TRUE(app_.InitInstance(maker_));
    // The hook reads answer_ at the time of the call, so a test can change the reply between two
    // questions. It is set after InitInstance, so asked_ holds nothing from the start-up.
    previousHook_ = platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      asked_.push_back(request.text);
      return answer_;
    });
  }
  // The hook captures this fixture and must be gone before the fixture is destroyed.
  void TearDown() override { platform::SetMessageBoxHook(previousHook_); }

  // Declared before app_, which receives it in InitInstance, so that it is destroyed after app_.
  rollout_ui_testing::DocumentMaker maker_;
  CRolloutApp app_;
  platform::MessageBoxHook previousHook_;
  std::vector<std::u16string> asked_;
  int answer_ = IDNO;
};

TEST_F(PageBaseTest, TablesPlaceLabelAndFontTheControls) {
  TablePage page;
  page.OnInitialUpdate(app_.GetDocument());
  EXPECT_EQ(page.Control(5001)->geometry(), QRect(387, 95, 366, 410));  // blanks after the commas
  EXPECT_EQ(page.Control(5002)->geometry(), QRect(10, 20, 30, 40));     // a fifth number is ignored
  EXPECT_EQ(page.Control(5003)->geometry(), QRect(1, 1, 5, 5));         // no such string: left alone
  EXPECT_EQ(static_cast<QLabel*>(page.Control(5002))->text(), "Installation Status");
  EXPECT_EQ(static_cast<QLabel*>(page.Control(5003))->text(), "template");
  EXPECT_EQ(page.windowTitle(), "Installer");
  LOGFONTW slot{};
  // The font check runs only where the document can supply font slot 4. 5001 is missing from
  // kFonts and so must have nothing attached.
  if (app_.GetDocument()->Fonts().GetLogFont(4, slot)) {
    ASSERT_NE(page.FindAttachedControl(page.Control(5002)), nullptr);
    EXPECT_EQ(page.FindAttachedControl(page.Control(5001)), nullptr);
  }
}

TEST_F(PageBaseTest, QuitAsksAndNoLeavesThePage) {
  TablePage page;
  page.OnInitialUpdate(app_.GetDocument());
  page.OnQuit();
  ASSERT_EQ(asked_, std::vector<std::u16string>{u"Are you sure you want to cancel the installation?"});
  // The lock stands for the running installer: "no" keeps it and "yes" releases it.
  EXPECT_TRUE(app_.HoldsInstanceLock());
  answer_ = IDYES;
  page.OnQuit();
  EXPECT_FALSE(app_.HoldsInstanceLock());

  TablePage orphan;  // no document: no question, counts as "no"
  EXPECT_EQ(orphan.ShowMessage(40007, MB_YESNO), IDCANCEL);
  // The two entries are the two quits above; the orphan added none.
  EXPECT_EQ(asked_.size(), 2u);
}

TEST_F(PageBaseTest, FolderNamesAreChecked) {
  TablePage page;
  page.OnInitialUpdate(app_.GetDocument());
  // Both checks run on each name. "/opt/Tervane" is a valid installation folder but no program
  // folder, because the latter may not contain a separator.
  const struct {
    const char16_t* name;
    bool programOk, installOk;
  } cases[] = {
      {u"", false, false},         {u"Tervane\\Utilities", false, false}, {u"/opt/Tervane", false, true},
      {u"/opt/a:b", false, false}, {u"Tools <new>", false, false},        {u"Tervane Utilities", true, true},
  };
  for (const auto& c : cases) {
    asked_.clear();
    EXPECT_EQ(page.ValidateProgramFolder(c.name), c.programOk) << platform::WideToUtf8(c.name);
    EXPECT_EQ(page.ValidateInstallFolder(c.name), c.installOk) << platform::WideToUtf8(c.name);
    // Each refusal shows exactly one box: the empty name gives 1 + 1 = 2, "/opt/Tervane" 1 + 0 = 1
    // and "Tervane Utilities" none.
    EXPECT_EQ(asked_.size(), (c.programOk ? 0u : 1u) + (c.installOk ? 0u : 1u)) << platform::WideToUtf8(c.name);
  }
  static_cast<QLineEdit*>(page.Control(5061))->setText("");
  EXPECT_FALSE(page.CheckProgramFolderEdit());
  EXPECT_EQ(asked_.back(), u"File names cannot be empty");
}

TEST_F(PageBaseTest, BrowseStartsAtTheGivenPathCutTo519) {
  TablePage page;
  std::u16string started;
  // The picker is shared by the whole class and this one refers to a local string, so the previous
  // one is put back at the end of the test.
  const auto previous = CFormInstallerBase::SetFolderPickerForTesting([&](const std::u16string& start, QWidget*) {
    started = start;
    return std::u16string(u"/chosen");
  });
  EXPECT_EQ(page.BrowseForFolder(std::u16string(600, u'x')), u"/chosen");
  EXPECT_EQ(started.size(), 519u);
  CFormInstallerBase::SetFolderPickerForTesting(previous);
}

TEST_F(PageBaseTest, StepPanelShowsTheStepsAndHighlightsTheOwn) {
  StepPage page({kStepDriverSelection, kStepConfirmation, kStepInstallationComplete}, kStepConfirmation);
  page.setParent(app_.GetMainFrame());
  page.OnInitialUpdate(app_.GetDocument());
  page.resize(800, 600);
  page.RefreshStepPanel();
  const auto& items = page.StepItems();
  // The panel has six items however many steps there are, and hides the surplus. Three steps need
  // two connectors.
  ASSERT_EQ(items.size(), 6u);
  // isHidden() tells the item's own state, so the check does not need the page to be on screen.
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(!items[i]->isHidden(), i < 3) << i;
  for (std::size_t i = 0; i < page.Connectors().size(); ++i) EXPECT_EQ(!page.Connectors()[i]->isHidden(), i < 2) << i;
  EXPECT_EQ(items[1]->text(), "Confirmation");
  EXPECT_EQ(items[1]->geometry(), QRect(61, 174, 210, 44));
  // The connector ends at y = 158 + 12 = 170, four pixels above the second item's top at 174.
  EXPECT_EQ(page.Connectors()[0]->geometry(), QRect(166, 158, 16, 12));
  EXPECT_TRUE(page.IsCurrentStep(1));
  EXPECT_FALSE(page.IsCurrentStep(0));
  EXPECT_EQ(static_cast<QLabel*>(page.Control(5048))->text(), "Installation Status");
  platform_testing::SaveScreenshot(page, "rollout_step_panel");

  // Same count and own step, other texts: each page its own.
  StepPage other({kStepSetup, kStepConfirmation, kStepInstallationComplete}, kStepConfirmation);
  other.OnInitialUpdate(app_.GetDocument());
  other.RefreshStepPanel();
  EXPECT_EQ(other.StepItems()[0]->text(), "Setup");
  // items still refers to the first page's list, so this fails if refreshing the second page
  // changed texts the two share.
  EXPECT_EQ(items[0]->text(), "Driver Selection");
}

// 40027 and 40030 stay in every row. 40028 goes when there is nothing to run, 40026 appears only
// with needsSetupPage, and 40029 needs a local installation as well as needsUsbConnection. The
// comparison covers the order too.
TEST(StepFilterTest, StepsKeptByTheChoices) {
  const UINT all[] = {kStepDriverSelection, kStepSetup,      kStepConfirmation,
                      kStepProgressStatus,  kStepConnection, kStepInstallationComplete};
  const struct {
    const char* what;
    StepConditions conditions;
    std::vector<UINT> kept;
  } cases[] = {
      {"update, nothing to update or run", {.listState = 2, .addOrUpdate = 1}, {40027, 40030}},
      {"update with an older version",
       {.listState = 2, .addOrUpdate = 1, .anyUpdateAvailable = true},
       {40027, 40028, 40030}},
      {"update after a run", {.listState = 1, .addOrUpdate = 1, .anyProcessed = true}, {40027, 40028, 40030}},
      {"network typical, nothing installed", {.listState = 3, .network = true, .typical = true}, {40027, 40028, 40030}},
      {"network custom with an address page",
       {.listState = 3, .network = true, .typical = false, .needsSetupPage = true},
       {40025, 40026, 40027, 40028, 40030}},
      {"network add, all installed", {.listState = 1, .addOrUpdate = 2, .network = true}, {40027, 40030}},
      {"local add with USB",
       {.listState = 2, .addOrUpdate = 2, .network = false, .needsUsbConnection = true},
       {40025, 40027, 40028, 40029, 40030}},
      {"network never connects", {.listState = 3, .network = true, .needsUsbConnection = true}, {40027, 40028, 40030}},
  };
  for (const auto& c : cases) EXPECT_EQ(FilterStepIds(all, c.conditions), c.kept) << c.what;
}

}  // namespace
}  // namespace rollout
