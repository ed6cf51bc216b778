// The box browser's state against the simulator's sample scan box: the box password asked once
// per folder selection, and the password dialog that asks it.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"
#include "sample_box_fixture.h"
#include "twain_datasource/box_browser.h"
#include "twain_datasource/box_password.h"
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
  EXPECT_EQ(BoxPasswordFromText("0042"), "0042");
  EXPECT_EQ(BoxPasswordFromText("x1"), "");
}

}  // namespace
}  // namespace tavds
