// The connection and installation type pages on the test medium, in the real frame.
#include "rollout_ui/first_pages.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"
#include "rollout_ui/page_index.h"
#include "rollout_ui/rollout_app.h"
#include "wizard_fixture.h"

namespace rollout {
namespace {

class FirstPagesTest : public ::testing::Test {
 protected:
  // The settings file is written before InitInstance, so that the program starts on this medium. A
  // failed start ends the set-up, and the test body is then not run.
  void SetUp() override {
    rollout_ui_testing::WriteSettingIni(rollout_ui_testing::kTwoModelsThreeModules);
    ASSERT_TRUE(app_.InitInstance(maker_));
    app_.GetMainFrame()->show();
    app_.GoToPage(kPageSelectConnection);
  }
  // Asks the frame at each call, so the answer changes as the pages do; a test keeps the pointer
  // when it needs to compare with an earlier page.
  QWidget* Shown() const { return app_.GetMainFrame()->GetActiveView(); }

  // Declared before app_ and so destroyed after it: the program never outlives the maker it was
  // started with.
  rollout_ui_testing::DocumentMaker maker_;
  CRolloutApp app_;
};

TEST_F(FirstPagesTest, ConnectionPageStoresTheChoiceAndGoesOn) {
  auto* page = app_.Page(kPageSelectConnection);
  ASSERT_EQ(Shown(), page);
  auto* local = page->findChild<QRadioButton*>("5025");
  auto* network = page->findChild<QRadioButton*>("5026");
  ASSERT_TRUE(local && network);
  EXPECT_TRUE(local->isChecked());
  EXPECT_EQ(local->text(), "Local (connected via USB)");
  EXPECT_EQ(local->geometry(), QRect(340, 150, 400, 24));
  platform_testing::SaveScreenshot(*app_.GetMainFrame(), "rollout_connection");
  EXPECT_EQ(platform_testing::MnemonicFaults(*page), std::vector<std::string>{});
  EXPECT_EQ(platform_testing::CutTextFaults(*page), std::vector<std::string>{});

  // A radio button takes clicks only on its indicator and text. This one is 400 wide, so a click
  // at its centre could miss; 5 from the left and half of the 24 height hits the indicator.
  QTest::mouseClick(network, Qt::LeftButton, {}, QPoint(5, 12));
  QTest::mouseClick(page->findChild<QAbstractButton*>("5021"), Qt::LeftButton);
  EXPECT_EQ(app_.GetDocument()->Choices().connection, 1);
  // Nothing of the medium is installed: the installation type comes next.
  EXPECT_EQ(Shown()->objectName(), "CFormSelectInstallation");
  platform_testing::SaveScreenshot(*app_.GetMainFrame(), "rollout_installation_type");
  EXPECT_EQ(platform_testing::MnemonicFaults(*Shown()), std::vector<std::string>{});
  EXPECT_EQ(platform_testing::CutTextFaults(*Shown()), std::vector<std::string>{});

  QTest::mouseClick(Shown()->findChild<QAbstractButton*>("5022"), Qt::LeftButton);
  // The same object as at the start: going back shows the existing page and makes no new one.
  EXPECT_EQ(Shown(), page);
}

TEST_F(FirstPagesTest, InstallationTypeStoresTheTypeAndPicksTheNextPage) {
  // Set by hand, because this test jumps past the page that would store it.
  app_.GetDocument()->Choices().connection = 1;
  app_.GoToPage(kPageSelectInstallation);
  auto* page = Shown();
  auto* custom = page->findChild<QRadioButton*>("5019");
  ASSERT_NE(custom, nullptr);
  QTest::mouseClick(custom, Qt::LeftButton, {}, QPoint(5, 12));
  QTest::mouseClick(page->findChild<QAbstractButton*>("5021"), Qt::LeftButton);
  EXPECT_EQ(app_.GetDocument()->Choices().installationType, 1);
  // The expected page is worked out from the document after the click, when the new type is
  // already stored. Worked out earlier, it would rest on the old choice.
  EXPECT_EQ(app_.CurrentIndex(), NextPageAfterInstallation(InstallationFactsOf(*app_.GetDocument())));
  // Guards against a rule that names the current page, which the check before it would accept.
  EXPECT_NE(Shown(), page);
}

TEST(KitBoxTest, ShownForAModelWithTheKitAndStoredIntoTheOptions) {
  const struct {
    const char* name;
    const char16_t* functions;
    bool shown;
  } cases[] = {{"kit and information server", u"InformationServer=1\n", true},
               {"no information server", u"InformationServer=0\n", false}};
  for (const auto& c : cases) {
    // The function line lands in section F, which the model names under Functions. The Network
    // option is present in both cases, so the information server alone decides whether the box
    // shows.
    rollout_ui_testing::WriteSettingIni(std::u16string(u"[Language]\nENG=1033\n[Device]\nA=SA\n[SA]\nModules=M\n") +
                                        u"Functions=F\nOptions=O\n[O]\nNetwork=1\n[M]\n1=a.msi\n[F]\n" + c.functions +
                                        u"[OS]\nWin7=Win7\n");
    // Each case has its own maker and program, as the settings differ and are written before the
    // start.
    rollout_ui_testing::DocumentMaker maker;
    CRolloutApp app;
    ASSERT_TRUE(app.InitInstance(maker)) << c.name;
    app.GetMainFrame()->show();
    app.GoToPage(kPageSelectConnection);
    QWidget* page = app.Page(kPageSelectConnection);
    auto* kit = page->findChild<QCheckBox*>("5112");
    // The box must exist in both cases; without the information server it is hidden, not left out.
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->isVisible(), c.shown) << c.name;
    if (c.shown) {
      EXPECT_FALSE(kit->isChecked());
      QTest::mouseClick(kit, Qt::LeftButton, {}, QPoint(5, 12));
      QTest::mouseClick(page->findChild<QAbstractButton*>("5021"), Qt::LeftButton);
      // Bit 0 alone is looked at, so other options in the same number don't matter.
      EXPECT_EQ(app.GetDocument()->Choices().installedOptions & 1, 1);
      EXPECT_EQ(app.GetDocument()->Choices().printerShortcut, 1);
      // The page is kept, so the kit pointer is still good and the box still checked; the next
      // click clears it.
      app.Back();
      QTest::mouseClick(kit, Qt::LeftButton, {}, QPoint(5, 12));
      QTest::mouseClick(page->findChild<QAbstractButton*>("5021"), Qt::LeftButton);
      // Going on a second time has to take the bit and the shortcut away again, not merely leave
      // them unset at first.
      EXPECT_EQ(app.GetDocument()->Choices().installedOptions & 1, 0);
      EXPECT_EQ(app.GetDocument()->Choices().printerShortcut, 0);
    }
    // Ends this case's program before the next case writes its settings and starts another.
    app.ExitInstaller();
  }
}

}  // namespace
}  // namespace rollout
