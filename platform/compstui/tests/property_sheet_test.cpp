// The common property sheet loaded by name, hosting pages of this program's dialog table.
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_testing/gui_testing.h"
#include "platform/compstui.h"
#include "platform/dialog_table.h"
#include "platform/module.h"
#include "platform/qt_text.h"
#include "platform/window_messages.h"
#include "platform_testing/screenshot.h"

using gui_testing::Child;

namespace {

// Both ids build the same page; they differ only in the number recorded at WM_INITDIALOG. Whether
// a page refuses is decided by Record::refuseApply.
constexpr UINT kPlainPage = 200;
constexpr UINT kRefusingPage = 201;

// The object names are the control ids that WM_HELP reports. The page has no layout, so the sheet
// takes its size as a minimum.
QWidget* MakePage(QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setWindowTitle("Template title");
  auto* group = new QGroupBox("Group", page);
  group->setObjectName("1300");
  group->setGeometry(10, 10, 200, 80);
  auto* check = new QCheckBox("Check", group);
  check->setObjectName("1301");
  check->setGeometry(10, 30, 100, 20);
  return page;
}

// The failure test relies on 999 not being listed here.
const platform::gui::DialogTableEntry kDialogs[] = {{kPlainPage, &MakePage}, {kRefusingPage, &MakePage}};
const platform::gui::ModuleDialogTable g_dialogs(kDialogs);

// What the sheet function and the page procedures saw, in order.
struct Record {
  std::vector<std::string> calls;
  ULONG_PTR userData = 0;
  WORD headerSize = 0;
  PSPINFO info{};
  LPARAM pageParameter = 0;
  bool refuseApply = false;
  WPARAM contextControl = 0;
  int helpControl = 0;
};
// The sheet function and page procedure are plain functions without room for a fixture, so they
// reach the running test's record through this pointer. SetUp sets it and TearDown clears it.
Record* g_record = nullptr;

// Logs what a page is told and keeps the values the tests compare. Messages not handled here fall
// through to FALSE.
INT_PTR PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  Record& record = *g_record;
  if (message == WM_INITDIALOG) {
    const auto* header = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    record.pageParameter = header->lParam;
    // The offset is the header's own dwSize, not sizeof, as the sheet places the PSPINFO right
    // behind the bytes it copied.
    record.info = *reinterpret_cast<const PSPINFO*>(reinterpret_cast<const BYTE*>(lParam) + header->dwSize);
    record.calls.push_back("init " + std::to_string(reinterpret_cast<ULONG_PTR>(header->pszTemplate)));
  } else if (message == WM_NOTIFY) {
    const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
    if (notice->code == PSN_SETACTIVE) record.calls.push_back("setactive");
    if (notice->code == PSN_RESET) record.calls.push_back("reset");
    if (notice->code == PSN_HELP) record.calls.push_back("help");
    if (notice->code == PSN_APPLY) {
      record.calls.push_back("apply");
      if (record.refuseApply) {
        // The refusal travels in DWLP_MSGRESULT. Returning here also skips CPSFUNC_SET_RESULT, so
        // a refused apply leaves no "SET_RESULT" in the log and the sheet's Result at 0.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
        return TRUE;
      }
      // The sheet calls SheetFunction before this returns, which is why "SET_RESULT 1" directly
      // follows "apply" in the expected order.
      record.info.pfnComPropSheet(record.info.hComPropSheet, CPSFUNC_SET_RESULT,
                                  reinterpret_cast<LPARAM>(record.info.hComPropSheet), CPSUI_OK);
    }
  } else if (message == WM_CONTEXTMENU) {
    record.contextControl = wParam;
  } else if (message == WM_HELP) {
    record.helpControl = reinterpret_cast<const HELPINFO*>(lParam)->iCtrlId;
  } else if (message == WM_DESTROY) {
    record.calls.push_back("destroy page");
  }
  return FALSE;
}

const WCHAR kTitle[] = u"First";

