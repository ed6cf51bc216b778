/*
 * Checks the path from the command line to a running main window, first in its single steps and
 * then through the whole application. The early tests call the parser, the paper choice, the
 * samples folder and the menu texts directly. AppTest then builds the application, runs
 * InitInstance and reads the results from the registry, the editor state and the window. Registry,
 * popup title count and editor state are shared by the process, so tests set or reset what they
 * depend on, and InitInstance is paired with ExitInstance, in the test or in TearDown.
 */
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "leafwright/draw_doc.h"
#include "leafwright/editor_state.h"
#include "leafwright/icon_menu.h"
#include "leafwright/leafwright_app.h"
#include "leafwright/main_frame.h"
#include "leafwright/menu_texts.h"
#include "leafwright/start_up.h"
#include "platform/message_box.h"
#include "platform/registry_key.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/qt_application.h"
#include "platform_testing/screenshot.h"

namespace leafwright {
namespace {

::testing::Environment* const g_application = platform_testing::AddQtApplication();

std::u16string RegistryDefault(HKEY root, const std::u16string& path) {
  platform::RegistryKey key;
  std::u16string text;
  if (key.Open(root, path) != ERROR_SUCCESS || key.ReadString(nullptr, text) != ERROR_SUCCESS) return u"<none>";
  return text;
}

// Writes the user's country code where the paper choice looks for it. A failed ASSERT only leaves
// this helper, so the calling test carries on, though it is marked as failed.
void SetCountry(const std::u16string& code) {
  platform::RegistryKey key;
  ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"Control Panel\\International"), ERROR_SUCCESS);
  ASSERT_EQ(key.WriteString(u"iCountry", code), ERROR_SUCCESS);
}

// The file is the first argument that is not a leading switch. With "/pt" the three arguments
// after a.cpt do not change it, and in {a.cpt, /p} the switch comes too late, so the file is
// opened and not printed.
TEST(CommandLineTest, TheFirstArgumentIsTheFileAndOnlyALeadingSwitchPrints) {
  const struct {
    std::vector<std::u16string> arguments;
    const char* file;
    bool print;
  } cases[] = {
      {{}, nullptr, false},
      {{u"/home/pat/a.cpt"}, "/home/pat/a.cpt", false},  // "/p" inside a path is no switch
      {{u"/P", u"/home/pat/a.cpt"}, "/home/pat/a.cpt", true},
      {{u"/p", u"x y.cpt"}, "x y.cpt", true},
      {{u"/pt", u"a.cpt", u"printer", u"driver", u"port"}, "a.cpt", true},
      {{u"/p"}, nullptr, false},
      {{u"a.cpt", u"/p"}, "a.cpt", false},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.file.has_value(), c.file != nullptr);
    // Both sides are tested because a mismatch on the line before does not stop the loop, and
    // neither an empty optional nor a null text may be read.
    if (c.file && line.file) EXPECT_EQ(line.file->string(), c.file);
    EXPECT_EQ(line.printAndExit, c.print) << (c.file ? c.file : "(none)");
  }
}

TEST(StartUpTest, CountryCodesChooseLetterPaper) {
  const std::pair<const char16_t*, bool> cases[] = {{u"1", true}, {u"52", true}, {u"49", false}, {u"81", false}};
  for (const auto& [code, letter] : cases) {
    // The answer changes from true to false within one process, so it must follow the current
    // setting and cannot be kept from the first call.
    SetCountry(code);
    EXPECT_EQ(UserUsesLetterPaper(), letter);
  }
}

TEST(StartUpTest, SamplesFolderIsTheFilesFolderElseMadeBesideTheProgram) {
  // With a file on the command line the result is simply its parent folder, and the program path
  // plays no part.
  EXPECT_EQ(SamplesFolder({std::filesystem::path("/docs/cover/a.cpt"), false}, "/opt/lw/Leafwright"),
            std::filesystem::path("/docs/cover"));
  const std::filesystem::path program = platform_testing::CurrentRoot() / "prog" / "Leafwright";
  // No file is given and the test makes no folder itself, so the directory found below was created
  // by the call.
  const std::filesystem::path samples = SamplesFolder({}, program);
  EXPECT_EQ(samples.filename(), "Samples");
  EXPECT_TRUE(std::filesystem::is_directory(samples));
}

