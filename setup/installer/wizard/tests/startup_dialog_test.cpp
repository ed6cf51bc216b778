// The start-up dialog as the document drives it, its text by the system's language, and the
// single instance.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <set>

#include "platform/registry_key.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"
#include "rollout_ui/please_wait_table.h"
#include "rollout_ui/rollout_app.h"
#include "wizard_fixture.h"

namespace rollout {
namespace {

// `langId` is the language identifier in hexadecimal digits, as Windows keeps it there: "0407" is
// 1031, German. A failed assertion leaves only this helper, and the calling test goes on. Call it
// before the dialog is made or created.
void SetSystemLanguage(const char16_t* langId) {
  platform::RegistryKey key;
  ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Nls\\Language"), ERROR_SUCCESS);
  ASSERT_EQ(key.WriteString(u"Default", langId), ERROR_SUCCESS);
}

TEST(PleaseWaitTableTest, RowsAndFallback) {
  const auto table = PleaseWaitTable();
  ASSERT_EQ(table.size(), 141u);
  std::set<LANGID> ids;
  for (const auto& row : table) {
    // The insertion fails for an identifier already in the set, which shows a duplicate row.
    EXPECT_TRUE(ids.insert(row.langId).second) << row.langId;
    EXPECT_FALSE(std::u16string_view(row.text).empty()) << row.langId;
  }
  // The first and last rows pin the table's order, which is not by number: 1078 comes before 1066.
  EXPECT_EQ(table.front().langId, 1078);
  EXPECT_EQ(table.back().langId, 1066);
  const struct {
    LANGID langId;
    std::u16string_view text;
  } cases[] = {{1033, u"Please wait\u2026"}, {1031, u"Bitte warten ...."},   {1036, u"Veuillez patienter..."},
               {1034, u"Espera..."},         {0x0C00, u"Please wait\u2026"}, {0, u"Please wait\u2026"}};
  // 0x0C00 and 0 test the fallback, which is the same text as for 1033.
  for (const auto& c : cases) EXPECT_EQ(GetPleaseWaitText(c.langId), c.text) << c.langId;
}

TEST(BootingDlgTest, FollowsTheDocumentsStartUpAndClosesAtTheEnd) {
  SetSystemLanguage(u"0407");
  rollout_ui_testing::WriteSettingIni(rollout_ui_testing::kTwoModelsThreeModules);
  CBootingDlg dialog;
  auto* bar = dialog.findChild<QProgressBar*>("5111");
  ASSERT_NE(bar, nullptr);
  std::vector<int> seen;
  QString text;
  // The dialog is already closed when the maker returns, so its look is checked from inside this
  // handler, while the document is being made. It has to be connected before the maker runs, or
  // the first values would be missed.
  QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
    seen.push_back(value);
    if (value == 10) {
      text = dialog.findChild<QLabel*>("5110")->text();
      EXPECT_TRUE(dialog.isVisible());
      platform_testing::SaveScreenshot(dialog, "rollout_startup");
      EXPECT_EQ(platform_testing::MnemonicFaults(dialog), std::vector<std::string>{});
      EXPECT_EQ(platform_testing::CutTextFaults(dialog), std::vector<std::string>{});
    }
  });
  rollout_ui_testing::DocumentMaker maker;
  // Making the document drives the dialog through all its steps. The setting file must exist by
  // now, since its three module lines determine the progress values expected below.
  const auto document = maker(&dialog);
  EXPECT_EQ(text, "Bitte warten ....");
  // The module lists' share of 40 over three lines: 13 a line, then the share's end.
  EXPECT_EQ(seen, (std::vector<int>{0, 10, 20, 33, 46, 59, 60, 90, 100}));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(dialog.IsClosed());
  EXPECT_FALSE(dialog.IsCreated());
}

TEST(BootingDlgTest, ALanguageOutsideTheTableShowsTheEnglishText) {
  SetSystemLanguage(u"0C00");
  CBootingDlg dialog;
  dialog.Create();
  EXPECT_EQ(dialog.findChild<QLabel*>("5110")->text(), QString::fromUtf16(u"Please wait\u2026"));
  dialog.Close();
}

TEST(SingleInstanceTest, ASecondStartRaisesTheFirstAndShowsNothing) {
  rollout_ui_testing::WriteSettingIni(rollout_ui_testing::kTwoModelsThreeModules);
  rollout_ui_testing::DocumentMaker maker;
  CRolloutApp first;
  ASSERT_TRUE(first.InitInstance(maker));
  // Hidden on purpose: if the window is visible again later, the second start has raised it.
  first.GetMainFrame()->hide();
  {
    CRolloutApp second;
    bool documentMade = false;
    // The factory records whether it was called, because the second instance must give up before a
    // document is made.
    EXPECT_FALSE(second.InitInstance([&](StartupDialog* startup) {
      documentMade = true;
      return maker(startup);
    }));
    EXPECT_FALSE(documentMade);
    EXPECT_EQ(second.GetMainFrame(), nullptr);
  }
  // The wait runs the event loop, which lets the first instance handle the request. It does so
  // after `second` is already destroyed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return first.GetMainFrame()->isVisible(); }, 5000));
  first.ExitInstaller();
  EXPECT_FALSE(first.HoldsInstanceLock());
}

}  // namespace
}  // namespace rollout
