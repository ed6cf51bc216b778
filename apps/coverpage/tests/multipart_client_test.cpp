// The multipart client against the device simulator, which keeps every request as it arrived and
// refuses a form it cannot read; the head files and the closing text byte for byte.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "devicesim_testing/simulator_fixture.h"
#include "leafwright/multipart_client.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "temp_files.h"
#include "watched_clock.h"

namespace leafwright {
namespace {

using testing::ReadText;
using testing::Temp;

// The head of an upload up to where the file's bytes begin. The boundary named in the request
// header has six dashes, and a delimiter line puts two more before it, hence eight here. The blank
// line at the end closes the part's headers, so the data must follow directly.
constexpr char kXmlHead[] =
    "--------Tideway\r\n"
    "Content-Disposition: form-data; name=\"version\"\r\n"
    "\r\n"
    "1\r\n"
    "--------Tideway\r\n"
    "Content-Disposition: form-data; name=\"datafile\"\r\n"
    "Content-Type: application/octet-stream\r\n"
    "\r\n";

constexpr char kListRequest[] =
    "<?xml version=\"1.0\"?>\r\n<JOB><COMMAND>LIST</COMMAND><TYPE>COVERPAGE</TYPE><PARAM><COVERPAGE>.</COVERPAGE>"
    "</PARAM></JOB>\r\n";

// With a path, BuildMultipartBody() writes a head file and returns 0 or an error. Without
// arguments it returns the text that closes the body.
TEST(MultipartBody, HeadFilesAndClosingText) {
  const auto head = Temp() / "HEAD.XML";
  ASSERT_EQ(BuildMultipartBody(head), 0);
  EXPECT_EQ(ReadText(head), kXmlHead);
  // The service id is written as eight lower-case hexadecimal digits, so 0x1A2B becomes 00001a2b.
  // The file part is called binfile here and not datafile.
  ASSERT_EQ(BuildMultipartBody(head, 0x1A2B, 1), 0);
  EXPECT_EQ(ReadText(head),
            "--------Tideway\r\n"
            "Content-Disposition: form-data; name=\"serviceid\"\r\n"
            "\r\n"
            "00001a2b\r\n"
            "--------Tideway\r\n"
            "Content-Disposition: form-data; name=\"pagenumber\"\r\n"
            "\r\n"
            "1\r\n"
            "--------Tideway\r\n"
            "Content-Disposition: form-data; name=\"binfile\"\r\n"
            "Content-Type: application/octet-stream\r\n"
            "\r\n");
  EXPECT_EQ(BuildMultipartBody(), u"\r\n--------Tideway--\r\n");
  // The closing text is plain ASCII, so its count of characters is also its count of bytes, which
  // the Content-Length of a request depends on.
  EXPECT_EQ(BuildMultipartBody().size(), kClosingTextLength);
  EXPECT_NE(BuildMultipartBody(Temp() / "missing" / "HEAD.XML"), 0);
}

TEST(MultipartBody, AddressesAreHostsOnly) {
  // The port is 0, which stands for the default one, so the address may name port 80 or leave it
  // out.
  CoverPageRequest request{u"192.0.2.7", u"/UPCMD.CGI", {}, {}, {}, {}, 0};
  const std::string url = PostUrl(request);
  EXPECT_TRUE(url == "http://192.0.2.7:80/UPCMD.CGI" || url == "http://192.0.2.7/UPCMD.CGI") << url;
  request.port = 8080;
  EXPECT_EQ(PostUrl(request), "http://192.0.2.7:8080/UPCMD.CGI");
  // A host that is empty or brings along a path, a user name, a space or a line break gives an
  // empty address instead of a repaired one.
  for (const std::u16string host : {u"", u"evil.example/x?", u"user@192.0.2.7", u"192.0.2.7 ", u"a\r\nHost: b"}) {
    request.host = host;
    EXPECT_EQ(PostUrl(request), "") << platform::WideToUtf8(host);
  }
}

// A peer on loopback that takes one request whole (its head and the body its Content-Length
// announces) and then sends what the test gives it, when it gives it: a device that answers late,
// drips, or says too much.
class Peer {
 public:
  // The port is left at 0 when binding, so the system picks a free one, and getsockname() reads it
  // back. The thread starts last, when the socket already listens and the port is known.
  Peer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::listen(listener_, 1) != 0)
      ADD_FAILURE() << "no loopback listener";
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // Serve() may be blocked in three places, so each is woken before the join: the condition by
  // stop_, accept4() by shutting down the listener, and recv() by shutting down the client. The
  // listener is closed after the join, when the thread can no longer be using its descriptor.
  ~Peer() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    ::shutdown(listener_, SHUT_RDWR);
    if (const int client = client_.load(); client >= 0) ::shutdown(client, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  int Port() const { return port_; }
  // The flag is the wait's condition, so a request that arrived before this call counts too. After
  // ten seconds without one the result is false.
  bool WaitForRequest() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return requested_; });
  }
  // Only queues the bytes. Serve() sends them once it has taken the request, so a call made
  // earlier loses nothing.
  void Send(std::string bytes) {
    {
      const std::lock_guard lock(mutex_);
      queued_ += bytes;
    }
    changed_.notify_all();
  }

 private:
  void Serve() {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    client_ = client;
    std::string received;
    char buffer[4096];
    for (;;) {
      const std::size_t head = received.find("\r\n\r\n");
      if (head != std::string::npos) {
        // The name and its colon and space take 16 characters, and stoul stops at the line end
        // after the digits. Without the header the body counts as empty.
        const std::size_t at = received.find("Content-Length: ");
        const std::size_t body = at == std::string::npos ? 0 : std::stoul(received.substr(at + 16));
        // The request is whole once the head, its four closing bytes and the body are in. With the
        // head ending at 200 and a body of 300 bytes, that is 504 bytes.
        if (received.size() >= head + 4 + body) break;
      }
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      received.append(buffer, std::size_t(got));
    }
    {
      const std::lock_guard lock(mutex_);
      requested_ = true;
    }
    changed_.notify_all();
    for (;;) {
      std::string sending;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stop_ || !queued_.empty(); });
        // Stopping wins over queued bytes, so the destructor does not wait for them to be sent.
        if (stop_) break;
        // Swapping takes everything queued and leaves the queue empty. The sending happens outside
        // the lock, so a slow client does not hold up Send().
        sending.swap(queued_);
      }
      // MSG_NOSIGNAL turns a connection closed by the client into an error here. Without it the
      // signal would end the whole test program.
      if (::send(client, sending.data(), sending.size(), MSG_NOSIGNAL) < 0) break;
    }
    ::close(client);
  }

  int listener_ = -1;
  int port_ = 0;
  // Atomic because the destructor reads it without the mutex while Serve() may be setting it. It
  // is -1 until a client is accepted.
  std::atomic<int> client_{-1};
  // Guards requested_, stop_ and queued_, whose changes are announced through changed_.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool requested_ = false;
  bool stop_ = false;
  std::string queued_;
  std::thread thread_;
};

