#pragma once

// What the tests of Pagemill's windows share: message boxes recorded and answered, modal dialogs
// acted on, page files the simulated device keeps, and a fixture of the device over HTTP or USB
// (the test's parameter) with the program's libraries bound and its record current.
#include <QString>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "devicesim_testing/usb_channel.h"
#include "pagecodec_testing/page_fixtures.h"
#include "pagemill/settings.h"
#include "platform/message_box.h"

class QWidget;

namespace pagemill_testing {

// Records every message box shown while it lives and answers each with `answer`.
class BoxRecorder {
 public:
  struct Shown {
    std::u16string text;
    std::u16string caption;
    UINT type = 0;
    HWND owner = nullptr;
  };

  BoxRecorder();
  ~BoxRecorder();
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;
  std::vector<std::u16string> Texts() const;

  std::vector<Shown> shown;
  int answer = IDOK;

 private:
  platform::MessageBoxHook previous_;
};

// Acts on the modal dialog named `name` each time one is up, while it lives.
class ModalWatch {
 public:
  ModalWatch(const QString& name, std::function<void(QWidget*)> action);

 private:
  QTimer timer_;
};

// Presses OK of the progress dialog whenever a save ended well.
class OkWhenSaved : public ModalWatch {
 public:
  OkWhenSaved();
};

// A black-and-white page of its own for each n, its TIFF file as the device keeps it (the
// simulator's page maker; n = 1, 2, 3, 4 coded T.6, T.4 MH, T.4 MR, JBIG, and so on round), and a
// colour page (JPEG) likewise.
pagecodec_testing::Bitmap MonoPage(int n);
devicesim::PageCoding CodingOf(int n);
devicesim::BoxPage TiffPage(int n);
std::string ColourPage(int n);
devicesim::BoxPage JpegPage(int n);

class DeviceTest : public devicesim::testing::UsbSimulatorFixture, public ::testing::WithParamInterface<bool> {
 protected:
  virtual devicesim::ScanBox Box() const = 0;
  void Configure(devicesim::Simulator& simulator) override;
  void SetUp() override;
  void TearDown() override;

  bool Usb() const { return GetParam(); }
  // The device record of the simulator on this test's transport.
  pagemill::MFPInfo Device();
  struct ImageInfoRequest {
    std::string fileId;  // eight hexadecimal digits
    int page = 0;
  };
  // The page information this transport asked for, in order.
  std::vector<ImageInfoRequest> ImageInfoRequests();
};

// The test's name suffix for the transport.
std::string TransportName(const ::testing::TestParamInfo<bool>& info);

}  // namespace pagemill_testing
