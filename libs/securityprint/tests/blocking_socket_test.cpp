/*
 * Checks the exception texts and the file transfer against a simulated device. The fixture
 * supplies the device and its raw port, and Job supplies the file to send. The failure cases go
 * through SendFile, which returns false, and through the socket itself, where the exception's code
 * can be seen.
 */
#include "blocking_socket.h"

#include <gtest/gtest.h>

#include "devicesim_testing/simulator_fixture.h"
#include "platform/atomic_file.h"
#include "platform_testing/fresh_root.h"

namespace toolface {
namespace {

TEST(BlockingSocketExceptionTest, NamesTheOperationAndTheError) {
  // 9999 belongs to no operation and must still give a text.
  const struct {
    int code, error;
    const char* text;
  } cases[] = {
      {256, 0, "Create error"},          {1280, 111, "Connect error #111"},     {1793, 0, "Send timeout error"},
      {2560, 5, "GetPerrName error #5"}, {3072, -2, "GetHosyByName error #-2"}, {3840, 0, "Close error"},
      {9999, 1, "Unkown error #1"},
  };
  for (const auto& c : cases) EXPECT_STREQ(CBlockingSocketException(c.code, c.error).what(), c.text);
}

class RawClientTest : public devicesim::testing::SimulatorFixture {
 protected:
  // Each call replaces the same job.prn. The write returns an error, hence EXPECT_FALSE.
  std::filesystem::path Job(const std::string& bytes) {
    const auto file = platform_testing::CurrentRoot() / "job.prn";
    EXPECT_FALSE(platform::WriteFileAtomically(file, bytes));
    return file;
  }
};

TEST_F(RawClientTest, SendsTheFileToTheRawPortInBlocks) {
  // 10027 bytes, which go out as blocks of 4096, 4096 and 1835.
  const std::string job = "@PJL ENTER LANGUAGE = PCL\r\n" + std::string(10000, 'z');
  EXPECT_TRUE(CRAWClient(5).SendFile(Job(job), "127.0.0.1", Sim().RawPortNumber()));
  ASSERT_TRUE(Sim().Raw().WaitForJobs(1, std::chrono::seconds(30)));
  EXPECT_EQ(Sim().Raw().Jobs().at(0).bytes, job);

  // An empty job is not sent at all, and counts as sent.
  EXPECT_TRUE(CRAWClient(5).SendFile(Job(""), "127.0.0.1", Sim().RawPortNumber()));
  // Still the one connection of the first job.
  EXPECT_EQ(Sim().Raw().Connections(), 1u);
}

TEST_F(RawClientTest, FailuresOfTheSocketEndTheTransfer) {
  const auto file = Job("data");
  EXPECT_FALSE(CRAWClient(5).SendFile(file, "no-such-host.invalid", Sim().RawPortNumber()));
  EXPECT_FALSE(
      CRAWClient(5).SendFile(platform_testing::CurrentRoot() / "missing.prn", "127.0.0.1", Sim().RawPortNumber()));
  try {
    CBlockingSocket socket(5);
    socket.Connect("no-such-host.invalid", 9100);
    ADD_FAILURE() << "no exception";
  } catch (const CBlockingSocketException& failure) {
    EXPECT_EQ(failure.Code(), CBlockingSocketException::GetHostByName);
  }
  // Taken before the simulator stops, so that the port is one where nothing listens any more and
  // the connection is refused.
  const std::uint16_t port = Sim().RawPortNumber();
  Sim().Stop();
  try {
    CBlockingSocket socket(5);
    socket.Connect("127.0.0.1", port);
    ADD_FAILURE() << "no exception";
  } catch (const CBlockingSocketException& failure) {
    EXPECT_EQ(failure.Code(), CBlockingSocketException::Connect);
    EXPECT_EQ(failure.Error(), ECONNREFUSED);
  }
  EXPECT_FALSE(CRAWClient(5).SendFile(file, "127.0.0.1", port));
}

}  // namespace
}  // namespace toolface
