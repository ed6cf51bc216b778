// The check-list and confirmation list bases on a medium of real module packages: the list modes
// of CustomList, folding, the blank box of a parent that is no item, the "More" line and the
// tooltip of a full list.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <functional>

#include "lrc/lrc_reader.h"
#include "module_medium.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/qt_application.h"
#include "rollout_ui/confirm_module_view.h"
#include "rollout_ui/custom_module_view.h"
#include "rollout_ui/installer_buttons.h"

// Lays out check lists and confirmation lists over the network modules of a medium and checks
// their lines, headings, arrows and boxes. The two page classes supply the items by index, and a
// false from GetItem leaves a module out. Load writes the medium and makes the document; Show then
// hands that document to a page. Selections and folded groups are kept in the document, so a
// second page on it sees what the first one left. Controls are named by a base plus the module's
// id: 15000 for boxes, 15500 for headings, 16000 for arrows and bullets.
[[maybe_unused]] ::testing::Environment* const g_application = platform_testing::AddQtApplication();

namespace rollout {
namespace {

// Module lines in list order: GDI (typical), scanner, the Utilities group and Watchpost, fax and
// the PDF utility; `marks` sets the optional mark of fax and PDF utility.
std::u16string ModuleLines(bool marks) {
  const std::u16string mark = marks ? u"1" : u"0";
  // After the file come the typical flag, the optional mark and the style, so with marks
  // 12=fax.msi,0,1,0 is a marked module that is not typical. 13 has no file because it is a group.
  // The lines are not in the order of their ids: 12 follows 14, and the expected layouts rest on
  // that.
  return u"1=gdi.msi,1,0,0\n11=scan.msi,0,0,0\n13=\n14=w.msi,0,0,0\n12=fax.msi,0," + mark + u",0\n18=pdf.msi,0," +
         mark + u",7\n";
}

// Five packages serve six module lines, as the group 13 installs nothing. The product codes end in
// the module's id, and PutPackages cuts their last four digits out by position, so a new code must
// keep this length.
const std::vector<rollout_ui_testing::MediumPackage> kPackages = {
    {"GDI", "gdi.msi", "{6A1B2C3D-0000-4000-8000-000000000001}"},
    {"SCANNER", "scan.msi", "{6A1B2C3D-0000-4000-8000-000000000011}"},
    {"WATCHPOST", "w.msi", "{6A1B2C3D-0000-4000-8000-000000000014}"},
    {"FAX", "fax.msi", "{6A1B2C3D-0000-4000-8000-000000000012}"},
    {"PDFDIRECTPRINT", "pdf.msi", "{6A1B2C3D-0000-4000-8000-000000000018}"},
};

// A driver choice page over the network list: every module, or those `lists` passes.
class CheckListPage : public CFormInstallerCustomModuleView {
 public:
  // Without a filter every module is listed. The title 5092 and the icon 5004 are made here,
  // before OnInitialUpdate, because the base class shows and hides them as the groups fold. The
  // label belongs to the page from the start, the icon only through Attach.
  explicit CheckListPage(std::function<bool(int)> lists = {})
      : CFormInstallerCustomModuleView("CheckListPage", 213, 1), lists_(std::move(lists)) {
    auto* title = new QLabel(this);
    title->setObjectName("5092");
    title->setGeometry(340, 100, 400, 40);
    auto* icon = new CInstallerIcon;
    icon->Attach(5004, this);
    icon->move(300, 100);
  }
  ModuleList& List() const { return GetDocument()->Modules().NetworkList(); }
  int GetItemCount() override { return static_cast<int>(List().Count()); }
  // The id is filled in before the filter is asked, the other values only for a module that
  // passes. A module left out here can still appear as the parent of another one.
  bool GetItem(int i, UINT& name, UINT& description, int& module, int& parent) override {
    module = List().GetIdAt(i);
    if (lists_ && !lists_(module)) return false;
    name = List().GetNameIdAt(i);
    description = List().GetDescriptionIdAt(i);
    parent = List().GetParentAt(i);
    return true;
  }
  // An installed module is shown checked and cannot be changed. Any other shows its selection and
  // can be changed only if it is installable: on a fresh document module 1, which is typical,
  // starts checked and 11 does not.
  bool GetItemState(int i, bool& checked, bool& enabled) override {
    checked = List().IsInstalledAt(i) || List().GetSelected(List().GetIdAt(i)) != 0;
    enabled = !List().IsInstalledAt(i) && List().IsInstallableAt(i);
    return true;
  }
  // This takes the module's id, whereas the two getters above take its index in the list.
  void SetItemState(int module, bool checked) override { List().SetSelected(module, checked ? 1 : 0); }