// Plays the caller's side of the sheet. lParam changes its meaning with Reason: the list of
// template ids at INIT, the header to fill in, or the SETRESULT_INFO.
LONG SheetFunction(PROPSHEETUI_INFO* info, LPARAM lParam) {
  Record& record = *g_record;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      record.calls.push_back("INIT");
      const auto templates = reinterpret_cast<const std::vector<UINT>*>(lParam);
      for (UINT id : *templates) {
        PROPSHEETPAGEW page{};
        page.dwSize = sizeof page;
        // PSP_USETITLE makes the tab read "First" instead of the widget's "Template title";
        // PSP_HASHELP enables the Help button that the cancel test clicks.
        page.dwFlags = PSP_USETITLE | PSP_HASHELP;
        page.hInstance = platform::CurrentModule();
        page.pszTemplate = MAKEINTRESOURCEW(id);
        page.pszTitle = kTitle;
        page.pfnDlgProc = &PageProc;
        page.lParam = 77;
        // A 0 means the page was not added; answering -1 makes the whole sheet fail.
        if (info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page),
                                  0) == 0)
          return -1;
      }
      // Read back at SET_RESULT to show that UserData survives from one call to the next.
      info->UserData = 4242;
      return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      record.calls.push_back("GET_INFO_HEADER");
      record.headerSize = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)->cbSize;
      // No title is set, so the window title must come out as "Properties" alone.
      reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)->Flags = PSUIHDRF_PROPTITLE;
      return 1;
    case PROPSHEETUI_REASON_SET_RESULT:
      record.calls.push_back("SET_RESULT " + std::to_string(reinterpret_cast<SETRESULT_INFO*>(lParam)->Result));
      record.userData = info->UserData;
      // What is stored here is what the caller finds in its result variable after the sheet
      // closes.
      info->Result = reinterpret_cast<SETRESULT_INFO*>(lParam)->Result;
      return 1;
    case PROPSHEETUI_REASON_DESTROY:
      record.calls.push_back("DESTROY");
      return 1;
  }
  return -1;
}

// Loads the sheet library by name for each test and binds its entry, so the tests go through the
// exported function instead of the class.
class PropertySheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_record = &record_;
    library_ = platform::Library::Load("compstui.dll");
    ASSERT_TRUE(library_);
    show_ = library_.Bind<PFN_CommonPropertySheetUIW>("CommonPropertySheetUIW");
    ASSERT_NE(show_, nullptr);
  }
  void TearDown() override { g_record = nullptr; }

  // The list is passed by value and lives until the modal call returns, so the pointer handed over
  // as lParam stays valid during INIT.
  LONG Show(std::vector<UINT> templates, DWORD& result) {
    return show_(nullptr, &SheetFunction, reinterpret_cast<LPARAM>(&templates), &result);
  }

  Record record_;
  platform::Library library_;
  PFN_CommonPropertySheetUIW show_ = nullptr;
};

TEST_F(PropertySheetTest, OkAppliesShownPagesAndCallsTheSheetFunctionInOrder) {
  // Registered before Show, which does not return until the sheet is closed; the clicks have to
  // come from inside the modal run.
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    auto* tabs = Child<QTabWidget>(sheet, "Tabs");
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "First");
    auto* apply = Child<QPushButton>(sheet, "Apply");
    EXPECT_TRUE(apply->isVisible());
    EXPECT_FALSE(apply->isEnabled());
    // A change the page reports enables Apply.
    SendMessageW(GetParent(tabs->widget(0)), PSM_CHANGED, reinterpret_cast<WPARAM>(tabs->widget(0)), 0);
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(sheet->windowTitle(), "Properties");
    platform_testing::SaveScreenshot(*sheet, "compstui_sheet");
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  });
  // Starts at a value that is neither CPSUI_OK nor CPSUI_CANCEL, so the check below proves that
  // the sheet wrote it.
  DWORD result = 99;
  EXPECT_EQ(Show({kPlainPage, kPlainPage}, result), CPSUI_OK);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
  // Only the page that was shown is initialised and applies; the first is shown after the header.
  std::vector<std::string> order = record_.calls;
  EXPECT_EQ(order, (std::vector<std::string>{"INIT", "GET_INFO_HEADER", "init 200", "setactive", "apply",
                                             "SET_RESULT 1", "destroy page", "DESTROY"}));
  EXPECT_EQ(record_.headerSize, 40);
  EXPECT_EQ(record_.userData, 4242u);
  EXPECT_EQ(record_.pageParameter, 77);
  EXPECT_EQ(record_.info.cbSize, sizeof(PSPINFO));
  EXPECT_NE(record_.info.hCPSUIPage, nullptr);
}