class MultipartPost : public devicesim::testing::SimulatorFixture {
 protected:
  // Writes the head file and fills in a request to the simulator's port. The answer path only
  // names where the client shall put the answer. EXPECT is used because ASSERT cannot return from
  // a function with a result.
  CoverPageRequest Request(const std::u16string& path, const std::filesystem::path& data) {
    const auto head = Temp() / "LIST_HEAD.XML";
    EXPECT_EQ(BuildMultipartBody(head), 0);
    return {u"127.0.0.1", path, head, data, Temp() / "LIST_RET.XML", BuildMultipartBody(), HttpPort()};
  }
};

TEST_F(MultipartPost, RequestArrivesAsWrittenAndTheAnswerIsStored) {
  const auto request = Request(u"/UPCMD.CGI", testing::WriteFile("LIST_SEND.XML", std::string(kListRequest)));
  ASSERT_EQ(PostMultipart(request), 0);
  const auto logged = Log().ForPath("/UPCMD.CGI");
  ASSERT_EQ(logged.size(), 1u);
  const auto& entry = logged[0];
  EXPECT_EQ(entry.requestLine, "POST /UPCMD.CGI HTTP/1.1");
  // The body is the head file, the data file and the closing text with nothing between them. The
  // line break before the last boundary belongs to the closing text, not to the data.
  const std::string body = std::string(kXmlHead) + kListRequest + "\r\n--------Tideway--\r\n";
  EXPECT_EQ(entry.body, body);
  EXPECT_EQ(entry.Header("Content-Length"), std::to_string(body.size()));
  const std::vector<std::string> expected = {
      "Host: 127.0.0.1:" + std::to_string(HttpPort()),
      "Accept: text/*,application/*",
      "User-Agent: Test",
      "Content-Type: multipart/form-data; boundary=------Tideway",
      "Content-Length: " + std::to_string(body.size()),
  };
  // Compares the whole list, so an extra header, a missing one or a changed order fails as well.
  EXPECT_EQ(entry.headerLines, expected);
  const std::string answer = ReadText(request.answerFilePath);
  EXPECT_NE(answer.find("<CODE>600</CODE>"), std::string::npos) << answer;
}

