// The box browser's state against the simulator's sample scan box: the box password asked once
// per folder selection, and the password dialog that asks it.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"
#include "sample_box_fixture.h"
#include "twain_datasource/box_browser.h"
#include "twain_datasource/box_page_rules.h"
#include "twain_datasource/box_password.h"
#include "twain_datasource/dialog_text.h"
#include "twain_datasource/network_settings.h"

namespace tavds {
namespace {

class BrowserState : public twain_testing::SampleBoxFixture {
 protected:
  void SetUp() override {
    SampleBoxFixture::SetUp();
    SetServerAddress("127.0.0.1");
    SetHttpPort(HttpPort());
    browser_.SetPasswordQuestion([this]() -> std::optional<std::string> {
      ++asked_;
      return answer_;
    });
    ASSERT_TRUE(browser_.ListRoot(NetworkBoxTransport()));
  }
  BoxBrowser browser_;
  int asked_ = 0;
  std::optional<std::string> answer_ = "1234";
};

TEST_F(BrowserState, AProtectedFolderAsksOncePerSelection) {
  ASSERT_EQ(browser_.Folders().size(), 3u);  // the root, "Open", "Locked"
  ASSERT_TRUE(browser_.SelectFolder(NetworkBoxTransport(), 2));
  EXPECT_EQ(asked_, 1);
  ASSERT_EQ(browser_.Entries().size(), 2u);  // "Inner" and "Secret"
  EXPECT_EQ(browser_.Password(), "1234");
  ASSERT_TRUE(browser_.Refresh(NetworkBoxTransport()));
  EXPECT_EQ(asked_, 1);
  // Another folder forgets the password; coming back asks again, and Cancel lists nothing.
  ASSERT_TRUE(browser_.SelectFolder(NetworkBoxTransport(), 1));
  EXPECT_EQ(browser_.Password(), "");
  answer_.reset();
  EXPECT_FALSE(browser_.SelectFolder(NetworkBoxTransport(), 2));
  EXPECT_EQ(asked_, 2);
  EXPECT_TRUE(browser_.Entries().empty());
  answer_ = "1234";
  EXPECT_TRUE(browser_.SelectFolder(NetworkBoxTransport(), 2));
  EXPECT_EQ(asked_, 3);
}

TEST_F(BrowserState, FieldsAreClampedToTheDocumentsPages) {
  const struct {
    DWORD choice;
    int page, from, to, pages;
    PageRange range;
  } cases[] = {
      {kPageCurrent, 7, 1, 1, 4, {4, 4, 1}}, {kPageAll, 2, 1, 1, 3, {1, 3, 3}},   {kPageRange, 1, 3, 2, 4, {2, 3, 2}},
      {kPageRange, 1, 9, 0, 5, {1, 5, 5}},   {kPageRange, 1, 2, 2, 4, {2, 2, 1}},
  };
  for (const auto& c : cases) {
    browser_.Choices().PageRange() = c.choice;
    browser_.SetPageField(c.page);
    browser_.SetRangeFields(c.from, c.to);
    const PageRange range = browser_.RangeOf(c.pages);
    EXPECT_EQ(range.first, c.range.first) << c.choice << " " << c.from << "-" << c.to;
    EXPECT_EQ(range.last, c.range.last) << c.choice << " " << c.from << "-" << c.to;
    EXPECT_EQ(range.count, c.range.count) << c.choice << " " << c.from << "-" << c.to;
  }
}

// Answers the password dialog once it is up: types `text`, then presses `button`.
void AnswerPasswordDialog(const QString& text, const char* button) {
  QTimer::singleShot(0, [=] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->objectName(), "CBoxPasswordDlg");
    auto* field = dialog->findChild<QLineEdit*>("1006");
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    QTest::keyClicks(field, text);
    platform_testing::SaveScreenshot(*dialog, "box_password_dialog");
    QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
  });
}

