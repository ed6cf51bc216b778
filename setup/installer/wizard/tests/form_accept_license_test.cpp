// The licence page on a test medium in the real frame: the licence in RTF or UTF-16 text, the
// read-me button, and where "I agree" and "I disagree" lead.
#include "rollout_ui/form_accept_license.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <filesystem>

#include "lrc_testing/lrc_writer.h"
#include "platform/launcher.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"
#include "rollout_ui/page_index.h"
#include "rollout_ui/rollout_app.h"
#include "wizard_fixture.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

// The bytes may hold NULs, as UTF-16 text does, because std::string carries its length. The path
// is returned as UTF-16, the form the medium's entries take.
std::u16string WriteFile(const char* name, const std::string& bytes) {
  const fs::path path = platform_testing::CurrentRoot() / name;
  lrc_testing::WriteBytes(path, bytes);
  return platform::Utf8ToWide(path.string());
}

// Writes the low byte of each unit first, whatever the machine's own order: "T" becomes 54 00. The
// mark, if wanted, is FF FE in front.
std::string Utf16(std::u16string_view text, bool mark) {
  std::string bytes = mark ? "\xFF\xFE" : "";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

class LicensePageTest : public ::testing::Test {
 protected:
  // Not a SetUp, because the tests first put their licences or read-me into maker_.media and then
  // start the program on it. The helpers below need a started program.
  void Start() {
    rollout_ui_testing::WriteSettingIni(rollout_ui_testing::kTwoModelsThreeModules);
    ASSERT_TRUE(app_.InitInstance(maker_));
    app_.GetMainFrame()->show();
    app_.GoToPage(kPageAcceptLicense);
  }
  // The cast is unchecked and holds only because this index is the licence page's.
  CFormAcceptLicense& Page() const { return *static_cast<CFormAcceptLicense*>(app_.Page(kPageAcceptLicense)); }
  QTextEdit* View(const char* id) const { return Page().findChild<QTextEdit*>(id); }
  QAbstractButton* Button(const char* id) const { return Page().findChild<QAbstractButton*>(id); }

  rollout_ui_testing::DocumentMaker maker_;
  CRolloutApp app_;
};

TEST_F(LicensePageTest, AnRtfLicenceShowsWithItsStylesInTheRichView) {
  // Entry 0 is the RTF licence and entry 1 the text one. Both are present here, so the test also
  // shows that RTF is preferred.
  maker_.media.licenses[0] = WriteFile(
      "License.rtf",
      R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}}\f0 {\b END USER LICENSE}\par You may \i not\i0  copy.\par})");
  maker_.media.licenses[1] = WriteFile("License.txt", Utf16(u"the text licence", true));
  Start();
  QTextEdit* rich = View("5105");
  ASSERT_NE(rich, nullptr);
  EXPECT_TRUE(rich->isVisible());
  EXPECT_FALSE(View("5071")->isVisible());
  EXPECT_EQ(rich->geometry(), QRect(30, 80, 740, 430));
  EXPECT_TRUE(rich->isReadOnly());
  // In the source two spaces follow \i0: the first ends the control word and the second is text,
  // which gives "not copy". The last \par adds no empty line.
  EXPECT_EQ(rich->toPlainText(), "END USER LICENSE\nYou may not copy.");
  const QTextBlock first = rich->document()->firstBlock();
  EXPECT_EQ(first.begin().fragment().charFormat().fontWeight(), QFont::Bold);
  QTextCursor italic(rich->document());
  // charFormat describes the character before the cursor. "not" starts at 8, so position 8 would
  // read the space and 9 reads the "n".
  italic.setPosition(first.next().position() + 9);  // inside "not"
  EXPECT_TRUE(italic.charFormat().fontItalic());
  EXPECT_FALSE(Button("5083")->isVisible());  // no read-me on the medium
  EXPECT_EQ(Button("5023")->text(), "I agree");
  platform_testing::SaveScreenshot(*app_.GetMainFrame(), "rollout_license_rtf");
  EXPECT_EQ(platform_testing::MnemonicFaults(Page()), std::vector<std::string>{});
  EXPECT_EQ(platform_testing::CutTextFaults(Page()), std::vector<std::string>{});
}

