// The send view in-process as the program shows it: Send and Cancel answer the driver on a real
// pipe server and the close after them writes nothing; the lists' sorting; the other settings page.
#include "telesend/telesend_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "address_list.h"
#include "etc_dlg.h"
#include "platform/named_pipe.h"
#include "platform/paths.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"
#include "telesend/telesend_app.h"
#include "telesend_fixture.h"

namespace {

namespace fs = std::filesystem;
using telesend::__TAG_AI__;
using telesend::CAt;
using telesend::CTelesendApp;
using telesend::CTelesendView;

// The QApplication comes from main_frame_test.cpp's environment.

class SendView : public TelesendFixture {
 protected:
  // The server is created before the program starts, so a later Send or Cancel finds a listener. A
  // test that wants the delivery to fail takes the server away itself.
  void SetUp() override {
    TelesendFixture::SetUp();
    server_ = platform::NamedPipe::Create(ThisJobsServicePipe(), platform::PipeType::Byte, 1, platform::PeerIsThisUser);
    ASSERT_NE(server_, nullptr);
    StartApp();
  }
  // Kept apart from SetUp so that a test can start the program a second time with the same file
  // and queue and find what the first run saved. Start joins the view's worker, so the lists and
  // pages are settled when this returns.
  void StartApp() {
    app_ = std::make_unique<CTelesendApp>(program_, clock_);
    ASSERT_TRUE(Start(*app_, {u"/dn=Fax", u"/cpl=1"}));
    view_ = app_->MainFrame()->findChild<CTelesendView*>();
    ASSERT_NE(view_, nullptr);
  }

  std::string Received() { return ReadWhatArrives(*server_, clock_); }
  // A second instance: a close that still wrote would reach it.
  bool SomeoneWroteAgain() {
    // The old instance must go before the new one is created, since the pipe allows just one.
    server_.reset();  // the one instance the pipe has
    server_ = platform::NamedPipe::Create(ThisJobsServicePipe(), platform::PipeType::Byte, 1, platform::PeerIsThisUser);
    // Carries out the frame's pending delete before the pipe is asked, so a write made during
    // destruction would be noticed too.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return server_->WaitForClient(std::chrono::milliseconds(0), clock_);
  }
  QPushButton* Button(const char* name) { return view_->findChild<QPushButton*>(name); }

