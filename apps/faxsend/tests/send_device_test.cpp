// The program in-process against the simulated device, as the driver starts it for a queue: the
// books and cover pages arrive through the view's worker and Send answers on a real pipe server
// with what the device holds; a queue without a stored user cancels by itself.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "address_list.h"
#include "etc_dlg.h"
#include "platform/named_pipe.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "telesend/telesend_app.h"
#include "telesend/telesend_view.h"
#include "telesend_fixture.h"

namespace {

using namespace ugate_testing;

class SendToDevice : public TelesendFixture {
 protected:
  void Configure(devicesim::Simulator& simulator) override {
    TelesendFixture::Configure(simulator);
    simulator.GetDevice().Update([](devicesim::DeviceState& state) {
      state.personalBooks["bob"] = {{"00000001", "Acme", "", "Bo", "", "0123", "bo@x.jp"}};
      state.coverPages = {{3, "Memo"}, {5, "Urgent"}};
    });
  }
  void SetUp() override {
    TelesendFixture::SetUp();
    server_ = platform::NamedPipe::Create(ThisJobsServicePipe(), platform::PipeType::Byte, 1, platform::PeerIsThisUser);
    ASSERT_NE(server_, nullptr);
  }
  // The driver's switches for `queue` on the simulated device.
  std::vector<std::u16string> Arguments(const std::u16string& queue) {
    return {u"/dn=" + queue, u"/pn=" + platform::Utf8ToWide(std::to_string(HttpPort())), u"/cpl=1"};
  }
  std::string Received() { return ReadWhatArrives(*server_, clock_); }

  std::unique_ptr<platform::NamedPipe> server_;
};

TEST_F(SendToDevice, SendChecksTheRowsAgainstTheDevicesBookAndAnswersWithTheBlock) {
  telesend::CTelesendApp app(program_, clock_);
  ASSERT_TRUE(Start(app, Arguments(u"Fax")));  // bob's queue
  auto* view = app.MainFrame()->findChild<telesend::CTelesendView*>();
  ASSERT_EQ(app.AddressBook(0).size(), 1u);
  EXPECT_EQ(view->EtcDlg()->SelectedCoverPageId(), 3);

  // One row as the book holds it; one whose mail address changed since it was chosen.
  telesend::__TAG_AI__ changed = app.AddressBook(0)[0];
  changed.EMail = u"new@x.jp";
  view->List(telesend::kFaxList)->AddItemList({app.AddressBook(0)[0]});
  view->List(telesend::kToList)->AddItemList({changed});
  view->OnBnClickedBtnDelete();  // nothing selected: the Send rule sees the rows
  view->findChild<QRadioButton*>("1045")->click();
  QPointer<telesend::CMainFrame> frame = app.MainFrame();
  QTest::mouseClick(view->findChild<QPushButton*>("1014"), Qt::LeftButton);

  const std::string block =
      "@PJL SET FAXTXREPORT = OFF\r\n@PJL SET FAXFILEFORMAT = TIFF\r\n@PJL SET COVERPAGE = ON\r\n"
      "@PJL SET COVERPAGENO = 3\r\n@PJL SET COVERSUBJECT = \r\n@PJL SET COVERCOMMENT = \r\n"
      "@PJL SET MAILADDRESS=TO:new@x.jp:Acme/Bo\r\n@PJL SET AFAXNUMBER=00000001\r\n";
  EXPECT_EQ(Received(), "Ok\r\n" + std::to_string(block.size()) + "\r\n" + block);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull());
}

TEST_F(SendToDevice, AQueueWithoutAStoredUserCancelsByItself) {
  // Stored users go by the queue's GUID: this queue has one of its own.
  AddQueue(kQueue, u"IP_127.0.0.1", u"{6B29FC40-CA47-1067-B31D-00DD010662DB}");
  telesend::CTelesendApp app(program_, clock_);
  ASSERT_TRUE(app.InitInstance(Arguments(kQueue)));
  EXPECT_EQ(Received(), "Cancel");
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(app.MainFrame(), nullptr);
}

TEST_F(SendToDevice, TheSavedCoverPageIsChosenAgainOnceTheListArrives) {
  {
    telesend::CTelesendApp app(program_, clock_);
    ASSERT_TRUE(Start(app, Arguments(u"Fax")));
    auto* view = app.MainFrame()->findChild<telesend::CTelesendView*>();
    EXPECT_EQ(view->EtcDlg()->SelectedCoverPageId(), 3);
    view->findChild<QRadioButton*>("1045")->click();
    view->findChild<QComboBox*>("1047")->setCurrentIndex(1);
    errors_.clear();
    view->OnBnClickedBtnSave();
    EXPECT_TRUE(errors_.empty());
  }
  telesend::CTelesendApp app(program_, clock_);
  ASSERT_TRUE(Start(app, Arguments(u"Fax")));
  auto* view = app.MainFrame()->findChild<telesend::CTelesendView*>();
  EXPECT_TRUE(view->findChild<QRadioButton*>("1045")->isChecked());
  EXPECT_EQ(view->findChild<QComboBox*>("1047")->currentIndex(), 1);
  EXPECT_EQ(view->EtcDlg()->SelectedCoverPageId(), 5);
}

}  // namespace