// Clicks OK, Help and Cancel in turn on a page that refuses to apply: the first must leave the
// sheet open for the other two.
TEST_F(PropertySheetTest, ARefusedApplyKeepsTheSheetOpenAndCancelResets) {
  record_.refuseApply = true;
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
    EXPECT_TRUE(sheet->isVisible());
    QTest::mouseClick(Child<QPushButton>(sheet, "Help"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(sheet, "IDCANCEL"), Qt::LeftButton);
  });
  DWORD result = 99;
  EXPECT_EQ(Show({kRefusingPage}, result), CPSUI_CANCEL);
  // No page set a result, so the zero that Result started with comes back in place of 99.
  EXPECT_EQ(result, 0u);
  // There is no second "setactive" after "apply", because the refusing page was already the
  // current tab.
  EXPECT_EQ(record_.calls, (std::vector<std::string>{"INIT", "GET_INFO_HEADER", "init 201", "setactive", "apply",
                                                     "help", "reset", "destroy page", "DESTROY"}));
}

TEST_F(PropertySheetTest, ContextMenuAndF1ReachThePageProcedure) {
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    QWidget* page = Child<QTabWidget>(sheet, "Tabs")->widget(0);
    auto* check = Child<QCheckBox>(page, "1301");
    auto* group = Child<QGroupBox>(page, "1300");
    // Sent straight to the control; the sheet's application-wide filter picks it up and names the
    // check box itself in wParam.
    QContextMenuEvent onCheck(QContextMenuEvent::Mouse, {1, 1}, check->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(check, &onCheck);
    EXPECT_EQ(record_.contextControl, reinterpret_cast<WPARAM>(check));
    // The point lies beside the check box, which spans x 10 to 110 and y 30 to 50 in the group. A
    // click on the group box is reported with the page as its control.
    QContextMenuEvent onGroup(QContextMenuEvent::Mouse, {150, 5}, group->mapToGlobal(QPoint(150, 5)));
    QApplication::sendEvent(group, &onGroup);
    EXPECT_EQ(record_.contextControl, reinterpret_cast<WPARAM>(page));
    check->setFocus();
    QTest::keyClick(check, Qt::Key_F1);
    // 1301 is the check box's object name turned back into a number.
    EXPECT_EQ(record_.helpControl, 1301);
    QTest::mouseClick(Child<QPushButton>(sheet, "IDCANCEL"), Qt::LeftButton);
  });
  DWORD result = 0;
  EXPECT_EQ(Show({kPlainPage}, result), CPSUI_CANCEL);
}

TEST_F(PropertySheetTest, FailedInitOrUnknownTemplateEndsWithDestroy) {
  DWORD result = 0;
  // The first page is added and the second fails, so INIT answers -1. The added page was never
  // shown, hence neither "init 200" nor "destroy page" in the log.
  EXPECT_EQ(Show({kPlainPage, 999}, result), ERR_CPSUI_GETLASTERROR);
  EXPECT_EQ(record_.calls, (std::vector<std::string>{"INIT", "DESTROY"}));
  record_.calls.clear();
  // Here INIT itself succeeds with 1, and the sheet fails because it has no pages.
  EXPECT_EQ(Show({}, result), ERR_CPSUI_GETLASTERROR);
  EXPECT_EQ(record_.calls, (std::vector<std::string>{"INIT", "DESTROY"}));
  // A null sheet function is refused before any sheet is built, so nothing is there to be logged.
  EXPECT_EQ(show_(nullptr, nullptr, 0, &result), ERR_CPSUI_GETLASTERROR);
}

}  // namespace