  std::unique_ptr<platform::NamedPipe> server_;
  std::unique_ptr<CTelesendApp> app_;
  // Not owned: the view lives in the frame of app_ and is gone once that frame is destroyed.
  // StartApp sets it anew.
  CTelesendView* view_ = nullptr;
};

// A row typed by hand, marked by its ID. The view's counters count such rows, while a row with
// another ID, such as B1 below, is left out.
__TAG_AI__ Manual(std::u16string fax, std::u16string mail = {}) {
  return {telesend::kManualEntryId, u"Co", u"", u"Na", u"", std::move(fax), std::move(mail)};
}

TEST_F(SendView, SendAnswersWithTheBlockAndTheCloseAfterItWritesNothing) {
  // With no destinations Send starts out disabled. Rows added straight to a list do not change
  // that until a handler of the view looks at them.
  EXPECT_FALSE(Button("1014")->isEnabled());
  view_->List(telesend::kFaxList)->AddItemList({Manual(u"0123")});
  view_->List(telesend::kCcList)->AddItemList({Manual(u"", u"c@x.jp")});
  view_->OnBnClickedBtnDelete();  // nothing selected: only the Send rule and the counters
  EXPECT_TRUE(Button("1014")->isEnabled());
  EXPECT_EQ(view_->Counters().fax, 1);
  EXPECT_EQ(view_->Counters().mail, 1);
  platform_testing::SaveScreenshot(*app_->MainFrame(), "telesend_view_destinations");
  view_->findChild<QTabWidget*>("1001")->setCurrentIndex(1);
  view_->findChild<QRadioButton*>("1045")->click();
  platform_testing::SaveScreenshot(*app_->MainFrame(), "telesend_view_other_settings");
  // Each page's mnemonics while it shows (a hidden page's labels take no keys).
  for (int page : {0, 1}) {
    view_->findChild<QTabWidget*>("1001")->setCurrentIndex(page);
    for (const std::string& fault : platform_testing::MnemonicFaults(*app_->MainFrame())) {
      // A fault text starts with the object name of its widget, up to the first space. If that
      // name belongs to a hidden label the fault is skipped, as the label is on the other page.
      // When no label is found, the fault concerns another kind of widget and is reported.
      const auto* label =
          app_->MainFrame()->findChild<QLabel*>(QString::fromStdString(fault.substr(0, fault.find(' '))));
      if (label == nullptr || label->isVisible()) ADD_FAILURE() << "page " << page << ": " << fault;
    }
    for (const std::string& fault : platform_testing::CutTextFaults(*app_->MainFrame()))
      ADD_FAILURE() << "page " << page << ": " << fault;
  }
  // Goes back to no cover sheet, so the block below has COVERPAGE = OFF and none of the lines that
  // describe a cover.
  view_->findChild<QRadioButton*>("1044")->click();

  QPointer<telesend::CMainFrame> frame = app_->MainFrame();
  QTest::mouseClick(Button("1014"), Qt::LeftButton);
  // Rows typed by hand go out with the number or address itself, the mail one with its list as
  // prefix. The length line in front counts the block's bytes with each CR LF: 28 + 31 + 26 + 25 +
  // 32 = 142, so the answer starts with Ok, then 142.
  const std::string block =
      "@PJL SET FAXTXREPORT = OFF\r\n@PJL SET FAXFILEFORMAT = TIFF\r\n@PJL SET COVERPAGE = OFF\r\n"
      "@PJL SET FAXNUMBER=0123\r\n@PJL SET MAILADDRESS=CC:c@x.jp\r\n";
  EXPECT_EQ(Received(), "Ok\r\n" + std::to_string(block.size()) + "\r\n" + block);
  EXPECT_FALSE(SomeoneWroteAgain());
  EXPECT_TRUE(frame.isNull());
}

TEST_F(SendView, CancelWritesExactlyCancelOnceAndSendWithoutDestinationsDoesNothing) {
  // Called directly, because a click on the disabled button would not reach the handler. The
  // handler has to check for destinations itself: the window stays open and no client connects to
  // the pipe.
  view_->OnBnClickedBtnSend();
  EXPECT_TRUE(app_->MainFrame()->isVisible());
  EXPECT_EQ(server_->Connected(), false);

  QPointer<telesend::CMainFrame> frame = app_->MainFrame();
  QTest::mouseClick(Button("1015"), Qt::LeftButton);
  EXPECT_EQ(Received(), "Cancel");
  EXPECT_FALSE(SomeoneWroteAgain());
  EXPECT_TRUE(frame.isNull());
}

TEST_F(SendView, AReplyThatCannotBeDeliveredSaysSoBeforeTheWindowCloses) {
  // With no server left, the answer has nowhere to go.
  server_.reset();
  view_->List(telesend::kFaxList)->AddItemList({Manual(u"1")});
  QPointer<telesend::CMainFrame> frame = app_->MainFrame();
  errors_.clear();
  // The handler looks at the rows itself, so it sends although the button was never enabled after
  // the row was added.
  view_->OnBnClickedBtnSend();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], app_->Texts().Text(2202));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The error is reported once and the window still closes, so the user is not left with a job
  // that cannot be answered.
  EXPECT_TRUE(frame.isNull());
}

TEST_F(SendView, DeleteRecountsAndClearResetsListsAndOptions) {
  CAt* fax = view_->List(telesend::kFaxList);
  fax->AddItemList({Manual(u"1"), Manual(u"2"), {u"B1", u"C", u"", u"N", u"", u"3", u""}});
  fax->topLevelItem(0)->setSelected(true);
  view_->OnBnClickedBtnDelete();
  EXPECT_EQ(fax->ItemCount(), 2);
  // Two rows remain, one typed by hand and the one with ID B1. Only the first counts, hence 1 and
  // not 2.
  EXPECT_EQ(view_->Counters().fax, 1);
  // Moves the sorting away from its initial column 4 and picks a cover sheet, so that Clear has
  // something to put back.
  fax->OnLvnColumnclick(5);
  view_->findChild<QRadioButton*>("1045")->click();
  view_->OnBnClickedBtnClear();
  EXPECT_EQ(fax->ItemCount(), 0);
  EXPECT_EQ(fax->Sort().SortColumn(), 4);
  EXPECT_EQ(view_->Counters().fax, 0);
  EXPECT_FALSE(Button("1014")->isEnabled());
  EXPECT_TRUE(view_->findChild<QRadioButton*>("1044")->isChecked());
  EXPECT_TRUE(view_->findChild<QRadioButton*>("1054")->isChecked());
}

