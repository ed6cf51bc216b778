// The top menu on a test medium in the real frame: its buttons and their places, the language and
// model lists, the option button, the opening animation and the small-screen warning.
#include "rollout_ui/form_select_menu.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QEnterEvent>
#include <QTest>
#include <filesystem>
#include <mutex>

#include "lrc_testing/lrc_writer.h"
#include "platform/launcher.h"
#include "platform/message_box.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/screenshot.h"
#include "rollout/installer.h"
#include "rollout_ui/page_index.h"
#include "rollout_ui/rollout_app.h"
#include "wizard_fixture.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;
using rollout_ui_testing::WriteSettingIni;

// Two languages, two models; the models offer the machine settings when their Functions say so.
std::u16string Medium(const std::u16string& deviceSetting) {
  // Both models name the same [M] and [F] sections, so the two differ only in their keys. The
  // argument completes the DeviceSetting line in [F].
  return u"[Language]\nENG=1033\nFRA=1036\n[Device]\nA=SA\nB=SB\n[SA]\nModules=M\nFunctions=F\n[SB]\n"
         u"Modules=M\nFunctions=F\n[M]\n1=a.msi\n2=b.msi\n3=c.msi\n[F]\nSSL=0\nDeviceSetting=" +
         deviceSetting + u"\n[OS]\nWin7=Win7\n";
}

// The test language library and an .lrc beside it in the language's folder.
void InstallLanguage(const char* code, const std::vector<lrc_testing::Entry>& lrc) {
  // The folder takes the language's key from [Language], ENG or FRA. copy_file is given no
  // overwrite option and throws when tavres.so is already there, so a code can be installed once
  // per root.
  const fs::path folder = platform_testing::CurrentRoot() / code;
  fs::create_directories(folder);
  fs::copy_file(platform_testing::BinaryFolder() / "rollout_ui_test_language.so", folder / "tavres.so");
  lrc_testing::WriteBytes(folder / "tavres.lrc", lrc_testing::SimpleFile(lrc));
}

// An option installer that is ready to run and answers as a started program.
class ReadyInstaller : public OptionInstaller {
 public:
  HRESULT Open(const char16_t*) override { return S_OK; }
  void Close() override {}
  int Run() override { return 1; }
  bool IsRunning() const override { return false; }
};

// A test first changes maker_ and puts its language folders in place, then calls Start, because
// InitInstance starts the app from both. Message boxes are answered by a hook, so nothing waits
// for a user and asked_ tells what was shown.
class TopMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    maker_.media.packageFolder = u"/media/Packages/";
    previousHook_ = platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      asked_.push_back(request.text);
      return IDOK;
    });
  }
  // The hook captures this fixture, so the earlier one has to be back before the fixture is
  // destroyed.
  void TearDown() override { platform::SetMessageBoxHook(previousHook_); }

  // The ini is on disk before InitInstance runs. show() comes last, as Qt reports isVisible() as
  // true only inside a shown window. A failed ASSERT returns from Start alone, and the test body
  // goes on.
  void Start(const std::u16string& ini) {
    WriteSettingIni(ini);
    ASSERT_TRUE(app_.InitInstance(maker_));
    app_.GetMainFrame()->show();
  }
  // The menu is looked up on each call instead of being kept, since the tests drop pages in
  // between. The cast is unchecked and relies on kPageSelectMenu holding this type.
  CFormSelectMenu& Menu() const { return *static_cast<CFormSelectMenu*>(app_.Page(kPageSelectMenu)); }
  QWidget* Control(int id) const { return Menu().Control(id); }
  QComboBox* List(int id) const { return static_cast<QComboBox*>(Control(id)); }
  QStringList Items(int id) const {
    QStringList items;
    for (int i = 0; i < List(id)->count(); ++i) items << List(id)->itemText(i);
    return items;
  }

  // Declared before app_, so the app is destroyed first and never outlives the maker it was
  // started with.
  rollout_ui_testing::DocumentMaker maker_;
  CRolloutApp app_;
  platform::MessageBoxHook previousHook_;
  std::vector<std::u16string> asked_;
};

