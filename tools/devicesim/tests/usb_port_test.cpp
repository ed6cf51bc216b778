// The USB channel: the HTTP-shaped requests it takes, and frames that break its rules.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "devicesim/usb_request.h"
#include "devicesim_testing/simulator_fixture.h"
#include "devicesim_testing/usb_channel.h"
#include "platform/sti.h"
#include "platform/sti_channel.h"

namespace devicesim {
namespace {

// Sent before and after the first request below. The parser must skip it in front and must not
// count it as body or as trailing bytes behind.
const std::string kUel = "\x1B%12345X\r\n";

TEST(UsbRequest, ReadsTheRequestAndFindsTheBodysType) {
  // The request carries no Content-Type header. The parser has to derive it from the body, whose
  // first line --Tideway gives the boundary Tideway.
  const std::string form = "--Tideway\r\nContent-Disposition: form-data; name=\"version\"\r\n\r\n2\r\n--Tideway--\r\n";
  std::string error;
  const auto post = ParseUsbRequest(
      kUel + "POST /ScanBox.cgi USB\r\nContent-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form + kUel,
      error);
  ASSERT_TRUE(post) << error;
  EXPECT_EQ(post->requestLine, "POST /ScanBox.cgi USB");
  EXPECT_EQ(post->request.method, "POST");
  EXPECT_EQ(post->request.path, "/ScanBox.cgi");
  EXPECT_EQ(post->request.body, form);
  EXPECT_EQ(post->request.Header("Content-Type"), "multipart/form-data; boundary=Tideway");

  // A body that begins with markup is taken as text/xml; the three bytes of <A> match the
  // Content-Length exactly.
  const auto xml = ParseUsbRequest("POST /x.cgi USB\r\nContent-Length: 3\r\n\r\n<A>", error);
  ASSERT_TRUE(xml) << error;
  EXPECT_EQ(xml->request.Header("Content-Type"), "text/xml");
  // The path loses the query while the target keeps it, and without a body there is no type to
  // derive.
  const auto get = ParseUsbRequest("GET /loadimg.cgi?FileID=00000ABC&PageNumber=3 USB\r\n\r\n", error);
  ASSERT_TRUE(get) << error;
  EXPECT_EQ(get->request.path, "/loadimg.cgi");
  EXPECT_EQ(get->request.target, "/loadimg.cgi?FileID=00000ABC&PageNumber=3");
  EXPECT_EQ(get->request.Header("Content-Type"), "");
}

TEST(UsbRequest, RefusesWhatIsNoRequest) {
  // Each entry breaks the form in its own way. A body shorter than its Content-Length and one
  // followed by other bytes are both refused, and so is a repeated Content-Length even though the
  // two values agree.
  const std::string cases[] = {
      "",
      "POST /ScanBox.cgi HTTP/1.1\r\n\r\n",
      "POST /ScanBox.cgi USB",
      "POST ScanBox.cgi USB\r\n\r\n",
      "POST /Scan\x01Box.cgi USB\r\n\r\n",
      "POST /ScanBox.cgi USB\r\nContent-Length: 10\r\n\r\nshort",
      "POST /ScanBox.cgi USB\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nx",
      "POST /ScanBox.cgi USB\r\nContent-Length: -1\r\n\r\n",
      "POST /ScanBox.cgi USB\r\nContent-Length: 99999999999999999999\r\n\r\n",
      "POST /ScanBox.cgi USB\r\nContent-Length: 1\r\n\r\nxtrailing",
      "POST /ScanBox.cgi USB\r\nno colon\r\n\r\n",
      "POST /ScanBox.cgi USB\r\n" + std::string(5000, 'a') + ": b\r\n\r\n",
  };
  for (const std::string& bytes : cases) {
    std::string error;
    EXPECT_FALSE(ParseUsbRequest(bytes, error)) << bytes;
    // A refusal must also say why, as the caller gets no other explanation.
    EXPECT_FALSE(error.empty()) << bytes;
  }
  // Sixty-five header lines, each well formed and short, so it is not a line's own form that is
  // refused.
  std::string many = "GET / USB\r\n";
  for (int i = 0; i < 65; ++i) many += "A: b\r\n";
  std::string error;
  EXPECT_FALSE(ParseUsbRequest(many + "\r\n", error));
}

class UsbChannel : public testing::SimulatorFixture {
 protected:
  SimulatorOptions Options() const override {
    SimulatorOptions options;
    options.usbSocketPath = testing::UsbSocketPath();
    return options;
  }
  void SetUp() override {
    // The simulator must be up first, because connect fails unless something listens on the socket
    // path.
    SimulatorFixture::SetUp();
    socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, testing::UsbSocketPath().c_str());
    ASSERT_EQ(::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  // The channel is closed before the simulator is torn down, the reverse of SetUp.
  void TearDown() override {
    ::close(socket_);
    SimulatorFixture::TearDown();
  }
  // The four bytes of the value as they lie in memory, so frames are in the machine's own byte
  // order. Answer copies them back the same way.
  static std::string Word(std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
  // A frame is the operation, the length and the payload. The length is passed apart from the
  // payload so that a test can announce more than it sends.
  void Send(std::uint32_t operation, const std::string& payload, std::uint32_t length) {
    const std::string frame = Word(operation) + Word(length) + payload;
    // With MSG_NOSIGNAL a send to a closed channel fails the assertion instead of ending the test
    // program with SIGPIPE.
    ASSERT_EQ(::send(socket_, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
  }
  // The answer's HRESULT and payload; nothing when the device closed the channel.
  std::optional<std::pair<HRESULT, std::string>> Answer() {
    char header[8];
    // MSG_WAITALL gathers all eight bytes even when they arrive in pieces; fewer means that the
    // channel closed or failed.
    if (::recv(socket_, header, sizeof header, MSG_WAITALL) != 8) return std::nullopt;
    std::uint32_t result = 0, length = 0;
    std::memcpy(&result, header, 4);
    std::memcpy(&length, header + 4, 4);
    std::string payload(length, '\0');
    if (length && ::recv(socket_, payload.data(), length, MSG_WAITALL) != static_cast<ssize_t>(length))
      return std::nullopt;
    return std::make_pair(static_cast<HRESULT>(result), payload);
  }
  HRESULT Call(std::uint32_t operation, const std::string& payload = {}) {
    Send(operation, payload, static_cast<std::uint32_t>(payload.size()));
    const auto answer = Answer();
    // A closed channel has no HRESULT, so a value of its own stands for it. Being 1, it equals
    // neither S_OK (0) nor any failure code, which are negative.
    return answer ? answer->first : E_UNEXPECTED_CLOSE;
  }
  static constexpr HRESULT E_UNEXPECTED_CLOSE = 1;
  int socket_ = -1;
};

TEST_F(UsbChannel, OpenComesFirstAndAWriteThatIsNoRequestIsOnlyLogged) {
  EXPECT_EQ(Call(platform::kStiWrite, "x"), E_FAIL);
  EXPECT_EQ(Call(platform::kStiOpen, "device"), S_OK);
  EXPECT_EQ(Call(platform::kStiWrite, "not a request"), S_OK);
  // The write before it was accepted but was no request, so no answer is waiting and the read
  // succeeds with an empty payload.
  Send(platform::kStiRead, Word(16), 4);
  const auto read = Answer();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->first, S_OK);
  EXPECT_EQ(read->second, "");
  EXPECT_EQ(Call(99), E_NOTIMPL);
  // Two bytes are too few: the lock in the next test sends a whole four-byte word.
  EXPECT_EQ(Call(platform::kStiLock, "ab"), E_INVALIDARG);
  const auto entries = Log().Entries();
  // The write before the open, the read and the unknown operation 99 leave no entry. The refused
  // lock does, with its result in hexadecimal: 80070057 is E_INVALIDARG.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].method + " " + entries[0].target, "OPEN device");
  EXPECT_EQ(entries[1].method, "WRITE");
  EXPECT_EQ(entries[1].body, "not a request");
  EXPECT_EQ(entries[2].method + " " + entries[2].target, "LOCK 80070057");
}

TEST_F(UsbChannel, AnOversizedFrameEndsTheConnectionAndItsLock) {
  ASSERT_EQ(Call(platform::kStiOpen, "device"), S_OK);
  ASSERT_EQ(Call(platform::kStiLock, Word(0)), S_OK);
  // Only the eight header bytes go out, announcing one byte more than allowed. The device has to
  // give up on the length alone, without waiting for a payload.
  Send(platform::kStiWrite, "", platform::kStiMaxPayload + 1);
  EXPECT_FALSE(Answer());
  // The lock went with the connection.
  IStillImageW* stillImage = nullptr;
  ASSERT_EQ(StiCreateInstanceW(nullptr, STI_VERSION, &stillImage, nullptr), S_OK);
  std::u16string name = testing::RegisterUsbDevice(Sim());
  IStiDevice* device = nullptr;
  ASSERT_EQ(stillImage->CreateDevice(name.data(), STI_DEVICE_CREATE_BOTH, &device, nullptr), S_OK);
  // Were the old lock still held, this would fail. The timeout of 5000 ms leaves the device time
  // to notice the end of the first connection.
  EXPECT_EQ(device->LockDevice(5000), S_OK);
  // The device goes before the object that created it; both references belong to the test.
  device->Release();
  stillImage->Release();
}

}  // namespace
}  // namespace devicesim