TEST(MenuTextsTest, CommandsHaveTheirTextsAndPopupTitlesRunOutAfterFourteen) {
  EXPECT_EQ(MenuTextId(57600), 62657);
  EXPECT_EQ(MenuTextId(57603), 62659);
  EXPECT_EQ(MenuTextId(32774), 62675);
  EXPECT_EQ(MenuTextId(57631), 62665);
  EXPECT_EQ(MenuTextId(57664), 62731);
  // An id without a text gives 0, and the matching item text is empty, as for 40000 below.
  EXPECT_EQ(MenuTextId(32816), 0);
  EXPECT_EQ(MenuItemText(32774, 0), u"&Grid Line\tCtrl+G");
  EXPECT_EQ(MenuItemText(40000, 0), u"");
  // Popup titles are handed out by a running count, one for each call, whatever the id. It is
  // reset first because any menu built earlier in the process would have moved it on.
  ResetPopupTitles();
  EXPECT_EQ(MenuItemText(0, kMenuItemPopup), u"&File");
  // With fourteen titles the first call took &File, these twelve calls take the second to the
  // thirteenth, and the next one gets &Help.
  for (int i = 1; i < kPopupTitleCount - 1; ++i) MenuItemText(0, kMenuItemPopup);
  EXPECT_EQ(MenuItemText(0, kMenuItemPopup), u"&Help");
  EXPECT_EQ(MenuItemText(0, kMenuItemPopup), u"");  // the fifteenth
  // Puts the count back to the start, so that later callers do not begin with an exhausted list.
  ResetPopupTitles();
}

TEST(MenuTextsTest, SetItemLabelDropsMnemonicsOfDisabledControls) {
  QWidget dialog;
  auto* label = new QLabel("&Weight:", &dialog);
  label->setObjectName("1051");
  // Text id 0 keeps the present wording; disabling only removes the ampersand, so a dead control
  // claims no shortcut key.
  SetItemLabel(&dialog, 1051, false, 0);
  EXPECT_EQ(label->text(), "Weight:");
  SetItemLabel(&dialog, 1051, true, 62606);
  EXPECT_EQ(label->text(), "&Style:");
  SetItemLabel(&dialog, 1051, true, 9);  // no such text: kept
  EXPECT_EQ(label->text(), "&Style:");
  // There is no result to compare: the call just has to return when the control is not found.
  SetItemLabel(&dialog, 4242, true, 62606);  // no such control
}

// Holds one application with its program path and answers message boxes in place of a user. Tests
// create app themselves, since some prepare the registry or files first.
class AppTest : public ::testing::Test {
 public:
  void SetUp() override {
    // Each box is recorded and answered with No, so none waits for a click. The hook captures this
    // fixture and therefore has to be taken out before the fixture is destroyed.
    previousHook = platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      messages.push_back(request.text);
      return IDNO;
    });
    program = platform_testing::CurrentRoot() / "prog" / "Leafwright";
    // Only the folder is made; no program file exists at the path.
    std::filesystem::create_directories(program.parent_path());
  }
  void TearDown() override {
    // Runs while the hook is still in place, so a box raised during shutdown is answered too.
    if (app) app->ExitInstance();
    platform::SetMessageBoxHook(previousHook);
    // The selection list is global and would otherwise carry its entries into the next test.
    Editor().SelectionList.clear();
  }
  std::filesystem::path program;
  std::unique_ptr<CLeafwrightApp> app;
  std::vector<std::u16string> messages;
  platform::MessageBoxHook previousHook;
};