TEST_F(SendView, SaveSettingKeepsRowsCountersAndChoicesForTheNextRunAndSaysWhenItFails) {
  view_->List(telesend::kFaxList)->AddItemList({Manual(u"0123"), {u"B1", u"C", u"", u"N", u"", u"3", u""}});
  view_->List(telesend::kBccList)->AddItemList({Manual(u"", u"b@x.jp")});
  view_->findChild<QRadioButton*>("1056")->click();
  view_->findChild<QRadioButton*>("1059")->click();
  errors_.clear();
  view_->OnBnClickedBtnSave();
  EXPECT_TRUE(errors_.empty());
  ASSERT_TRUE(app_->Document()->Path().has_value());
  // A copy, because the document that holds the path goes away with the program below, while the
  // path is needed after that.
  const fs::path file = *app_->Document()->Path();
  EXPECT_TRUE(fs::exists(file));

  // The old program is destroyed first. The assignment in StartApp alone would build the new one
  // while the old one still existed.
  app_.reset();
  StartApp();
  EXPECT_EQ(view_->List(telesend::kFaxList)->ItemCount(), 2);
  EXPECT_EQ(view_->List(telesend::kBccList)->GetAddressItem(0).EMail, u"b@x.jp");
  EXPECT_EQ(view_->Counters().fax, 1);
  EXPECT_EQ(view_->Counters().mail, 1);
  EXPECT_TRUE(view_->findChild<QRadioButton*>("1056")->isChecked());
  EXPECT_TRUE(view_->findChild<QRadioButton*>("1059")->isChecked());
  // No handler was called in this run, so loading the saved rows must itself recount them and
  // enable Send.
  EXPECT_TRUE(Button("1014")->isEnabled());

  // A file that cannot be replaced: the old one stays and the user is told.
  fs::remove(file);
  // A directory with something in it now stands under the file's name. A file cannot replace it,
  // whatever rights the test runs with, so the save fails reliably.
  fs::create_directories(file / "in the way");
  errors_.clear();
  view_->OnBnClickedBtnSave();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], app_->Texts().Text(2203));
}

// A list as the view makes it: column 0 ID, 4 Company, 5 Name.
TEST(AddressList, SortsByClickedColumnsLocaleAwareIgnoringCase) {
  QWidget parent;
  CAt list(&parent);
  // The order of these calls gives the column numbers used below, so a new column must not be put
  // in between.
  list.InsertFieldColumn("ID", 0, telesend::kFieldId);
  list.InsertFieldColumn("CK", 0, telesend::kFieldCompanyKana);
  list.InsertFieldColumn("NK", 0, telesend::kFieldNameKana);
  list.InsertFieldColumn("Mail", 0, telesend::kFieldMail);
  list.InsertFieldColumn("Company", 100, telesend::kFieldCompany);
  list.InsertFieldColumn("Name", 100, telesend::kFieldName);
  list.InsertFieldColumn("Fax", 100, telesend::kFieldFax);
  list.SetSortColumn(4);
  // Adding no rows is reported as false.
  EXPECT_FALSE(list.AddItemList({}));
  ASSERT_TRUE(list.AddItemList({{u"1", u"b co", u"", u"Bob", u"", u"1", u""},
                                {u"2", u"A co", u"", u"alice", u"", u"2", u""},
                                {u"3", u"c co", u"", u"ALICE", u"", u"3", u""}}));
  // Joins the IDs from top to bottom, so "312" means that row 3 stands first.
  const auto ids = [&] {
    std::u16string order;
    for (int row = 0; row < list.ItemCount(); ++row) order += list.GetAddressItem(row).ID;
    return order;
  };
  // The clicks build on each other. Company descending gives c co, b co, A co, which is 312. Name
  // ascending then puts the equal pair first in the order it had, 3 before 2, and Bob last: 321.
  // Descending gives 132: Bob moves up, but the pair stays 3 before 2. Sorting by simply reversing
  // the list would give 123.
  const struct {
    int column;
    const char16_t* order;
    bool descending;
  } clicks[] = {
      {4, u"312", true},   // right after set-up: column 4 descending
      {5, u"321", false},  // another column: ascending first; "ALICE" = "alice" keep their order, before "Bob"
      {5, u"132", true},   // again: descending
      {0, u"", false},     // column 0: by column 5 (checked below)
  };
  for (const auto& click : clicks) {
    list.OnLvnColumnclick(click.column);
    EXPECT_EQ(list.Sort().Descending(click.column), click.descending) << click.column;
    if (click.column != 0) {
      EXPECT_EQ(ids(), click.order) << click.column;
    }
  }
  // Column 0 is keyed by column 5 (Name): "alice" and "ALICE" equal, both before "Bob".
  EXPECT_EQ(list.GetAddressItem(2).ID, u"1");
  EXPECT_EQ(telesend::CompareAddressText("alice", "ALICE"), 0);
  EXPECT_LT(telesend::CompareAddressText("a", "B"), 0);
  list.SetSortColumn(-1);
  EXPECT_FALSE(list.Sort().Descending(0));
  const std::u16string first = list.GetAddressItem(0).ID;
  // The call returns the ID it replaced.
  EXPECT_EQ(list.ReplaceItemId(0, telesend::kManualEntryId), first);
  EXPECT_EQ(list.GetAddressItem(0).ID, telesend::kManualEntryId);
}

