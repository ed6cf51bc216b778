// HtmlHelpW as the driver's pages call it, on a help file compiled by chmcmd.
#include "platform/htmlhelp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <fstream>
#include <string>

#include "platform/error.h"
#include "platform/font_conversion.h"
#include "platform/module.h"
#include "platform/text.h"
#include "platform/paths.h"
#include "platform_testing/test_application.h"

using platform_testing::TestApplication;

namespace {

// Drives the help entry point as a caller would: the fixture loads htmlhelp.dll, binds HtmlHelpW
// by name and shows a page with one checkbox, then the tests send commands and inspect the Qt
// widgets behind the returned handles. A refused call shows as a null handle plus a code in the
// thread's last error. Windows opened by a test need both the application and the library, so they
// are closed before either goes. The last test stays outside the fixture because it needs a
// process without an application object.
const std::u16string kHelpFile = platform::Utf8ToWide(HELP_FILE);
// The part after "::" names a file inside the help file; context topics are asked with the bare
// path instead.
const std::u16string kPopups = kHelpFile + u"::/txt\\popup.txt";

class HtmlHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library_) << GetLastError();
    help_ = library_.Bind<PFN_HtmlHelpW>("HtmlHelpW");
    ASSERT_NE(help_, nullptr);
    page_.resize(300, 200);
    box_ = new QCheckBox("&2nd Paper Cassette", &page_);
    // The object name carries the control id that the topic table is searched for.
    box_->setObjectName("1303");
    box_->setGeometry(20, 30, 160, 20);
    page_.show();
  }
  // Members are destroyed only after TearDown, so the popups close while program_ and library_ are
  // still alive.
  void TearDown() override { help_(nullptr, nullptr, HH_CLOSE_ALL, 0); }

  // 72 is the record size the library accepts; a record stating 64 is refused below. Tests
  // overwrite the -1 fields they want to check.
  static HH_POPUP Popup(UINT topic, LPCWSTR font = nullptr) {
    return HH_POPUP{72, nullptr, topic, nullptr, {-1, -1}, static_cast<COLORREF>(-1), 0xFFFFFF, {-1, -1, -1, -1}, font};
  }
  // A handle is the widget's own pointer, so the cast holds only while that window exists;
  // qobject_cast then checks its real class.
  static QWidget* Widget(HWND handle) { return static_cast<QWidget*>(handle); }

  platform::Library library_ = platform::Library::Load("htmlhelp.dll");  // outlives the windows
  // Must stand before page_: a QWidget needs an existing QApplication, and reverse destruction
  // then removes the page first.
  TestApplication<QApplication> program_;
  PFN_HtmlHelpW help_ = nullptr;
  QWidget page_;
  QCheckBox* box_ = nullptr;
};

TEST_F(HtmlHelpTest, TextPopupAtThePointInTheGivenFont) {
  HH_POPUP popup = Popup(2610, u"Arial, 12, 0, BOLD ITALIC");
  popup.pt = {140, 60};
  popup.clrForeground = 0x0000FF;  // red, as COLORREF
  HWND shown = help_(box_, kPopups.c_str(), HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
  ASSERT_NE(shown, nullptr) << GetLastError();
  auto* label = qobject_cast<QLabel*>(Widget(shown));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text().toStdString(), "The second paper cassette is installed.");  // the first of two 2610s
  EXPECT_TRUE(label->isVisible());
  EXPECT_EQ(label->font().family(), "Arial");
  EXPECT_EQ(label->font().pointSize(), 12);
  EXPECT_TRUE(label->font().bold());
  EXPECT_TRUE(label->font().italic());
  // COLORREF keeps red in its lowest byte, so 0x0000FF comes back as (255, 0, 0).
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(label->palette().color(QPalette::Window), QColor(255, 255, 255));
  EXPECT_EQ(label->geometry().top(), 60);
  // The popup is centred on x = 140; one pixel of slack covers the integer halving of an odd
  // width.
  EXPECT_LE(std::abs(label->geometry().left() + label->width() / 2 - 140), 1);

  // Text given in the record is shown as it stands, so topic 0 needs no entry in the popup file.
  HH_POPUP direct = Popup(0);
  direct.pszText = u"Given text";
  shown = help_(box_, kPopups.c_str(), HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&direct));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(qobject_cast<QLabel*>(Widget(shown))->text(), "Given text");

  // The pointer clears itself when the label is deleted, so HH_CLOSE_ALL has to delete at once,
  // not later from the event loop, and has to reach the older popup too.
  const QPointer<QLabel> first(label);
  help_(nullptr, nullptr, HH_CLOSE_ALL, 0);
  EXPECT_TRUE(first.isNull());
}

