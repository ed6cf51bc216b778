// Every page of Rollout as the program makes it on the test medium, each shown in turn: its texts
// whole (wrapped ones too) on a light ground, its pictures present; a screenshot of each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_faults.h"
#include "road_fixture.h"

namespace rollout {
namespace {

using EveryPageTest = rollout_ui_testing::RoadFixture;

TEST_F(EveryPageTest, ShowsItsTextsWholeAndItsPictures) {
  StartRollout();
  prefix_ = "every_";
  app_->GoToPage(kPageAcceptLicense);
  std::vector<std::string> faults;
  for (int index = 0; index < kPageCount; ++index) {
    // The installing page starts an installation when it shows; it is checked where it stands.
    if (index != kPageNowInstalling) {
      app_->SwitchView(index);
      ASSERT_EQ(app_->CurrentIndex(), index);
      Screenshot(prefix_ + "page" + std::to_string(index));
    }
    for (const std::string& fault : rollout_ui_testing::PageFaults(*app_->Page(index)))
      faults.push_back("page " + std::to_string(index) + ": " + fault);
  }
  EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
}  // namespace rollout