TEST_F(LicensePageTest, AnRtfLicenceThatCannotBeReadGivesWayToTheTextLicence) {
  // Starts as proper RTF but its group is never closed, so the fault shows only while reading and
  // not from the first bytes.
  maker_.media.licenses[0] = WriteFile("License.RTF", "{\\rtf1 never closed");
  maker_.media.licenses[1] = WriteFile("License.TXT", Utf16(u"Plain terms.\r\nSecond line.", true));
  Start();
  EXPECT_FALSE(View("5105")->isVisible());
  EXPECT_TRUE(View("5071")->isVisible());
  // The CR LF pair counts as one line break in the view.
  EXPECT_EQ(View("5071")->toPlainText(), "Plain terms.\nSecond line.");
}

TEST_F(LicensePageTest, TextLicencesWithAndWithoutMarkAndOnBlockBoundaries) {
  // 4096 bytes after the mark end the first block exactly; the empty read after it ends the loop.
  const std::u16string full(2048, u'a');
  // 2048 units are 4096 bytes, so "tail" falls wholly into the second block and must follow the
  // first without a gap or break.
  std::u16string twoBlocks(2048, u'b');
  twoBlocks += u"tail";
  // Without a mark the first two bytes are text, so "Terms" must keep its T. In the NUL case the
  // length 8 is given because the constructor would otherwise stop at the NUL and "here" would
  // never reach the file.
  const struct {
    const char* name;
    std::string bytes;
    std::u16string shown;
  } cases[] = {
      {"exactly one block", Utf16(full, true), full},
      {"no mark", Utf16(u"Terms", false), u"Terms"},
      {"into a second block", Utf16(twoBlocks, true), twoBlocks},
      {"a NUL ends its block's text", Utf16(std::u16string(u"cut\0here", 8), true), u"cut"},
      {"empty", "", u""},
  };
  for (const auto& c : cases) {
    // A new page for each case, so text from the case before can't make this one pass. The loader
    // needs no running program.
    CFormAcceptLicense page;
    ASSERT_TRUE(page.LoadTextLicense(WriteFile("License.txt", c.bytes))) << c.name;
    EXPECT_EQ(page.findChild<QTextEdit*>("5071")->toPlainText().toStdU16String(), c.shown) << c.name;
  }
  CFormAcceptLicense page;
  // A file that can't be opened is reported by the return value.
  EXPECT_FALSE(page.LoadTextLicense(platform::Utf8ToWide((platform_testing::CurrentRoot() / "missing.txt").string())));
}

TEST_F(LicensePageTest, TheReadmeButtonOpensTheReadmeWithItsProgram) {
  // Set before Start; with no read-me on the medium the button is hidden, as the RTF test checks.
  maker_.media.readme = WriteFile("Readme.txt", "read me");
  // Takes the launch requests in place of the real system, so no program opens. It is declared
  // before the scope object and so outlives it.
  platform::ScriptedRunner runner;
  platform::ScopedRunner scoped(runner);
  Start();
  ASSERT_TRUE(Button("5083")->isVisible());
  EXPECT_EQ(Button("5083")->text(), "Readme");
  QTest::mouseClick(Button("5083"), Qt::LeftButton);
  ASSERT_EQ(runner.Requests().size(), 1u);
  EXPECT_EQ(runner.Requests()[0].kind, platform::LaunchRequest::Kind::Open);
  // The request holds the path in UTF-8, the medium in UTF-16, so one is converted before they are
  // compared.
  EXPECT_EQ(runner.Requests()[0].target, platform::WideToUtf8(maker_.media.readme));
}

TEST_F(LicensePageTest, AgreeGoesOnAndDisagreeReturnsToTheMenuKeepingThePages) {
  Start();
  QTest::mouseClick(Button("5023"), Qt::LeftButton);
  EXPECT_EQ(app_.CurrentIndex(), kPageSelectConnection);
  QTest::mouseClick(app_.Page(kPageSelectConnection)->findChild<QAbstractButton*>("5022"), Qt::LeftButton);
  EXPECT_EQ(app_.CurrentIndex(), kPageAcceptLicense);
  const QWidget* connection = app_.Page(kPageSelectConnection);
  QTest::mouseClick(Button("5024"), Qt::LeftButton);
  EXPECT_EQ(app_.CurrentIndex(), kPageSelectMenu);
  EXPECT_EQ(app_.Page(kPageSelectConnection), connection);
}

}  // namespace
}  // namespace rollout
