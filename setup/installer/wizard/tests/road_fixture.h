#pragma once

// Rollout as the program makes it, over a copy of the test medium on a fresh root, and the pages
// walked with a person's clicks: msiexec and every other program run for real (found through
// PATH in the build's program folder), message boxes are answered with OK and kept.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "after_install_fixture.h"
#include "gui_testing/gui_testing.h"
#include "platform_testing/scoped_env.h"
#include "rollout/installed_fonts.h"
#include "rollout_medium/medium.h"
#include "rollout_ui/page_index.h"

namespace rollout_ui_testing {

class RoadFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::SetVersionInfo(kWindows7));
    medium_ = rollout_testing::CopyMedium();
    old_ = fs::current_path();
    fs::current_path(medium_);
  }
  void TearDown() override {
    app_.reset();
    fs::current_path(old_);
  }

  void StartRollout() {
    app_ = std::make_unique<rollout::CRolloutApp>();
    ASSERT_TRUE(app_->InitInstance([this](rollout::StartupDialog* startup) {
      rollout::RolloutServices services = MediumServices(products_, medium_, startup);
      services.fonts = &fonts_;
      return std::make_unique<rollout::CRolloutDoc>(std::move(services));
    }));
    app_->GetMainFrame()->show();
  }

  rollout::CFormInstallerBase& Page() { return *app_->Page(app_->CurrentIndex()); }
  void Click(int id) {
    QAbstractButton* button = gui_testing::Child<QAbstractButton>(&Page(), std::to_string(id).c_str());
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << id << " on page " << app_->CurrentIndex();
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // A radio button takes a click on its mark.
  void Choose(int id) {
    QAbstractButton* button = gui_testing::Child<QAbstractButton>(&Page(), std::to_string(id).c_str());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    ASSERT_TRUE(button->isChecked()) << id << " on page " << app_->CurrentIndex();
  }
  // A picture of the frame beside the test program (the working folder is the medium).
  void Screenshot(const std::string& name) {
    const fs::path folder = old_ / "screenshots";
    fs::create_directories(folder);
    app_->GetMainFrame()->grab().save(QString::fromStdString((folder / ("rollout_road_" + name)).string() + ".png"));
  }

  // Walks the pages until page `last` shows, taking a picture of each: `choose` acts on a page
  // when it answers true; otherwise the top menu's Install, the licence's "I agree", the wait for
  // the installing page, or Next. The pages shown before `last`, in order.
  std::vector<int> WalkTo(int last, const std::function<bool(int page)>& choose) {
    std::vector<int> shown;
    for (int steps = 0; steps < 30 && app_->CurrentIndex() != last; ++steps) {
      const int index = app_->CurrentIndex();
      shown.push_back(index);
      Screenshot(prefix_ + "page" + std::to_string(index));
      if (choose(index)) {
      } else if (index == rollout::kPageSelectMenu) {
        Click(5001);
      } else if (index == rollout::kPageAcceptLicense) {
        Click(5023);
      } else if (index == rollout::kPageNowInstalling) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return app_->CurrentIndex() != rollout::kPageNowInstalling; }, 600000));
      } else {
        Click(5021);
      }
      if (::testing::Test::HasFatalFailure()) break;
    }
    Screenshot(prefix_ + "page" + std::to_string(app_->CurrentIndex()));
    return shown;
  }

  platform_testing::ScopedEnv path_{
      "PATH", platform_testing::BinaryFolder().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")};
  fs::path medium_, old_;
  std::string prefix_;  // of the pictures' names
  rollout::MsiLibrary msi_;
  rollout::MsiProductStore products_{msi_};
  rollout::FontconfigFonts fonts_;
  std::unique_ptr<rollout::CRolloutApp> app_;
};

}  // namespace rollout_ui_testing
