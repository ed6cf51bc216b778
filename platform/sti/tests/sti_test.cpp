// The Still Image stand-in against the simulator's USB channel: the device list, a device opened
// by its internal name, the lock held at the device, and raw commands with their answers.
#include "platform/sti.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devicesim_testing/usb_channel.h"
#include "platform/text.h"

namespace {

// The interfaces keep their destructors protected, so a unique_ptr can let go of them only through
// Release.
struct Releaser {
  template <class T>
  void operator()(T* object) const {
    if (object) object->Release();
  }
};
using StillImage = std::unique_ptr<IStillImageW, Releaser>;
using Device = std::unique_ptr<IStiDevice, Releaser>;

// A LIST of the root as the data sources write it over USB.
std::string ListRequest() {
  const std::string body =
      "--b\r\nContent-Disposition: form-data; name=\"version\"\r\n\r\n2\r\n"
      "--b\r\nContent-Disposition: form-data; name=\"datafile\"\r\n\r\n"
      "<JOB><COMMAND>LIST</COMMAND><TYPE>STORAGE</TYPE><PARAM><STORAGE/></PARAM></JOB>\r\n--b--\r\n";
  // The length covers the body alone, from the first boundary to the end of the last one, without
  // the request line and headers.
  return "POST /ScanBox.cgi USB\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class StillImageTest : public devicesim::testing::UsbSimulatorFixture {
 protected:
  // The base fixture is set up first. The instance is asked for with the bare version 2, which
  // shows that the Unicode flag is optional.
  void SetUp() override {
    UsbSimulatorFixture::SetUp();
    IStillImageW* stillImage = nullptr;
    ASSERT_EQ(StiCreateInstanceW(nullptr, STI_VERSION_REAL, &stillImage, nullptr), S_OK);
    stillImage_.reset(stillImage);
  }
  // Serves expected failures too: the pointer then stays null and the returned Device is empty.
  Device Open(HRESULT expected = S_OK) {
    IStiDevice* device = nullptr;
    EXPECT_EQ(stillImage_->CreateDevice(deviceName_.data(), STI_DEVICE_CREATE_BOTH, &device, nullptr), expected);
    return Device(device);
  }
  // Bytes the device has ready, read in one call of at most `room` bytes.
  static std::string Read(IStiDevice& device, DWORD room, HRESULT expected = S_OK) {
    std::string bytes(room, '\0');
    DWORD size = room;
    EXPECT_EQ(device.RawReadData(bytes.data(), &size, nullptr), expected);
    // The call has replaced the room with the bytes read, so the string shrinks to what came, down
    // to empty.
    bytes.resize(size);
    return bytes;
  }
  std::vector<devicesim::LoggedRequest> UsbLog(const std::string& method) {
    return devicesim::testing::UsbEntries(Log(), method);
  }

  StillImage stillImage_;
};

TEST_F(StillImageTest, ListsTheRegisteredDeviceAndOpensItByName) {
  DWORD count = 0;
  LPVOID buffer = nullptr;
  ASSERT_EQ(stillImage_->GetDeviceList(StiDeviceTypeDefault, 0, &count, &buffer), S_OK);
  ASSERT_EQ(count, 1u);
  const auto* info = static_cast<const STI_DEVICE_INFORMATIONW*>(buffer);
  EXPECT_EQ(std::u16string(info->szDeviceInternalName), deviceName_);
  EXPECT_EQ(std::u16string(info->pszDeviceDescription), devicesim::testing::kUsbDeviceDescription);
  EXPECT_EQ(platform::WideToUtf8(info->pszPortName), devicesim::testing::UsbSocketPath());

  const Device device = Open();
  ASSERT_TRUE(device);
  // The name sent in the opening frame shows up at the simulator as the target of one OPEN entry.
  const auto opened = UsbLog("OPEN");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].target, platform::WideToUtf8(deviceName_));

  // One more digit makes a name with no registry key, so the call fails at the lookup, before a
  // socket is involved.
  std::u16string unknown = deviceName_ + u"9";
  IStiDevice* none = nullptr;
  EXPECT_EQ(stillImage_->CreateDevice(unknown.data(), STI_DEVICE_CREATE_BOTH, &none, nullptr),
            STIERR_INVALID_DEVICE_NAME);
  EXPECT_EQ(none, nullptr);
  IStillImageW* old = nullptr;
  EXPECT_EQ(StiCreateInstanceW(nullptr, 1, &old, nullptr), STIERR_OLD_VERSION);
}

