// The program in-process against the simulated device, as the driver starts it for a queue: the
// books and cover pages arrive through the view's worker and Send answers on a real pipe server
// with what the device holds; a queue without a stored user cancels by itself.
#include <gtest/gtest.h>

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
#include "ugate_testing.h"

namespace {

using namespace ugate_testing;

class SendToDevice : public UgateFixture {
 protected:
  void Configure(devicesim::Simulator& simulator) override {
    UgateFixture::Configure(simulator);
    simulator.GetDevice().Update([](devicesim::DeviceState& state) {
      state.personalBooks["bob"] = {{"00000001", "Acme", "", "Bo", "", "0123", "bo@x.jp"}};
      state.coverPages = {{3, "Memo"}};
    });
  }
  void SetUp() override {
    UgateFixture::SetUp();
    program_ = platform::Root() / "driver" / "QX71xFax";
    std::filesystem::create_directories(program_.parent_path());
    server_ =
        platform::NamedPipe::Create(u"\\\\.\\pipe\\tervanesvc", platform::PipeType::Byte, 1, platform::PeerIsThisUser);
    ASSERT_NE(server_, nullptr);
    AddSimulatorQueue();
  }
  std::vector<std::u16string> Arguments() {
    return {u"/dn=" + std::u16string(kQueue), u"/pn=" + platform::Utf8ToWide(std::to_string(HttpPort())), u"/cpl=1"};
  }
  std::string Received() {
    if (!server_->WaitForClient(std::chrono::milliseconds(0), clock_)) return "(no client)";
    std::string bytes;
    char buffer[512];
    for (long n; (n = server_->Read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
  }

  std::filesystem::path program_;
  platform::ManualClock clock_;
  std::unique_ptr<platform::NamedPipe> server_;
};

TEST_F(SendToDevice, SendChecksTheRowsAgainstTheDevicesBookAndAnswersWithTheBlock) {
  AuthenticationUserInfoW user{};
  std::copy_n(u"bob", 3, user.UserName);
  ASSERT_TRUE(ugate_->Get<decltype(SetAuthenticationUserInfoW)>("SetAuthenticationUserInfoW")(kQueue, HttpPort(), 0,
                                                                                              &user, u"hunter22"));
  telesend::CTelesendApp app(program_, clock_);
  ASSERT_TRUE(app.InitInstance(Arguments()));
  auto* view = app.MainFrame()->findChild<telesend::CTelesendView*>();
  view->JoinWorker();
  ASSERT_EQ(app.AddressBook(0).size(), 1u);
  EXPECT_EQ(view->EtcDlg()->SelectedCoverPageId(), 3);

  // One row as the book holds it; one whose mail address changed since it was chosen.
  telesend::__TAG_AI__ changed = app.AddressBook(0)[0];
  changed.EMail = u"new@x.jp";
  view->List(telesend::kFaxList)->AddItemList({app.AddressBook(0)[0]});
  view->List(telesend::kToList)->AddItemList({changed});
  view->OnBnClickedBtnDelete();  // nothing selected: the Send rule sees the rows
  view->findChild<QRadioButton*>("IDC_RADIO_COVER")->click();
  QPointer<telesend::CMainFrame> frame = app.MainFrame();
  QTest::mouseClick(view->findChild<QPushButton*>("IDC_BTN_SEND"), Qt::LeftButton);

  const std::string block =
      "@PJL SET FAXTXREPORT = OFF\r\n@PJL SET FAXFILEFORMAT = TIFF\r\n@PJL SET COVERPAGE = ON\r\n"
      "@PJL SET COVERPAGENO = 3\r\n@PJL SET COVERSUBJECT = \r\n@PJL SET COVERCOMMENT = \r\n"
      "@PJL SET MAILADDRESS=TO:new@x.jp:Acme/Bo\r\n@PJL SET AFAXNUMBER=00000001\r\n";
  EXPECT_EQ(Received(), "Ok\r\n" + std::to_string(block.size()) + "\r\n" + block);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull());
}

TEST_F(SendToDevice, AQueueWithoutAStoredUserCancelsByItself) {
  telesend::CTelesendApp app(program_, clock_);
  ASSERT_TRUE(app.InitInstance(Arguments()));
  EXPECT_EQ(Received(), "Cancel");
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(app.MainFrame(), nullptr);
}

}  // namespace