TEST_F(TopMenuTest, ShowsTheMenuTheListsAndTheDescriptionOfTheHoveredButton) {
  Start(Medium(u"1"));
  ASSERT_EQ(app_.GetMainFrame()->GetActiveView(), &Menu());
  EXPECT_TRUE(Control(5001)->isVisible());
  EXPECT_EQ(static_cast<QAbstractButton*>(Control(5001))->text(), "Install Drivers");
  // The first place in the column. The places start 64 pixels apart, 54 for the button and 10
  // between: 100, 164, 228, 292.
  EXPECT_EQ(Control(5001)->geometry(), QRect(40, 100, 200, 54));
  EXPECT_TRUE(Control(5006)->isVisible());
  EXPECT_FALSE(Control(5013)->isVisible());  // no manuals
  EXPECT_FALSE(Control(5109)->isVisible());  // no options
  EXPECT_EQ(Items(5034), (QStringList{"English", "French"}));
  EXPECT_EQ(List(5034)->currentText(), "English");
  EXPECT_EQ(Items(5033), (QStringList{"A", "B"}));
  EXPECT_EQ(List(5033)->currentText(), "A");
  EXPECT_EQ(app_.GetMainFrame()->windowTitle(), "Installer");
  EXPECT_TRUE(asked_.empty());  // the screen is large enough

  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(Control(5001), &enter);
  EXPECT_EQ(static_cast<QLabel*>(Control(5039))->text(),
            "Installs the drivers and utilities of the selected machine on this computer.");
  platform_testing::SaveScreenshot(*app_.GetMainFrame(), "rollout_top_menu_hover");
  EXPECT_EQ(platform_testing::MnemonicFaults(Menu()), std::vector<std::string>{});
  EXPECT_EQ(platform_testing::CutTextFaults(Menu()), std::vector<std::string>{});

  QTest::mouseClick(static_cast<QAbstractButton*>(Control(5001)), Qt::LeftButton);
  EXPECT_EQ(app_.GetMainFrame()->GetActiveView()->objectName(), "CFormAcceptLicense");
}

TEST_F(TopMenuTest, ButtonsBelowInstallMoveUpIntoTheFreePlaces) {
  // Each row gives the medium, the ids expected to show and the places they end up in. A missing
  // button leaves no gap: without packages 5001 is gone and 5006 moves from 164 to 100.
  const struct {
    const char* name;
    bool packages;  // the medium holds the modules' packages
    std::u16string deviceSetting;
    std::size_t manuals;
    bool optionsAndPlace;  // options on the medium, and a language library giving their place
    std::vector<int> shown;
    std::vector<std::pair<int, QRect>> places;
  } cases[] = {
      {"no module",
       false,
       u"1",
       1,
       false,
       {5006, 5013},
       {{5006, QRect(40, 100, 200, 54)}, {5013, QRect(40, 164, 200, 54)}}},
      {"DeviceSetting 0", true, u"0", 1, false, {5001, 5013}, {{5013, QRect(40, 164, 200, 54)}}},
      {"no string 8224", true, u"1", 0, false, {5001, 5006}, {{5006, QRect(40, 164, 200, 54)}}},
      // The option button's place lies lowest, but the places are taken from the top in turn.
      {"options with a place",
       true,
       u"1",
       1,
       true,
       {5001, 5109, 5006, 5013},
       {{5109, QRect(40, 164, 200, 54)}, {5006, QRect(40, 228, 200, 54)}, {5013, QRect(40, 292, 200, 54)}}},
  };
  for (const auto& c : cases) {
    maker_.media.manuals = c.manuals;
    maker_.media.packageFolder = c.packages ? u"/media/Packages/" : u"";
    maker_.media.optionFolder = u"/media/Option/";  // options in every case
    maker_.makeInstaller = [](bool) { return std::make_unique<ReadyInstaller>(); };
    // The library stays in the root for later passes, so the row that installs it has to be the
    // last. Before it nothing gives string 8224, and 5109 stays hidden although the medium has
    // options.
    if (c.optionsAndPlace) InstallLanguage("ENG", {});
    CRolloutApp app;
    WriteSettingIni(Medium(c.deviceSetting));
    ASSERT_TRUE(app.InitInstance(maker_)) << c.name;
    QWidget& menu = *app.Page(kPageSelectMenu);
    std::vector<int> shown;
    for (int id : {5001, 5109, 5006, 5013}) {
      // isHidden() is asked because this frame is never shown: isVisible() would be false for
      // every control. The ids are tried from top to bottom, so the vector also follows the
      // column's order.
      if (!menu.findChild<QWidget*>(QString::number(id))->isHidden()) shown.push_back(id);
    }
    EXPECT_EQ(shown, c.shown) << c.name;
    // In the last row the library gives 40,292,200,54 for the option button, yet 5109 comes second
    // and takes 164, which moves 5006 to 228 and 5013 to 292.
    for (const auto& [id, place] : c.places) {
      EXPECT_EQ(menu.findChild<QWidget*>(QString::number(id))->geometry(), place) << c.name << " " << id;
    }
    app.ExitInstaller();
  }
}