TEST(BoxPasswordDialog, KeepsTheDigitsBeforeTheFirstOtherCharacter) {
  AnswerPasswordDialog("12a45", "IDOK");
  EXPECT_EQ(AskBoxPassword(nullptr), std::optional<std::string>("12"));  // four characters at most: "12a4"
  AnswerPasswordDialog("1234", "IDCANCEL");
  EXPECT_EQ(AskBoxPassword(nullptr), std::nullopt);
  const std::unique_ptr<QWidget> dialog(CreateBoxPasswordDialog(nullptr));
  for (const std::string& fault : platform_testing::MnemonicFaults(*dialog)) ADD_FAILURE() << fault;
  for (const std::string& fault : platform_testing::CutTextFaults(*dialog)) ADD_FAILURE() << fault;
  EXPECT_EQ(BoxPasswordFromText("0042"), "0042");
  EXPECT_EQ(BoxPasswordFromText("x1"), "");
}

ListSortKey Key(bool folder, const char* name, const char* stamp, DWORD pages, DWORD id) {
  ListSortKey key;
  key.folder = folder;
  key.texts[0] = name;
  key.texts[1] = stamp;
  key.pages = pages;
  key.itemData = id;
  return key;
}

TEST(BoxPageRules, TheListSortsFoldersApartThenByColumnThenByItemData) {
  const ListSortKey folder = Key(true, "zeta", "2011/01/01", 0, 0x30);
  const ListSortKey a = Key(false, "alpha", "2011/06/30", 9, 0x10);
  const ListSortKey b = Key(false, "ALPHA", "2011/06/30", 10, 0x11);
  const ListSortKey c = Key(false, "beta", "2012/01/01", 2, 0x12);
  const struct {
    int column;
    bool ascending;
    std::vector<const ListSortKey*> order;
  } cases[] = {
      // Descending (the default): sub-folders first, the larger value first, ties by item data.
      {0, false, {&folder, &c, &b, &a}},
      {1, false, {&folder, &c, &b, &a}},
      {2, false, {&folder, &b, &a, &c}},  // pages as numbers: 10 before 9
      // Ascending reverses the whole order, sub-folders last.
      {0, true, {&a, &b, &c, &folder}},
      {2, true, {&c, &a, &b, &folder}},
  };
  for (const auto& each : cases) {
    std::vector<const ListSortKey*> sorted = {&a, &folder, &c, &b};
    std::sort(sorted.begin(), sorted.end(), [&](const ListSortKey* x, const ListSortKey* y) {
      return ListsBefore(*x, *y, each.column, each.ascending);
    });
    EXPECT_EQ(sorted, each.order) << each.column << " " << each.ascending;
  }
}

TEST(BoxPageRules, NamesSaveChoiceAndSizeLists) {
  // A rename sends the name up to its first character the ANSI code page cannot hold (UTF-8
  // holds every character, so only a lone surrogate ends it there).
  EXPECT_EQ(RenameText(u"Scans 2011"), "Scans 2011");
  EXPECT_EQ(RenameText(std::u16string(u"ab") + char16_t(0xD800) + u"cd"), "ab");
  EXPECT_EQ(RenameText(u"\u00e9t\u00e9"), "\xc3\xa9t\xc3\xa9");
  // Save derives the resolution choice from the current resolution.
  EXPECT_EQ(SavedResolutionChoice(false, 300), kResolutionNoChange);
  EXPECT_EQ(SavedResolutionChoice(true, 200), kResolution200);
  EXPECT_EQ(SavedResolutionChoice(true, 300), kResolution300);
  EXPECT_EQ(SavedResolutionChoice(true, 600), kResolution400);
  // The default entry of each list, and the column widths with and without "Color".
  const struct {
    bool us, longList;
    std::size_t entries, defaultIndex;
  } lists[] = {{false, false, 3, 0}, {false, true, 8, 2}, {true, false, 3, 0}, {true, true, 6, 2}};
  for (const auto& list : lists) {
    const auto& sizes = PaperSizes(list.us, list.longList);
    ASSERT_EQ(sizes.size(), list.entries);
    for (std::size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(sizes[i].isDefault, i == list.defaultIndex);
  }
  int withColor = 0, withoutColor = 0;
  for (int column = 0; column < kListColumns; ++column)
    withColor += ColumnPercent(column, true), withoutColor += ColumnPercent(column, false);
  EXPECT_EQ(withColor, 95);
  EXPECT_EQ(withoutColor, 95);
  EXPECT_EQ(ColumnPercent(3, false), 0);
  EXPECT_EQ(FillIn("%d of %d, '%s' 100%%", {"1", "2", "x"}), "1 of 2, 'x' 100%");
}

}  // namespace
}  // namespace tavds