 private:
  std::function<bool(int)> lists_;
};

// A confirmation page over the network list, with the list area and tooltip of text 5075 when
// `area` is given.
class ConfirmListPage : public CFormInstallerConfirmModuleView {
 public:
  // The filter is called without a check for an empty one, so a page must be given a function
  // here, unlike CheckListPage. An empty area keeps the base class's own placement of the lines.
  explicit ConfirmListPage(std::function<bool(int)> lists, QRect area = {})
      : CFormInstallerConfirmModuleView("ConfirmListPage", 210), lists_(std::move(lists)), area_(area) {
    auto* text = new QLabel(this);
    text->setObjectName("5075");
  }
  // The geometry is set first because SetListArea and SetTooltipControl are given only the
  // control's number, not a rectangle.
  void SetupControls() override {
    if (area_.isEmpty()) return;
    Control(5075)->setGeometry(area_);
    SetListArea(5075);
    SetTooltipControl(5075);
  }
  ModuleList& List() const { return GetDocument()->Modules().NetworkList(); }
  int GetItemCount() override { return static_cast<int>(List().Count()); }
  bool GetItem(int i, UINT& name, int& module, int& parent) override {
    module = List().GetIdAt(i);
    name = List().GetNameIdAt(i);
    parent = List().GetParentAt(i);
    return lists_(module);
  }

 private:
  std::function<bool(int)> lists_;
  QRect area_;
};

class ModuleListViewsTest : public ::testing::Test {
 protected:
  // The ini and the packages must be in place before the document is made. A further call, as in
  // the loop over the list modes, replaces the document and with it the selections and group
  // states. The six modules are the five packages and the group 13.
  void Load(bool marks, const std::u16string& feature) {
    medium_.WriteIni(ModuleLines(marks), feature);
    medium_.PutPackages(kPackages);
    document_ = medium_.MakeDocument();
    ASSERT_EQ(document_->Modules().NetworkList().Count(), 6u);
  }
  // The expected coordinates in the tests belong to a page of this size.
  template <class Page>
  void Show(Page& page) {
    page.resize(800, 600);
    page.OnInitialUpdate(document_.get());
    page.show();
  }
  static QString Text(UINT id) { return QString::fromStdU16String(CLrcReader::LoadString(id)); }