TEST_F(TopMenuTest, ALanguageChangeReloadsTextsAndDropsThePages) {
  // These two ids are not in the test library's own table, so finding their texts on the pages
  // shows that the .lrc was read as well.
  InstallLanguage("FRA", {{.id = 40037, .text = u"Manuel"}, {.id = 40043, .text = u"Lisez le contrat."}});
  maker_.media.manuals = 1;
  Start(Medium(u"1"));
  app_.GoToPage(kPageAcceptLicense);
  app_.GoToPage(kPageSelectMenu);
  ASSERT_EQ(app_.PageCount(), static_cast<std::size_t>(kPageCount));
  // Kept for comparing addresses only. The language change drops this page, so the pointer must
  // not be followed afterwards.
  const QWidget* oldLicence = app_.Page(kPageAcceptLicense);

  // Choosing the language already in use reloads nothing.
  Q_EMIT List(5034)->activated(0);
  EXPECT_EQ(app_.PageCount(), static_cast<std::size_t>(kPageCount));

  List(5034)->setFocus();
  QTest::keyClick(List(5034), Qt::Key_Down);
  EXPECT_EQ(app_.GetDocument()->Language().GetLangId(), 1036);
  // Only the menu is left. The other pages were made with the old language and are made again when
  // visited.
  EXPECT_EQ(app_.PageCount(), 1u);
  // The language library's texts and the .lrc file's.
  EXPECT_EQ(static_cast<QAbstractButton*>(Control(5001))->text(), "Installer les pilotes");
  EXPECT_EQ(static_cast<QLabel*>(Control(5037))->text(), "Choisir la langue");
  EXPECT_EQ(static_cast<QAbstractButton*>(Control(5013))->text(), "Manuel");
  EXPECT_EQ(List(5034)->currentText(), "French");
  platform_testing::SaveScreenshot(*app_.GetMainFrame(), "rollout_top_menu_french");

  app_.GoToPage(kPageAcceptLicense);
  EXPECT_NE(app_.Page(kPageAcceptLicense), oldLicence);
  EXPECT_EQ(app_.Page(kPageAcceptLicense)->findChild<QLabel*>("5092")->text(), "Lisez le contrat.");
}

TEST_F(TopMenuTest, AModelChangeDropsThePagesAndKeepsTheLanguage) {
  Start(Medium(u"1"));
  app_.GoToPage(kPageSelectConnection);
  app_.GoToPage(kPageSelectMenu);
  List(5033)->setFocus();
  // Down moves from A to B. As with a language, the pages made for the old model go and the menu
  // stays, but the language number is still 1033.
  QTest::keyClick(List(5033), Qt::Key_Down);
  EXPECT_EQ(app_.GetDocument()->Devices().GetSelectedKey(), u"B");
  EXPECT_EQ(app_.PageCount(), 1u);
  EXPECT_EQ(app_.GetDocument()->Language().GetLangId(), 1033);
}