TEST(AddressEdit, DropsCharactersNoFaxNumberHoldsAndShowsLettersInUpperCase) {
  QWidget parent;
  telesend::CAdrEdit edit(&parent);
  // The space, +, ( and y are dropped and p shows as P, leaving 0123.4/P. The dot gets through
  // here although CheckFaxNumber refuses it, so this filter does not take the place of that check.
  QTest::keyClicks(&edit, "0 1+2(3y.4/p");
  EXPECT_EQ(edit.text(), "0123.4/P");
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);  // no paste from a shortcut
  EXPECT_EQ(edit.text(), "0123.4/P");
  // Editing keys must pass the filter, or the user could not correct a number.
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), "0123.4/");
}

TEST(OtherSettings, CoverControlsFollowTheChoiceAndTheSubjectStopsAt80) {
  telesend::CTextSet texts;
  QWidget parent;
  telesend::CEtcDlg page(texts, &parent);
  parent.show();
  auto* subject = page.findChild<QLineEdit*>("1050");
  auto* combo = page.findChild<QComboBox*>("1047");
  EXPECT_FALSE(subject->isEnabled());
  EXPECT_FALSE(combo->isEnabled());
  page.findChild<QRadioButton*>("1045")->click();
  EXPECT_TRUE(subject->isEnabled());
  EXPECT_TRUE(page.findChild<QPlainTextEdit*>("1052")->isEnabled());
  QTest::keyClicks(subject, QString(81, 'x'));
  EXPECT_EQ(subject->text().size(), 80);
  // The limit never keeps half of a character outside the basic plane, at the end or inside.
  const QString smile = QString::fromStdU16String(u"\U0001F642");
  // QString counts UTF-16 units and the smile takes two, so 79 + 2 = 81 is one too many. Cutting
  // at 80 would leave half a pair, so the whole character is dropped.
  subject->setText(QString(79, 'x'));
  subject->insert(smile);
  EXPECT_EQ(subject->text(), QString(79, 'x'));
  // There is room for 3 of the 4 units inserted. The first smile fits and the second would be
  // split, so it is left out: 77 + 2 = 79 units, with the cursor at 1 + 2 = 3.
  subject->setText(QString(77, 'x'));
  subject->setCursorPosition(1);
  subject->insert(smile + smile);
  EXPECT_EQ(subject->text(), "x" + smile + QString(76, 'x'));
  EXPECT_EQ(subject->cursorPosition(), 3);
  // The focus is put on the subject first, because the point is that it leaves the field when the
  // choice disables it.
  subject->setFocus();
  page.OnBnClickedRadioNoCover();
  EXPECT_FALSE(subject->hasFocus());
  EXPECT_FALSE(subject->isEnabled());
  EXPECT_EQ(page.SelectedCoverPageId(), -1);
  // The second argument is a position in the list, not an ID: 1 picks Second with ID 22. Position
  // 3 in a list of one page picks nothing, which reads as -1.
  page.SetCoverPages({{u"First", 11}, {u"Second", 22}}, 1);
  EXPECT_EQ(page.SelectedCoverPageId(), 22);
  page.SetCoverPages({{u"Only", 5}}, 3);
  EXPECT_EQ(page.SelectedCoverPageId(), -1);
}

}  // namespace