TEST_F(HtmlHelpTest, ControlTopicsFromTheTable) {
  // Pairs of control id and topic id, ended by a pair of zeros: 1303 leads to topic 2610.
  const DWORD table[] = {1001, 5020, 1303, 2610, 0, 0};
  HWND shown = help_(box_, kPopups.c_str(), HH_TP_HELP_WM_HELP, reinterpret_cast<DWORD_PTR>(table));
  ASSERT_NE(shown, nullptr) << GetLastError();
  EXPECT_EQ(qobject_cast<QLabel*>(Widget(shown))->text(), "The second paper cassette is installed.");
  const QPoint top = box_->mapToGlobal(QPoint(box_->width() / 2, 0));
  EXPECT_EQ(Widget(shown)->geometry().top(), top.y());

  // The context menu offers "What's This?", which shows the same popup.
  shown = help_(box_, kPopups.c_str(), HH_TP_HELP_CONTEXTMENU, reinterpret_cast<DWORD_PTR>(table));
  // The call returns the open menu without waiting for a choice, which lets the test trigger the
  // action itself.
  auto* menu = qobject_cast<QMenu*>(Widget(shown));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), "What's This?");
  menu->actions()[0]->trigger();
  int popups = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "HelpPopup" && widget->isVisible()) ++popups;
  // The popup from HH_TP_HELP_WM_HELP is still open beside the one from the menu.
  EXPECT_EQ(popups, 2);

  QCheckBox other("Other", &page_);
  other.setObjectName("1399");
  // Cleared first, so that a code left by an earlier call cannot satisfy the check; 1399 has no
  // pair in the table.
  SetLastError(0);
  EXPECT_EQ(help_(&other, kPopups.c_str(), HH_TP_HELP_WM_HELP, reinterpret_cast<DWORD_PTR>(table)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(HtmlHelpTest, ContextTopicsInTheHelpWindow) {
  HWND shown = help_(nullptr, kHelpFile.c_str(), HH_HELP_CONTEXT, 1101);
  ASSERT_NE(shown, nullptr) << GetLastError();
  auto* browser = qobject_cast<QTextBrowser*>(Widget(shown));
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->toPlainText().contains("Choose the paper."));
  EXPECT_EQ(browser->windowTitle(), "Paper page");

  SetLastError(0);
  EXPECT_EQ(help_(nullptr, kHelpFile.c_str(), HH_HELP_CONTEXT, 4242), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(HtmlHelpTest, RefusesWhatItCannotShow) {
  const auto folder = platform::Root();
  const auto garbage = folder / "garbage.chm";
  // The temporary stream closes at the end of this statement, so the bytes are on file before the
  // library opens it.
  std::ofstream(garbage) << "ITSF but not really a help file";
  const std::u16string garbagePopups = platform::Utf8ToWide(garbage.string()) + u"::/txt\\popup.txt";
  const std::u16string missing = platform::Utf8ToWide((folder / "missing.chm").string()) + u"::/txt\\popup.txt";
  const std::u16string noPopupFile = kHelpFile + u"::/txt\\none.txt";
  HH_POPUP popup = Popup(2610);
  HH_POPUP unknown = Popup(4242);
  HH_POPUP small = Popup(2610);
  small.cbStruct = 64;
  // Each row spoils one thing and keeps the rest valid, so the expected code can be traced to that
  // one cause.
  const struct {
    const char* what;
    std::u16string file;
    UINT command;
    const void* data;
    DWORD error;
  } cases[] = {
      {"missing file", missing, HH_DISPLAY_TEXT_POPUP, &popup, ERROR_FILE_NOT_FOUND},
      {"not a help file", garbagePopups, HH_DISPLAY_TEXT_POPUP, &popup, ERROR_INVALID_DATA},
      {"no popup file", noPopupFile, HH_DISPLAY_TEXT_POPUP, &popup, ERROR_FILE_NOT_FOUND},
      {"unknown topic", kPopups, HH_DISPLAY_TEXT_POPUP, &unknown, ERROR_FILE_NOT_FOUND},
      {"short record", kPopups, HH_DISPLAY_TEXT_POPUP, &small, ERROR_INVALID_PARAMETER},
      {"no record", kPopups, HH_DISPLAY_TEXT_POPUP, nullptr, ERROR_INVALID_PARAMETER},
      {"no path", u"", HH_DISPLAY_TEXT_POPUP, &popup, ERROR_INVALID_PARAMETER},
      {"unknown command", kPopups, 0x99, nullptr, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(help_(box_, c.file.c_str(), c.command, reinterpret_cast<DWORD_PTR>(c.data)), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  // Null is the normal answer to these two commands; success shows in the cookie, which goes in by
  // address and is handed back by value.
  DWORD cookie = 0;
  EXPECT_EQ(help_(nullptr, nullptr, HH_INITIALIZE, reinterpret_cast<DWORD_PTR>(&cookie)), nullptr);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(help_(nullptr, nullptr, HH_UNINITIALIZE, cookie), nullptr);
}

TEST(HtmlHelpWithoutWindows, ShowsNothingWithoutAGuiThread) {
  const platform::Library library = platform::Library::Load("htmlhelp.dll");
  ASSERT_TRUE(library);
  const auto help = library.Bind<PFN_HtmlHelpW>("HtmlHelpW");
  // Topic and size are the ones that work in the fixture, which leaves the absent QApplication as
  // the reason for the refusal.
  HH_POPUP popup{72, nullptr, 2610, nullptr, {0, 0}, 0, 0, {-1, -1, -1, -1}, nullptr};
  SetLastError(0);
  EXPECT_EQ(help(nullptr, kPopups.c_str(), HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

}  // namespace