TEST_F(TopMenuTest, ASmallScreenIsWarnedAboutOnce) {
  // Set before Start, since the warning is asked for while the menu comes up.
  SetScreenSizeForTesting([] { return QSize(800, 600); });
  Start(Medium(u"1"));
  // Put back before the first ASSERT, because a failure there leaves the test and would hand
  // 800x600 to the tests after it.
  SetScreenSizeForTesting([] { return QSize(1024, 768); });
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].substr(0, 70), u"Your system is currently set to a screen resolution of 800x600 or less");
  app_.GoToPage(kPageAcceptLicense);
  app_.GoToPage(kPageSelectMenu);
  EXPECT_EQ(asked_.size(), 1u);
}

// Writes `count` bitmaps of the opening animation.
std::u16string OpeningFolder(int count) {
  const fs::path folder = platform_testing::CurrentRoot() / "Opening";
  fs::create_directories(folder);
  for (int i = 0; i < count; ++i) {
    QImage frame(8, 8, QImage::Format_RGB32);
    // Each frame gets its own red, 0, 40 and 80 for three frames, so the pictures differ. Up to
    // seven frames stay within 255, the seventh being 240.
    frame.fill(qRgb(40 * i, 0, 0));
    frame.save(QString::fromStdString((folder / ("frame" + std::to_string(i) + ".bmp")).string()), "BMP");
  }
  return platform::Utf8ToWide(folder.string());
}

TEST_F(TopMenuTest, TheOpeningBitmapsPlayOnceAndGiveTheDescriptionAreaBack) {
  maker_.media.openingFolder = OpeningFolder(3);
  Start(Medium(u"1"));
  auto* bitmaps = Menu().findChild<CAnimationStatic*>("5104");
  ASSERT_NE(bitmaps, nullptr);
  EXPECT_EQ(bitmaps->Frames().size(), 3u);
  EXPECT_TRUE(Menu().IsPlaying());
  EXPECT_TRUE(bitmaps->isVisible());
  EXPECT_FALSE(Control(5039)->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Menu().IsPlaying(); }, 5000));
  // Three frames are numbered 0 to 2: the run stops on the last one and does not begin again.
  EXPECT_EQ(bitmaps->currentFrame, 2);
  EXPECT_FALSE(bitmaps->isVisible());
  EXPECT_TRUE(Control(5039)->isVisible());
}

TEST_F(TopMenuTest, AHoveredMenuButtonStopsTheOpeningAnimation) {
  maker_.media.openingFolder = OpeningFolder(1);  // one bitmap is an animation too
  Start(Medium(u"1"));
  ASSERT_TRUE(Menu().IsPlaying());
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(Control(5006), &enter);
  EXPECT_FALSE(Menu().IsPlaying());
  EXPECT_FALSE(Menu().findChild<CAnimationStatic*>("5104")->IsRunning());
}

TEST_F(TopMenuTest, WithoutBitmapsTheOpeningMovieRunsToItsEnd) {
  maker_.media.openingMovie = platform::Utf8ToWide(
      (fs::path(ROLLOUT_UI_FUZZ_CORPUS) / "fuzz_opening_movie" / "raw8_three_frames.avi").string());
  Start(Medium(u"1"));
  auto* movie = Menu().findChild<CAnimateCtrl*>("5097");
  ASSERT_TRUE(Menu().IsPlaying());
  EXPECT_EQ(movie->FrameCount(), 3);
  EXPECT_TRUE(movie->isVisible());
  EXPECT_FALSE(Control(5039)->isVisible());
  platform_testing::SaveScreenshot(*app_.GetMainFrame(), "rollout_top_menu_movie");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Menu().IsPlaying(); }, 5000));
  EXPECT_FALSE(movie->isVisible());
  EXPECT_TRUE(Control(5039)->isVisible());
}

