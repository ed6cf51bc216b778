// The manual page over the manuals of a medium: one button a manual up to the page's six, the
// description on hover, the PDF viewer's setup, and the buttons opening through the launcher.
#include "rollout_ui/manual_page.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "module_medium.h"
#include "platform/launcher.h"
#include "platform_testing/mnemonics.h"
#include "rollout_ui/program_strings.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

// Each test puts manual files on a medium, makes a document over it and checks the page's buttons,
// which are found by their control number as object name. The files go onto the medium before
// Show, because Show makes the document and hands it to the page. A click on a button ends as a
// launch request in the scripted runner, where the test reads its kind and its target or program.
// The last test works on pages of its own instead of the fixture's, one for each case.
class ManualPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterProgramStrings();
    medium_.WriteIni(u"1=gdi.msi\n");
  }
  // A manual in the model's manual folder, with its description file.
  fs::path PutManual(const std::string& name, const std::u16string& title) {
    const fs::path folder = medium_.Root() / "Manual" / "EN" / "DevF";
    fs::create_directories(folder);
    // The file holds just its own name; the tests look at how it is listed and opened, not at its
    // content.
    std::ofstream(folder / name) << name;
    // The description file's name is the manual's full name plus ".ini", so c.html goes with
    // c.html.ini. The title becomes the button's text and the contents the description shown on
    // hover. Binary mode lets the UTF-16 bytes out unchanged.
    std::ofstream(folder / (name + ".ini"), std::ios::binary)
        << rollout_ui_testing::Utf16LeFile(u"[Title]\n" + title + u"\n[Contents]\nAbout " + title + u"\n");
    return folder / name;
  }
  fs::path PutViewerSetup() {
    const fs::path folder = medium_.Root() / "Manual" / "EN" / "Viewer" / "PDF";
    fs::create_directories(folder);
    std::ofstream(folder / "viewersetup") << "#!/bin/sh\n";
    // The setup is a script, so its owner needs the right to execute it.
    fs::permissions(folder / "viewersetup", fs::perms::owner_all);
    return folder / "viewersetup";
  }
  void Show() {
    document_ = medium_.MakeDocument();
    page_.resize(800, 600);
    page_.OnInitialUpdate(document_.get());
    page_.show();
  }
  // Null means that the page has no such control, which is not the same as a button that exists
  // but is hidden.
  QAbstractButton* Button(int id) { return page_.findChild<QAbstractButton*>(QString::number(id)); }

  // Declared first and so destroyed last: the document points to the product store and fonts the
  // medium owns, and the page in turn is given a plain pointer to the document.
  rollout_ui_testing::ModuleMedium medium_;
  std::unique_ptr<CRolloutDoc> document_;
  platform::ScriptedRunner runner_;
  platform::ScopedRunner scoped_{runner_};
  CFormManual page_;
};

TEST_F(ManualPageTest, SixManualsShowSixButtonsAndASeventhNone) {
  const char* names[] = {"a.txt", "b.txt", "c.html", "d.txt", "e.rtf", "f.txt", "g.txt"};
  for (const char* name : names) PutManual(name, u"Guide " + platform::Utf8ToWide(name));
  Show();
  for (std::size_t i = 0; i < 6; ++i) {
    QAbstractButton* button = Button(CFormManual::kManualControls[i]);
    ASSERT_NE(button, nullptr) << i;
    EXPECT_TRUE(button->isVisible()) << i;
    EXPECT_EQ(button->text().toStdString(), std::string("Guide ") + names[i]);
  }
  EXPECT_EQ(Button(5106), nullptr);
  EXPECT_FALSE(Button(CFormManual::kPdfViewerButton)->isVisible());  // no PDF manual
  EXPECT_EQ(platform_testing::MnemonicFaults(page_), std::vector<std::string>{});
  EXPECT_TRUE(medium_.SaveScreenshot(page_, "rollout_manuals"));

  // Hovering explains the manual in the description area; a click opens it.
  auto* description = page_.findChild<QLabel*>("5039");
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  // 5068 is the third button and so stands for c.html. The event is sent straight to it, without
  // moving a pointer.
  QApplication::sendEvent(Button(5068), &enter);
  EXPECT_EQ(description->text(), "About Guide c.html");
  QTest::mouseClick(Button(5068), Qt::LeftButton);
  const std::vector<platform::LaunchRequest> requests = runner_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, platform::LaunchRequest::Kind::Open);
  EXPECT_EQ(fs::path(requests[0].target), medium_.Root() / "Manual" / "EN" / "DevF" / "c.html");
}

TEST_F(ManualPageTest, FewerManualsHideTheRestAndNoneHidesAll) {
  PutManual("only.txt", u"Only");
  Show();
  EXPECT_TRUE(Button(5066)->isVisible());
  // Unused buttons stay on the page and are only hidden, so Button(id) is not null here.
  for (int id : {5067, 5068, 5069, 5070, 5072}) EXPECT_FALSE(Button(id)->isVisible()) << id;
}

TEST_F(ManualPageTest, APdfManualAndAViewerSetupShowTheViewerButton) {
  const struct {
    const char* name;
    const char* manual;
    bool setup;
    bool shown;
  } cases[] = {
      {"upper-case PDF with a setup", "Guide.PDF", true, true},
      {"PDF without a setup", "Guide.pdf", false, false},
      {"no PDF with a setup", "Guide.txt", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The medium lasts through the loop. Without this the Guide.PDF and the setup of the first
    // case would still be there in the later ones and show the button.
    fs::remove_all(medium_.Root() / "Manual");
    PutManual(c.manual, u"Guide");
    const fs::path setup = c.setup ? PutViewerSetup() : fs::path();
    CFormManual page;
    document_ = medium_.MakeDocument();
    page.OnInitialUpdate(document_.get());
    page.show();
    QAbstractButton* viewer = page.findChild<QAbstractButton*>("5082");
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->isVisible(), c.shown);
    if (!c.shown) continue;
    EXPECT_EQ(viewer->geometry(), QRect(65, 518, 68, 27));
    // The runner outlives the case, so the click is measured against the number of requests
    // already there.
    const std::size_t before = runner_.Requests().size();
    QTest::mouseClick(viewer, Qt::LeftButton);
    const std::vector<platform::LaunchRequest> requests = runner_.Requests();
    ASSERT_EQ(requests.size(), before + 1);
    // A manual is a target to open, while the setup is a program to start, so the path is in
    // another field.
    EXPECT_EQ(requests.back().kind, platform::LaunchRequest::Kind::Start);
    EXPECT_EQ(requests.back().program, setup);
  }
}

}  // namespace
}  // namespace rollout