  // The document keeps pointers to the medium's product store and fonts, so the medium is declared
  // before it and destroyed after it.
  rollout_ui_testing::ModuleMedium medium_;
  std::unique_ptr<CRolloutDoc> document_;
};

TEST_F(ModuleListViewsTest, CustomListChoosesBoldItemsGroupsAndArrows) {
  // Without the setting, or with 1, fax stays in the upper group in normal weight and only the PDF
  // utility is optional. Modes 2 and 3 move fax below the second heading too, so that heading
  // belongs to module 12 and its group starts folded. Without any marks mode 2 has nothing to
  // fold, and the heading is back at 18.
  const struct {
    const char* name;
    bool marks;
    const char16_t* feature;
    std::vector<int> bold;
    int optionalHeading;  // the first module under "<Optional>"
    bool arrows;
    std::vector<int> hidden;
  } cases[] = {
      {"missing", true, u"", {1, 11, 13, 14}, 18, false, {}},
      {"1", true, u"CustomList=1\n", {1, 11, 13, 14}, 18, false, {}},
      {"2", true, u"CustomList=2\n", {}, 12, true, {12, 18}},
      {"3", true, u"CustomList=3\n", {1, 11, 13, 14}, 12, true, {12, 18}},
      {"2 without marks", false, u"CustomList=2\n", {}, 18, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.marks, c.feature);
    CheckListPage page;
    Show(page);
    ASSERT_NE(page.Heading(1), nullptr);
    EXPECT_EQ(page.Heading(1)->text(), "<Recommended>");
    ASSERT_NE(page.Heading(c.optionalHeading), nullptr);
    EXPECT_EQ(page.Heading(c.optionalHeading)->text(), "<Optional>");
    EXPECT_EQ(page.findChild<QLabel*>(QString::number(15500 + c.optionalHeading)), page.Heading(c.optionalHeading));
    EXPECT_EQ(page.findChild<QWidget*>("16001") != nullptr, c.arrows);
    if (c.arrows) {
      EXPECT_EQ(page.ArrowBitmap(1), kGroupOpenArrow);
      EXPECT_EQ(page.ArrowBitmap(c.optionalHeading), kGroupFoldedArrow);
    }
    // Module 18 is bold in none of the cases, so its weight serves as the normal one.
    const int normal = page.Box(18)->CaptionFont()->weight();
    for (int id : {1, 11, 12, 13, 14, 18}) {
      CInstallerBaseCheck* box = page.findChild<CInstallerBaseCheck*>(QString::number(15000 + id));
      ASSERT_NE(box, nullptr) << id;
      const bool bold = std::count(c.bold.begin(), c.bold.end(), id) != 0;
      EXPECT_EQ(box->CaptionFont()->weight() > normal, bold) << id;
      EXPECT_EQ(box->isVisible(), std::count(c.hidden.begin(), c.hidden.end(), id) == 0) << id;
    }
    EXPECT_EQ(page.Box(1)->text(), "GDI Printer Driver");
    EXPECT_TRUE(page.Box(1)->isChecked());
    EXPECT_FALSE(page.Box(11)->isChecked());
    // Styles 0 to 4 are drawn black; the PDF utility's 7 keeps the box's own colour.
    EXPECT_EQ(page.Box(1)->palette().color(QPalette::ButtonText), QColor(Qt::black));
    EXPECT_EQ(page.Box(18)->palette().color(QPalette::ButtonText),
              CInstallerBaseCheck().palette().color(QPalette::ButtonText));

    // Only CustomList 2 folds; the others keep their groups as they are.
    const WORD state = document_->Choices().groupState1;
    QTest::mouseClick(page.Heading(c.optionalHeading), Qt::LeftButton);
    // Mode 3 shows arrows and a folded group as well, but a click on its heading leaves the stored
    // state alone.
    EXPECT_EQ(document_->Choices().groupState1 != state, std::u16string(c.feature) == u"CustomList=2\n" && c.marks);
  }
}

TEST_F(ModuleListViewsTest, OptionalGroupStartsFoldedAndOpensByHeadingOrArrow) {
  // The library is copied before Load makes the document. This is the one test here that compares
  // the title's text.
  medium_.PutLanguageLibrary("rollout_ui_language_library.so");
  Load(true, u"CustomList=2\n");
  CheckListPage page;
  Show(page);
  auto* title = page.findChild<QLabel*>("5092");
  EXPECT_TRUE(title->isVisible());
  EXPECT_EQ(title->text(), "Recommended software is listed.");
  EXPECT_TRUE(medium_.SaveScreenshot(page, "rollout_check_list_folded"));
  EXPECT_EQ(platform_testing::MnemonicFaults(page), std::vector<std::string>{});

  QTest::mouseClick(page.Heading(12), Qt::LeftButton);
  EXPECT_TRUE(page.Box(12)->isVisible());
  EXPECT_TRUE(page.Box(18)->isVisible());
  EXPECT_GT(page.Box(12)->y(), page.Heading(12)->y());
  EXPECT_EQ(page.ArrowBitmap(12), kGroupOpenArrow);
  EXPECT_EQ(title->text(), "All software is listed.");
  EXPECT_TRUE(medium_.SaveScreenshot(page, "rollout_check_list_unfolded"));

  // 16012 is the arrow beside the heading of module 12. It toggles the same group as the heading,
  // so it folds what the click before unfolded.
  QTest::mouseClick(page.findChild<QAbstractButton*>("16012"), Qt::LeftButton);
  EXPECT_FALSE(page.Box(12)->isVisible());
  EXPECT_EQ(page.ArrowBitmap(12), kGroupFoldedArrow);
  EXPECT_EQ(title->text(), "Recommended software is listed.");

  // With both groups folded the headings stand one below the other, and the title goes.
  QTest::mouseClick(page.Heading(1), Qt::LeftButton);
  EXPECT_FALSE(page.Box(1)->isVisible());
  EXPECT_EQ(page.Heading(1)->y(), 180);
  EXPECT_EQ(page.Heading(12)->y(), 230);
  EXPECT_FALSE(title->isVisible());
  EXPECT_FALSE(page.findChild<QWidget*>("5004")->isVisible());
  // The group states live in the document: a new page starts as this one was left.
  CheckListPage again;
  Show(again);
  EXPECT_FALSE(again.Box(1)->isVisible());
}

TEST_F(ModuleListViewsTest, AParentThatIsNoItemGetsABlankBoxAboveItsChild) {
  Load(false, u"");
  // The filter drops the group 13 but keeps its child 14, which still names 13 as its parent.
  CheckListPage page([](int id) { return id != 13; });
  Show(page);
  CInstallerBaseCheck* parent = page.findChild<CInstallerBaseCheck*>("15013");
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->text(), " ");
  // The blank box is 30 high and ends where its child begins. The child stands 405 - 370 = 35
  // further right.
  EXPECT_EQ(parent->geometry(), QRect(370, page.Box(14)->y() - 30, 380, 30));
  EXPECT_EQ(page.Box(14)->geometry().left(), 405);
  // QRect::bottom is the last row inside the rectangle, so the next free row is one more.
  EXPECT_EQ(page.Box(11)->geometry().bottom() + 1, parent->y());
}

TEST_F(ModuleListViewsTest, ClicksStoreTheCheckAndShowWhatTheRulesChanged) {
  Load(false, u"");
  CheckListPage page;
  Show(page);
  QTest::mouseClick(page.Box(11), Qt::LeftButton);
  EXPECT_EQ(document_->Modules().NetworkList().GetSelected(11), 1);
  // Checking the Utilities group checks its utility.
  EXPECT_FALSE(page.Box(14)->isChecked());
  QTest::mouseClick(page.Box(13), Qt::LeftButton);
  EXPECT_TRUE(page.Box(14)->isChecked());
  // setChecked emits no clicked signal, so this is not the user's click of the steps above.
  // SaveToDocument brings the selection to 0 in the document even though it returns false.
  page.Box(1)->setChecked(false);
  EXPECT_FALSE(page.SaveToDocument());
  EXPECT_EQ(document_->Modules().NetworkList().GetSelected(1), 0);
}

TEST_F(ModuleListViewsTest, ConfirmationListIndentsChildrenAndListsTheirParent) {
  Load(false, u"");
  ConfirmListPage page([](int id) { return id == 1 || id == 14; });
  Show(page);
  // Three lines are drawn for two items: 14 brings in its parent 13, which the filter rejects and
  // the count leaves out.
  EXPECT_EQ(page.CountListedItems(), 2);
  ASSERT_TRUE(page.Line(1) && page.Line(13) && page.Line(14));
  EXPECT_EQ(page.Line(11), nullptr);
  // Lines are 18 high and 26 apart, so they start at 160, 186 and 212. A child moves 20 to the
  // right and keeps its width.
  EXPECT_EQ(page.Line(1)->geometry(), QRect(400, 160, 360, 18));
  EXPECT_EQ(page.Line(13)->geometry(), QRect(400, 186, 360, 18));
  EXPECT_EQ(page.Line(14)->geometry(), QRect(420, 212, 360, 18));
  EXPECT_EQ(page.Line(14)->text(), "Watchpost");

  page.BuildList(true);
  ASSERT_NE(page.Bullet(14), nullptr);
  EXPECT_EQ(page.Bullet(14)->objectName(), "16014");
  // The bullet stands to the left of its line with a gap of 8, so its left edge is at 396, and it
  // shares the line's top.
  EXPECT_EQ(page.Bullet(14)->geometry(), QRect(420 - 8 - 16, 212, 16, 16));
  EXPECT_TRUE(medium_.SaveScreenshot(page, "rollout_confirm_list_bullets"));
}

TEST_F(ModuleListViewsTest, AFullListEndsInMoreAndItsTooltipListsEveryModule) {
  Load(false, u"");
  ConfirmListPage page([](int) { return true; }, QRect(400, 160, 360, 100));
  Show(page);
  // Too small for all: compact (no child lines), and the third line is "More".
  EXPECT_EQ(page.Line(1)->text(), "GDI Printer Driver");
  EXPECT_EQ(page.Line(11)->text(), "Scanner Driver");
  // The "More" line takes the place of module 13 and is found under that id.
  ASSERT_NE(page.Line(13), nullptr);
  EXPECT_EQ(page.Line(13)->text(), "More");
  EXPECT_EQ(page.Line(14), nullptr);
  EXPECT_EQ(page.Line(12), nullptr);
  // The tooltip has all six modules although the page shows two. Top-level names begin with a tab,
  // the child Watchpost does not, and each line ends in CR LF.
  const std::u16string all =
      u"\tGDI Printer Driver\r\n\tScanner Driver\r\n\tUtilities\r\nWatchpost\r\n\tFax Driver\r\n"
      u"\tPDF Direct Print Application\r\n";
  EXPECT_EQ(page.ConfirmListTooltipText(), all);
  EXPECT_TRUE(medium_.SaveScreenshot(page, "rollout_confirm_list_more"));

  // Resting on a line, or on any other control, shows the whole list.
  for (QWidget* target : {static_cast<QWidget*>(page.Line(13)), page.findChild<QWidget*>("5075")}) {
    QToolTip::hideText();
    // The help event is sent by hand, so the test does not wait for the pointer to rest.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(target, &help);
    EXPECT_EQ(QToolTip::text().toStdU16String(), all) << target->objectName().toStdString();
  }
}

}  // namespace
}  // namespace rollout
