/*
 * Supplies the pages, message box answers and dialog clicks that window tests run on, and brings
 * up the simulated device with the program pointed at it. Configure puts the test's Box() into the
 * simulator; SetUp then binds the libraries, makes the work folders, empties both transports'
 * tables and records the simulator as the current device, and TearDown unbinds in reverse. The
 * page makers derive size, coding and pixels from one number n, so a test can rebuild what a
 * downloaded page must hold.
 */
#include "pagemill_testing.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include "pagemill/libraries.h"
#include "pagemill/scan_box_client.h"
#include "pagemill/work_folders.h"
#include "platform_testing/fresh_root.h"

namespace pagemill_testing {

// `previous_` is declared after `shown` and `answer`, so both exist by the time the hook is
// installed. The hook holds `this`, so the recorder has to stay where it was built, and nested
// recorders must end in reverse order for the right hook to come back.
BoxRecorder::BoxRecorder()
    : previous_(platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
        // `answer` is read at each box, so a test may change it between two boxes.
        shown.push_back({request.text, request.caption, request.type, request.owner});
        return answer;
      })) {}

BoxRecorder::~BoxRecorder() { platform::SetMessageBoxHook(previous_); }

std::vector<std::u16string> BoxRecorder::Texts() const {
  std::vector<std::u16string> texts;
  for (const Shown& box : shown) texts.push_back(box.text);
  return texts;
}

ModalWatch::ModalWatch(const QString& name, std::function<void(QWidget*)> action) {
  // The timer fires inside the modal dialog's own event loop. The action runs again about every 5
  // ms for as long as the dialog stays up, so it must bear repetition.
  timer_.setInterval(5);
  QObject::connect(&timer_, &QTimer::timeout, [name, action] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->isVisible() && modal->objectName() == name) action(modal);
  });
  timer_.start();
}

OkWhenSaved::OkWhenSaved()
    : ModalWatch("CProgressDlg", [](QWidget* dialog) {
        // A missing or disabled button is passed over and looked at again on the next tick.
        auto* ok = dialog->findChild<QPushButton*>("5201");
        if (ok != nullptr && ok->isEnabled()) ok->click();
      }) {}

pagecodec_testing::Bitmap MonoPage(int n) {
  // Page 1 is 72 by 92 pixels and page 4 is 96 by 80. The height reaches 0 at n = 24, so n must
  // stay below that.
  pagecodec_testing::Bitmap bitmap =
      pagecodec_testing::TextLikeBitmap(64 + 8 * n, 96 - 4 * n, static_cast<unsigned>(n));
  bitmap.xDpi = bitmap.yDpi = 200;
  return bitmap;
}

devicesim::PageCoding CodingOf(int n) {
  constexpr devicesim::PageCoding kCodings[] = {devicesim::PageCoding::Jbig, devicesim::PageCoding::Mmr,
                                                devicesim::PageCoding::Mh, devicesim::PageCoding::Mr};
  return kCodings[n % 4];
}

devicesim::BoxPage TiffPage(int n) {
  const pagecodec_testing::Bitmap bitmap = MonoPage(n);
  // Each call overwrites the same file; the page returned carries the bytes, not the path.
  const auto file = platform_testing::CurrentRoot() / "page.tif";
  pagecodec_testing::WriteDevicePage(file, bitmap, CodingOf(n));
  return {pagecodec_testing::ReadFile(file), static_cast<int>(bitmap.width), static_cast<int>(bitmap.height), 200, 200};
}

std::string ColourPage(int n) {
  // The width of 120, the height of 40 + n and the 150 dpi are repeated in JpegPage and must
  // change together.
  devicesim::Picture picture{120, static_cast<std::uint32_t>(40 + n), {}};
  for (std::uint32_t y = 0; y < picture.height; ++y)
    for (std::uint32_t x = 0; x < picture.width; ++x)
      picture.rgb.insert(picture.rgb.end(), {static_cast<std::uint8_t>(x * 2 + n), static_cast<std::uint8_t>(y * 5),
                                             static_cast<std::uint8_t>((x ^ y) * 3)});
  return devicesim::MakeJpegPage(picture, 150);
}

devicesim::BoxPage JpegPage(int n) { return {ColourPage(n), 120, 40 + n, 150, 150}; }

void DeviceTest::Configure(devicesim::Simulator& simulator) {
  UsbSimulatorFixture::Configure(simulator);
  const devicesim::ScanBox box = Box();
  simulator.GetDevice().Update([&box](devicesim::DeviceState& state) { state.scanBox = box; });
}

void DeviceTest::SetUp() {
  UsbSimulatorFixture::SetUp();
  ASSERT_EQ(pagemill::Libraries().xml.Bind(), 0);
  ASSERT_EQ(pagemill::Libraries().stillImage.Bind(), 0);
  ASSERT_TRUE(pagemill::CreateWorkFolders(pagemill::ProgramFolder()));
  // The tables are shared by the whole process, so a listing left by an earlier test would
  // otherwise show here.
  pagemill::NetTables() = {};
  pagemill::UsbTables() = {};
  pagemill::SetMfpInfo(Device());
  pagemill::SetPasswordInfo({});
}

void DeviceTest::TearDown() {
  pagemill::Libraries().stillImage.Free();
  pagemill::Libraries().xml.Free();
  UsbSimulatorFixture::TearDown();
}

pagemill::MFPInfo DeviceTest::Device() {
  pagemill::MFPInfo device;
  device.machineName = u"Office";
  device.isUSB = Usb() ? 1 : 0;
  device.ipv4Address = u"127.0.0.1";
  device.httpPortNumber = HttpPort();
  device.deviceInternalName = deviceName_;
  return device;
}

std::vector<DeviceTest::ImageInfoRequest> DeviceTest::ImageInfoRequests() {
  std::vector<ImageInfoRequest> requests;
  for (const auto& entry : Log().ForPath("/ScanBox.cgi")) {
    if ((entry.scheme == "usb") != Usb() || entry.body.find("GETIMAGEINFO") == std::string::npos) continue;
    const auto file = entry.body.find("<FILEID>");
    const auto page = entry.body.find("<PAGE>");
    if (file == std::string::npos || page == std::string::npos) continue;
    // Eight digits follow the 8 characters of the FILEID tag; after the 6 of the PAGE tag, stoi
    // stops at the closing tag, so "12</PAGE>" gives 12.
    requests.push_back({entry.body.substr(file + 8, 8), std::stoi(entry.body.substr(page + 6))});
  }
  return requests;
}

std::string TransportName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Usb" : "Http"; }

}  // namespace pagemill_testing