TEST_F(TopMenuTest, AMovieThatCannotBeReadLeavesTheDescriptionArea) {
  const fs::path bad = platform_testing::CurrentRoot() / "opening.avi";
  // The file starts like an AVI but holds no frame, so it is refused and the menu opens as if
  // there were no movie.
  lrc_testing::WriteBytes(bad, "RIFF\x10\0\0\0AVI LIST");
  maker_.media.openingMovie = platform::Utf8ToWide(bad.string());
  Start(Medium(u"1"));
  EXPECT_FALSE(Menu().IsPlaying());
  EXPECT_TRUE(Control(5039)->isVisible());
  EXPECT_FALSE(Menu().findChild<CAnimateCtrl*>("5097")->isVisible());
}

TEST_F(TopMenuTest, ExitStopsTheAnimationAndEndsWithoutAsking) {
  maker_.media.openingFolder = OpeningFolder(3);
  Start(Medium(u"1"));
  QTest::mouseClick(static_cast<QAbstractButton*>(Control(5008)), Qt::LeftButton);
  EXPECT_FALSE(Menu().IsPlaying());
  EXPECT_FALSE(app_.HoldsInstanceLock());
  EXPECT_TRUE(asked_.empty());
}

// Starts a real program for every start asked, so that the installer runs until the test ends it.
class LongRunner : public platform::Runner {
 public:
  // Keeps the request as asked, for the test to compare, but starts a sleep in its place. The
  // installer thus has a live process to watch without msiexec being run, and one that ends by
  // itself after 60 seconds.
  platform::Process Run(const platform::LaunchRequest& request) override {
    std::lock_guard lock(mutex_);
    requests.push_back(request);
    platform::LaunchRequest sleeper;
    sleeper.program = "/usr/bin/sleep";
    sleeper.arguments = {"60"};
    platform::Process process = platform::RealRunner().Run(sleeper);
    ids.push_back(process.Id());
    return process;
  }
  void EndAll() {
    std::lock_guard lock(mutex_);
    for (int id : ids) platform::TerminateProgramProcess(id, "/usr/bin/sleep");
  }
  std::mutex mutex_;
  std::vector<platform::LaunchRequest> requests;
  std::vector<int> ids;
};

TEST_F(TopMenuTest, TheOptionButtonRunsTheOptionPackageAndSaysWhileItRuns) {
  // The library's string 8224 gives the option button its place; without it 5109 would stay
  // hidden.
  InstallLanguage("ENG", {});
  maker_.media.optionFolder = u"/media/Option/";
  maker_.makeInstaller = MakeOptionInstaller;
  LongRunner runner;
  platform::ScopedRunner scoped(runner);
  Start(Medium(u"1"));
  auto* options = static_cast<QAbstractButton*>(Control(5109));
  ASSERT_TRUE(options->isVisible());
  QTest::mouseClick(options, Qt::LeftButton);
  ASSERT_EQ(runner.requests.size(), 1u);
  EXPECT_EQ(runner.requests[0].program, "msiexec");
  EXPECT_EQ(runner.requests[0].arguments, (std::vector<std::string>{"/i", "/media/Option/setup.msi", "REBOOT=R"}));
  EXPECT_TRUE(asked_.empty());
  // The sleep still runs, so this click brings the message and no second request.
  QTest::mouseClick(options, Qt::LeftButton);
  EXPECT_EQ(asked_, std::vector<std::u16string>{u"Setup Already Running"});
  EXPECT_EQ(runner.requests.size(), 1u);
  runner.EndAll();
  // app_ belongs to the fixture and outlives the local runner, so the installer is closed here,
  // after its process was ended.
  app_.GetDocument()->Options().Options().front().installer->Close();
}

}  // namespace
}  // namespace rollout