TEST_F(StillImageTest, TheLockIsTheDevicesAndGoesWithItsConnection) {
  Device first = Open();
  const Device second = Open();
  ASSERT_TRUE(first && second);
  // The client keeps no record of who holds the lock, so this refusal is the device's own answer.
  EXPECT_EQ(second->UnLockDevice(), STIERR_NEEDS_LOCK);
  ASSERT_EQ(first->LockDevice(1000), S_OK);
  // With 0 the device does not wait for the lock, though the client still allows the usual time
  // for the answer.
  EXPECT_EQ(second->LockDevice(0), STIERR_DEVICE_LOCKED);
  std::string request = ListRequest();
  EXPECT_EQ(second->RawWriteCommand(request.data(), static_cast<DWORD>(request.size()), nullptr), STIERR_DEVICE_LOCKED);
  // The refused write must not have reached the simulator as a request.
  EXPECT_TRUE(Log().ForPath("/ScanBox.cgi").empty());
  // This was the only reference, so Release deletes the object and its destructor closes the
  // socket.
  first.reset();  // the connection ends, and the lock with it
  // The time-out leaves the device up to a second to notice that the other connection has ended.
  EXPECT_EQ(second->LockDevice(1000), S_OK);
  EXPECT_EQ(second->UnLockDevice(), S_OK);

  // The lock was given back just above, so the refusal that follows comes from the simulator's
  // setting and not from a holder.
  Sim().Usb().SetFaults({.lockBusy = true});
  EXPECT_EQ(second->LockDevice(1000), STIERR_DEVICE_LOCKED);
}

TEST_F(StillImageTest, AnEscapedRequestIsAnsweredAsALengthAndItsBody) {
  const Device device = Open();
  ASSERT_TRUE(device);
  ASSERT_EQ(device->LockDevice(1000), S_OK);
  unsigned char header[6] = {0x60, 0, 0, 0, 0, 0};
  // No output is asked for, so the answer has to come without a payload.
  ASSERT_EQ(device->Escape(0x1000, header, sizeof header, nullptr, 0, nullptr), S_OK);
  std::string request = ListRequest();
  ASSERT_EQ(device->RawWriteCommand(request.data(), static_cast<DWORD>(request.size()), nullptr), S_OK);

  // The answer is read in two steps, first a four-byte length and then the body it announces.
  const std::string length = Read(*device, 4);
  ASSERT_EQ(length.size(), 4u);
  std::uint32_t size = 0;
  // The lowest byte comes first, so the loop starts at the last one: 2C 01 00 00 gives 300.
  for (int i = 3; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(length[i]);
  // Asking for 100 bytes too many shows that a read returns what is ready and does not wait to
  // fill the room.
  const std::string body = Read(*device, size + 100);  // no more than the device has
  EXPECT_EQ(body.size(), size);
  EXPECT_NE(body.find("<ROOTNAME>Box</ROOTNAME>"), std::string::npos) << body;
  // Once everything has been read, a further read succeeds with no bytes.
  EXPECT_EQ(Read(*device, 16), "");

  const auto escapes = UsbLog("ESCAPE");
  ASSERT_EQ(escapes.size(), 1u);
  // The log holds the six input bytes alone, without the function code and output size that
  // precede them in the frame.
  EXPECT_EQ(escapes[0].body, std::string(reinterpret_cast<const char*>(header), sizeof header));
  const auto requests = Log().ForPath("/ScanBox.cgi");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].requestLine, "POST /ScanBox.cgi USB");

  Sim().Usb().SetFaults({.escapeNotImplemented = true});
  // The device's own failure code comes through unchanged and does not break the channel: the
  // unlock below still works on the same connection.
  EXPECT_EQ(device->Escape(0x1000, header, sizeof header, nullptr, 0, nullptr), E_NOTIMPL);
  EXPECT_EQ(device->UnLockDevice(), S_OK);
}

TEST_F(StillImageTest, AGoneDeviceFailsEveryCall) {
  const Device device = Open();
  ASSERT_TRUE(device);
  Sim().Stop();
  // The first call runs into the dead connection and closes the socket; the read after it then
  // fails without trying to send.
  EXPECT_EQ(device->LockDevice(0), STIERR_DEVICE_NOTREADY);
  EXPECT_EQ(Read(*device, 4, STIERR_DEVICE_NOTREADY), "");
  // The registry key is still found, so a new attempt fails with the not-ready result and not with
  // STIERR_INVALID_DEVICE_NAME.
  Open(STIERR_DEVICE_NOTREADY);
}

}  // namespace