TEST_F(MultipartPost, DataFileOf65535BytesIsSentWhole) {
  std::string data(65535, '\0');
  // Multiplying by 7 runs through every byte value, zero included, and i / 251 shifts the pattern
  // as it goes. Byte 0 is 0 but byte 256 is 1, so a lost or repeated block of 256 bytes would
  // show.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7 + i / 251);
  const auto request = Request(u"/UPDATA.CGI", testing::WriteFile("IMAGE.TIF", data));
  // The HTTP status is not examined: whatever answer came is stored.
  ASSERT_EQ(PostMultipart(request), 0);
  const auto logged = Log().ForPath("/UPDATA.CGI");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].body, std::string(kXmlHead) + data + "\r\n--------Tideway--\r\n");
  // The array's size counts its terminating zero, which is not sent, hence the 1 taken off.
  EXPECT_EQ(logged[0].body.size(), std::size(kXmlHead) - 1 + 65535 + kClosingTextLength);
}

TEST_F(MultipartPost, Failures) {
  // A file that cannot be read, an answer file that cannot be made, a bad address: nothing sent.
  auto request = Request(u"/UPCMD.CGI", Temp() / "missing.xml");
  EXPECT_EQ(PostMultipart(request), E_FAIL);
  request.dataFilePath = testing::WriteFile("LIST_SEND.XML", std::string(kListRequest));
  request.answerFilePath = Temp() / "missing" / "RET.XML";
  EXPECT_NE(PostMultipart(request), 0);
  request.answerFilePath = Temp() / "LIST_RET.XML";
  request.host = u"127.0.0.1/other";
  // 12005 is the WinINet code for an invalid address.
  EXPECT_EQ(PostMultipart(request), 12005);
  EXPECT_EQ(Log().Size(), 0u);

  // Nobody listening: no connection.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The socket is bound but never listens. That keeps the port from being given to another program
  // while connections to it are refused, which is reported as 12029, cannot connect.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  request.host = u"127.0.0.1";
  request.port = ntohs(address.sin_port);
  EXPECT_EQ(PostMultipart(request), 12029);
  ::close(listener);
}

// A device that takes the request and never answers, or drips its answer a byte at a time: the
// request fails 20 seconds after it was sent, not a moment before.
TEST_F(MultipartPost, AnAnswerNotWholeTwentySecondsAfterTheRequestFailsIt) {
  using namespace std::chrono_literals;
  for (const bool drip : {false, true}) {
    SCOPED_TRACE(drip ? "drip" : "no answer");
    Peer peer;
    testing::WatchedClock clock;
    auto request = Request(u"/UPCMD.CGI", testing::WriteFile("LIST_SEND.XML", std::string(kListRequest)));
    request.port = peer.Port();
    // The request runs in its own thread and borrows request and clock by reference. The future is
    // declared after them and after the peer, so it is destroyed first, and its destructor waits
    // for the thread while they still exist.
    auto posting = std::async(std::launch::async, [&] { return PostMultipart(request, clock); });
    ASSERT_TRUE(peer.WaitForRequest());
    ASSERT_TRUE(clock.AdvanceAndWaitForLooks(0ms)) << "the client has seen its request sent";
    // Announces 100 bytes, of which only three ever come, so the answer is never whole. Time must
    // count from the request, and the arriving bytes must not extend it.
    if (drip) peer.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
    for (int second = 5; second <= 15; second += 5) {
      ASSERT_TRUE(clock.AdvanceAndWaitForLooks(5s));
      if (drip) peer.Send("x");
    }
    // Three steps of 5 seconds and this one make 19.9 seconds on the watched clock, which the test
    // moves by hand and so need not wait out.
    ASSERT_TRUE(clock.AdvanceAndWaitForLooks(4900ms));
    EXPECT_EQ(posting.wait_for(0ms), std::future_status::timeout) << "still waiting at 19.9 s";
    // This step reaches 20 seconds. It does not wait for another look at the clock, since the
    // client is expected to finish. 12002 is the WinINet code for a timeout.
    clock.Advance(100ms);
    ASSERT_EQ(posting.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(posting.get(), 12002);
  }
}

// An answer past 4 MiB is refused, and nothing of it is kept.
TEST_F(MultipartPost, AnAnswerPastItsBoundIsRefusedAndNotKept) {
  Peer peer;
  auto request = Request(u"/UPCMD.CGI", testing::WriteFile("LIST_SEND.XML", std::string(kListRequest)));
  request.port = peer.Port();
  auto posting = std::async(std::launch::async, [&] { return PostMultipart(request); });
  ASSERT_TRUE(peer.WaitForRequest());
  // One byte more than the largest answer accepted, so the bound itself is tested and not just
  // some large size.
  const std::size_t length = kMaxAnswerBytes + 1;
  peer.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" + std::string(length, '<'));
  // get() waits for the client to finish, so the check for the answer file comes after its last
  // chance to write one.
  EXPECT_EQ(posting.get(), E_FAIL);
  EXPECT_FALSE(std::filesystem::exists(request.answerFilePath));
}

}  // namespace
}  // namespace leafwright