TEST_F(AppTest, StartUpRegistersTheTemplateTypeAndPreparesTheEditor) {
  // Must come before InitInstance, whose LetterLocale result is checked below.
  SetCountry(u"1");
  app = std::make_unique<CLeafwrightApp>(program);
  ASSERT_TRUE(app->InitInstance({}));
  const std::u16string path = program.u16string();
  EXPECT_EQ(RegistryDefault(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\.cpt"), u"CoverPage.Document");
  EXPECT_EQ(RegistryDefault(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\CoverPage.Document"), u"CoverPage Document");
  EXPECT_EQ(RegistryDefault(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\CoverPage.Document\\shell\\open\\command"),
            path + u" \"%1\"");
  EXPECT_EQ(RegistryDefault(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\CoverPage.Document\\shell\\print\\command"),
            path + u" /p \"%1\"");
  // The command passes four arguments after the switch, the same shape as the "/pt" case of the
  // command line test, where the first of them is the file.
  EXPECT_EQ(RegistryDefault(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\CoverPage.Document\\shell\\printto\\command"),
            path + u" /pt \"%1\" \"%2\" \"%3\" \"%4\"");
  EXPECT_TRUE(app->LetterLocale());
  EXPECT_EQ(app->AppName(), "Leafwright");
  EXPECT_EQ(app->LocalAuto(), "Auto");
  EXPECT_TRUE(std::filesystem::exists(Editor().UndoSnapshotFile));
  EXPECT_EQ(Editor().DefaultObjectFont.height, -35);
  EXPECT_EQ(Editor().DefaultObjectFont.width, 0);
  EXPECT_STRNE(Editor().DefaultObjectFont.faceName, "");
  EXPECT_EQ(app->Samples().filename(), "Samples");

  // The menu bar: the seven top titles, the rest of the fourteen in the popups.
  const QList<QAction*> top = app->MainFrame()->menuBar()->actions();
  ASSERT_EQ(top.size(), 7);
  EXPECT_EQ(top[0]->text(), "&File");
  EXPECT_EQ(top[6]->text(), "&Help");
  ASSERT_NE(app->MainFrame()->WindowMenu(), nullptr);
  const CIconMenuItem* grid = app->MainFrame()->WindowMenu()->FindItem(32774);
  ASSERT_NE(grid, nullptr);
  // The stored text is label, tab, shortcut. The label is trimmed before the comparison, so
  // padding around it does not matter.
  const QString gridText = QString::fromStdU16String(grid->text);
  EXPECT_EQ(gridText.section('\t', 0, 0).trimmed(), "&Grid Line");
  EXPECT_EQ(gridText.section('\t', 1), "Ctrl+G");
  // The default menu is a second hierarchy of the same template.
  ASSERT_NE(app->MainFrame()->DefaultMenu(), nullptr);
  EXPECT_NE(app->MainFrame()->DefaultMenu()->Menu(), app->MainFrame()->WindowMenu()->Menu());
  EXPECT_EQ(app->MainFrame()->DefaultMenu()->SubMenus().size(), app->MainFrame()->WindowMenu()->SubMenus().size());
  EXPECT_NE(app->MainFrame()->DefaultMenu()->FindItem(32774), nullptr);
  platform_testing::SaveScreenshot(*app->MainFrame(), "leafwright_main_window");
}

TEST_F(AppTest, ACommandLineFileOpensAndSetsTheSamplesFolder) {
  const std::filesystem::path folder = platform_testing::CurrentRoot() / "docs";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "a.cpt";
  {
    // The inner block ends the document, and the stream is closed at the end of its statement, so
    // the file is complete before the application reads it.
    CDrawDoc doc;
    const auto bytes = doc.Serialize();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  app = std::make_unique<CLeafwrightApp>(program);
  ASSERT_TRUE(app->InitInstance({file.u16string()}));
  EXPECT_EQ(app->Samples(), folder);
  // The file may be opened only after InitInstance has returned, so the test keeps the event loop
  // running until the document has its path.
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->MainFrame()->Document().PathName() == file.string(); }));
  EXPECT_TRUE(messages.empty());
}

TEST_F(AppTest, TheWindowReopensAsItWasClosed) {
  app = std::make_unique<CLeafwrightApp>(program);
  ASSERT_TRUE(app->InitInstance({}));
  // The normal rectangle is set before maximising, because both are to survive: the state as
  // maximised and the rectangle as the size to restore to.
  app->MainFrame()->setGeometry(300, 200, 600, 400);
  app->MainFrame()->showMaximized();
  app->MainFrame()->close();
  app->ExitInstance();
  platform::RegistryKey key;
  DWORD state = 0;
  ASSERT_EQ(key.Open(HKEY_CURRENT_USER, u"Software\\KVO\\Leafwright\\Window"), ERROR_SUCCESS);
  ASSERT_EQ(key.ReadDword(u"State", state), ERROR_SUCCESS);
  EXPECT_EQ(state, 2u);
  // The second application is constructed before the assignment destroys the first, which has
  // already run ExitInstance.
  app = std::make_unique<CLeafwrightApp>(program);
  ASSERT_TRUE(app->InitInstance({}));
  EXPECT_TRUE(app->MainFrame()->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(app->MainFrame()->Placement().left, 300);
  // Left 300 plus width 600 gives 900, the edge of the normal rectangle and not of the maximised
  // window.
  EXPECT_EQ(app->MainFrame()->Placement().right, 900);
}

TEST_F(AppTest, WithoutAProfileTheWindowOpensNormalAtItsDefaultRectangle) {
  app = std::make_unique<CLeafwrightApp>(program);
  ASSERT_TRUE(app->InitInstance({}));
  const WindowPlacement& p = app->MainFrame()->Placement();
  // The four edges make a window 633 wide and 510 high, and state 0 is the normal one. The extra
  // parentheses keep the macro from splitting its arguments at the commas inside the braces.
  EXPECT_EQ((std::array{p.left, p.top, p.right, p.bottom, p.state}), (std::array{206, 107, 839, 617, 0}));
  EXPECT_FALSE(app->MainFrame()->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
}

TEST_F(AppTest, AboutBoxShowsTheVersionResource) {
  CAboutDlg about;
  auto* version = about.findChild<QLabel*>("1033");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->text(), "Version 2.0.2.4");
  EXPECT_EQ(about.findChild<QLabel*>("1032")->text(), "KVO Leafwright");
  EXPECT_EQ(about.windowTitle(), "About");
  EXPECT_TRUE(platform_testing::MnemonicFaults(about).empty());
  EXPECT_TRUE(platform_testing::CutTextFaults(about).empty());
  platform_testing::SaveScreenshot(about, "leafwright_about");
}

}  // namespace
}  // namespace leafwright
