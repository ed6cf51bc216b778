/*
 * Runs both ends of a named pipe, mostly within one process, and checks the rules that Windows
 * callers rely on: message or byte reads, names, instance limits, peer checks and error codes. A
 * server is created first, a client opens it by name, and then the server accepts that client with
 * WaitForClient. The waits for an instance and for a refused client's successor run on a manual
 * clock, so their lengths can be checked exactly. The last test uses real threads, since it needs
 * a wait that is still pending when another connection breaks.
 */
#include "platform/named_pipe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <string>
#include <thread>

#include "platform/error.h"
#include "platform/host_address.h"
#include "platform/paths.h"

using namespace std::chrono_literals;
using platform::NamedPipe;
using platform::PipeType;

namespace {

// Fixed answers for the peer check, so a test decides by itself which side accepts and which
// refuses.
const platform::PipePeerCheck kAnyone = [](const platform::PipePeer&) { return true; };
const platform::PipePeerCheck kNoOne = [](const platform::PipePeer&) { return false; };

// Makes a single Read call, so one message stays one result. An error (negative) and an end (zero)
// both come back as an empty string; a small capacity shows how a long message is cut.
std::string ReadAll(NamedPipe& pipe, std::size_t capacity = 64) {
  std::string bytes(capacity, '\0');
  const long n = pipe.Read(bytes.data(), bytes.size());
  bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return bytes;
}

// Testing client is enough after Connect: it stays null when the server could not be created or
// did not accept in time.
struct Pair {
  std::unique_ptr<NamedPipe> server, client;
};

// Open returns before the server has accepted, which lets one thread play both sides: create,
// open, then wait for the client.
Pair Connect(std::u16string_view name, PipeType type) {
  Pair pair;
  pair.server = NamedPipe::Create(name, type, 10, platform::PeerIsThisUser);
  if (!pair.server) return pair;
  pair.client = NamedPipe::Open(name, type, platform::PeerIsThisUser);
  if (pair.client && !pair.server->WaitForClient(1s)) pair.client.reset();
  return pair;
}

TEST(NamedPipe, MessagePipeKeepsEachWriteOneReadWhereBytePipeJoinsThem) {
  Pair message = Connect(u"\\\\.\\pipe\\words", PipeType::Message);
  ASSERT_TRUE(message.client);
  ASSERT_TRUE(message.client->Write("SIMPLE OK"));
  // Both messages are sent before the first read, so it is the pipe that keeps them apart, not the
  // timing.
  ASSERT_TRUE(message.client->Write("RUN OK"));
  EXPECT_EQ(ReadAll(*message.server), "SIMPLE OK");
  EXPECT_EQ(ReadAll(*message.server), "RUN OK");
  // A message longer than the reader's buffer is cut.
  ASSERT_TRUE(message.server->Write("THREAD EXIT"));
  EXPECT_EQ(ReadAll(*message.client, 6), "THREAD");

  Pair bytes = Connect(u"\\\\.\\pipe\\stream", PipeType::Byte);
  ASSERT_TRUE(bytes.client);
  ASSERT_TRUE(bytes.client->Write("Ok\r\n"));
  ASSERT_TRUE(bytes.client->Write("5\r\nabcde"));
  // The client must go first: the loop below stops at an empty read, which comes once the peer is
  // closed and its bytes are used up.
  bytes.client.reset();
  std::string all;
  for (std::string piece; !(piece = ReadAll(*bytes.server)).empty();) all += piece;
  EXPECT_EQ(all, "Ok\r\n5\r\nabcde");
  EXPECT_TRUE(bytes.server->Broken());
  EXPECT_FALSE(bytes.server->Write("x"));
  EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
}

TEST(NamedPipe, NamesOfThisMachineOnlyAndAlwaysInsideTheRunFolder) {
  WCHAR computer[256];
  DWORD size = std::size(computer);
  ASSERT_TRUE(GetComputerNameW(computer, &size));
  // Differs from the name given to Create in the machine part and in the case of PIPE, the first
  // letter and the last, yet must reach the same pipe.
  const std::u16string own = u"\\\\" + std::u16string(computer, size) + u"\\PIPE\\Mixed_../../x";
  // The same pipe under this computer's name and in another case.
  Pair pair;
  pair.server = NamedPipe::Create(u"\\\\.\\pipe\\mixed_../../X", PipeType::Message, 1, kAnyone);
  ASSERT_TRUE(pair.server);
  pair.client = NamedPipe::Open(own, PipeType::Message, kAnyone);
  ASSERT_TRUE(pair.client);
  // The name's separators are escaped in the socket's file name.
  int sockets = 0;
  for (const auto& entry : std::filesystem::directory_iterator(platform::KnownFolder(platform::Folder::Run)))
    sockets +=
        entry.path().extension() == ".sock" && entry.path().filename().string().find("%2F..%2Fx") != std::string::npos;
  // Exactly one file shows that both spellings share one socket; the lower-case x in the searched
  // text shows that case is folded before the file is named.
  EXPECT_EQ(sockets, 1);

  struct Case {
    std::u16string name;
    DWORD error;
  };
  // The first four are malformed: no leading backslashes, an empty pipe name, a word other than
  // pipe, an empty machine. The last is well formed but names another machine, so it has its own
  // error.
  const Case cases[] = {{u"pipe\\x", ERROR_INVALID_NAME},
                        {u"\\\\.\\pipe\\", ERROR_INVALID_NAME},
                        {u"\\\\.\\other\\x", ERROR_INVALID_NAME},
                        {u"\\\\\\pipe\\x", ERROR_INVALID_NAME},
                        {u"\\\\printserver-elsewhere\\pipe\\x", ERROR_BAD_NETPATH}};
  for (const Case& c : cases) {
    EXPECT_EQ(NamedPipe::Create(c.name, PipeType::Byte, 1, kAnyone), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(NamedPipe::Open(c.name, PipeType::Byte, kAnyone), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(NamedPipe, InstancesUpToTheLimitEachServingOneClient) {
  const std::u16string name = u"\\\\.\\pipe\\limited";
  EXPECT_EQ(NamedPipe::Open(name, PipeType::Message, kAnyone), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  auto first = NamedPipe::Create(name, PipeType::Message, 2, kAnyone);
  auto second = NamedPipe::Create(name, PipeType::Message, 2, kAnyone);
  ASSERT_TRUE(first && second);
  // The limit of 2 counts instances that exist, whether or not they have a client yet.
  EXPECT_EQ(NamedPipe::Create(name, PipeType::Message, 2, kAnyone), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PIPE_BUSY);

  auto client1 = NamedPipe::Open(name, PipeType::Message, kAnyone);
  ASSERT_TRUE(client1);
  ASSERT_TRUE(first->WaitForClient(1s));
  // The connected instance still counts; the next client reaches the one that waits.
  EXPECT_EQ(NamedPipe::Create(name, PipeType::Message, 2, kAnyone), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PIPE_BUSY);
  auto client2 = NamedPipe::Open(name, PipeType::Message, kAnyone);
  ASSERT_TRUE(client2);
  // Written before the second instance accepts: the bytes wait in the connection, and their
  // arrival there proves which instance the client reached.
  ASSERT_TRUE(client2->Write("two"));
  ASSERT_TRUE(second->WaitForClient(1s));
  EXPECT_EQ(ReadAll(*second), "two");
  EXPECT_EQ(second->Peer().processId, ::getpid());
  // A closed instance frees its slot.
  first.reset();
  EXPECT_NE(NamedPipe::Create(name, PipeType::Message, 2, kAnyone), nullptr);
}

// As WaitNamedPipe: no instance fails at once, a listening one at once succeeds, and busy ones are
// waited for on the clock until one listens or the time is up.
TEST(NamedPipe, WaitForInstanceTellsBusyFromMissing) {
  const std::u16string name = u"\\\\.\\pipe\\waited";
  platform::ManualClock clock;
  const auto start = clock.Now();
  EXPECT_FALSE(NamedPipe::WaitForInstance(name, 1000ms, clock));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The clock has not moved, so a missing pipe is reported without any waiting.
  EXPECT_EQ(clock.Now(), start);

  // The one instance already has its client, so the name exists but nobody listens.
  Pair busy = Connect(name, PipeType::Byte);
  ASSERT_TRUE(busy.client);
  EXPECT_FALSE(NamedPipe::WaitForInstance(name, 1000ms, clock));
  EXPECT_EQ(GetLastError(), ERROR_SEM_TIMEOUT);
  EXPECT_GE(clock.Now() - start, 1000ms);
  // The wait must use the full 1000 ms and may overshoot by less than 100 ms.
  EXPECT_LT(clock.Now() - start, 1100ms);

  auto listening = NamedPipe::Create(name, PipeType::Byte, 10, kAnyone);
  ASSERT_TRUE(listening);
  const auto before = clock.Now();
  EXPECT_TRUE(NamedPipe::WaitForInstance(name, 1000ms, clock));
  EXPECT_EQ(clock.Now(), before);
  busy.server.reset();
  listening.reset();
  // With both servers closed the name is missing again, not busy, so the error changes back.
  EXPECT_FALSE(NamedPipe::WaitForInstance(name, 1000ms, clock));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(NamedPipe, SlotLeftByAProcessThatDiedIsTakenOver) {
  const std::u16string name = u"\\\\.\\pipe\\orphan";
  const pid_t child = ::fork();
  if (child == 0) {
    auto pipe = NamedPipe::Create(name, PipeType::Byte, 1, kAnyone);
    ::_exit(pipe ? 0 : 1);  // no destructor: the socket file stays behind
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The socket file is still there, but without a living listener the name counts as missing.
  EXPECT_EQ(NamedPipe::Open(name, PipeType::Byte, kAnyone), nullptr);
  // The limit is 1, so this succeeds only if the dead process's slot is not counted.
  auto server = NamedPipe::Create(name, PipeType::Byte, 1, kAnyone);
  ASSERT_TRUE(server);
  EXPECT_TRUE(NamedPipe::Open(name, PipeType::Byte, kAnyone));
}

TEST(NamedPipe, PeerChecksRefuseOnBothSides) {
  const std::u16string name = u"\\\\.\\pipe\\checked";
  platform::ManualClock clock;
  auto server = NamedPipe::Create(name, PipeType::Message, 1, kNoOne);
  ASSERT_TRUE(server);
  // Open succeeds although the server will refuse: the server runs its check later, inside
  // WaitForClient.
  auto refused = NamedPipe::Open(name, PipeType::Message, kAnyone);
  ASSERT_TRUE(refused);
  // The server dropped that client and waited on for another until its time ran out.
  EXPECT_FALSE(server->WaitForClient(3s, clock));
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_GE(clock.Now().time_since_epoch(), 3s);
  EXPECT_TRUE(refused->Broken());

  auto listening = NamedPipe::Create(u"\\\\.\\pipe\\checked2", PipeType::Message, 1, kAnyone);
  // On the client side the check runs within Open itself, so the refusal shows as a null result.
  EXPECT_EQ(NamedPipe::Open(u"\\\\.\\pipe\\checked2", PipeType::Message, kNoOne), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(NamedPipe, WaitsEndWhenTheWatchedConnectionBreaks) {
  Pair dialog = Connect(u"\\\\.\\pipe\\dialog", PipeType::Message);
  ASSERT_TRUE(dialog.client);
  auto service = NamedPipe::Create(u"\\\\.\\pipe\\service", PipeType::Byte, 1, kAnyone);
  ASSERT_TRUE(service);
  // The error is fetched inside the task because the last error belongs to the thread that made
  // the call.
  auto waiting = std::async(std::launch::async,
                            [&] { return service->WaitForClient(dialog.server.get()) ? DWORD(0) : GetLastError(); });
  // Still waiting after 50 ms: an intact watched connection must not end the wait.
  EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);
  dialog.client.reset();
  EXPECT_EQ(waiting.get(), ERROR_BROKEN_PIPE);

  // A read waiting for a block ends the same way; what arrived before is still read.
  Pair dialog2 = Connect(u"\\\\.\\pipe\\dialog2", PipeType::Message);
  Pair block = Connect(u"\\\\.\\pipe\\block", PipeType::Byte);
  ASSERT_TRUE(dialog2.client && block.client);
  ASSERT_TRUE(block.client->Write("abc"));
  char buffer[16];
  // The watched connection is given here too, but bytes that are already there win.
  EXPECT_EQ(block.server->Read(buffer, sizeof buffer, dialog2.server.get()), 3);
  auto reading =
      std::async(std::launch::async, [&] { return block.server->Read(buffer, sizeof buffer, dialog2.server.get()); });
  EXPECT_EQ(reading.wait_for(50ms), std::future_status::timeout);
  dialog2.client.reset();
  // The result is -1, not 0, so a broken watched connection cannot be mistaken for the end of the
  // stream.
  EXPECT_EQ(reading.get(), -1);
}

}  // namespace
