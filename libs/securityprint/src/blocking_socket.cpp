/*
 * Sends a job file to a device over one TCP connection and turns the connection's failures into
 * exceptions. SendFile opens and locks the file, connects once a first block has been read, and
 * passes block after block to Write. Connect and Write end in Throw when the connection reports a
 * failure, and Throw picks the exception's code from the step that failed. SendFile catches these
 * exceptions and returns false, while a direct caller of Connect or Write gets them.
 */
#include "blocking_socket.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace toolface {
namespace {

const char* OperationName(int code) {
  switch (code) {
    case CBlockingSocketException::Create:
      return "Create";
    case CBlockingSocketException::Bind:
      return "Bind";
    case CBlockingSocketException::Listen:
      return "Listen";
    case CBlockingSocketException::Accept:
      return "Accept";
    case CBlockingSocketException::Connect:
      return "Connect";
    case CBlockingSocketException::Receive:
      return "Receive";
    case CBlockingSocketException::ReceiveTimeout:
      return "Receive timeout";
    case CBlockingSocketException::Send:
      return "Send";
    case CBlockingSocketException::SendTimeout:
      return "Send timeout";
    case CBlockingSocketException::ReceiveDatagram:
      return "ReceiveDatagram";
    case CBlockingSocketException::ReceiveDatagramTimeout:
      return "ReceiveDatagram timeout";
    case CBlockingSocketException::SendDatagram:
      return "SendDatagram";
    case CBlockingSocketException::SendDatagramTimeout:
      return "SendDatagram timeout";
    case CBlockingSocketException::GetPeerName:
      return "GetPerrName";
    case CBlockingSocketException::GetSockName:
      return "GetSockName";
    case CBlockingSocketException::GetHostByName:
      return "GetHosyByName";
    case CBlockingSocketException::GetHostByAddr:
      return "GetHostByAddr";
    case CBlockingSocketException::ReadHeaderLine:
      return "ReadHeaderLine";
    case CBlockingSocketException::Close:
      return "Close";
  }
  // Reached for a code outside the enum, since the exception takes a plain int.
  return "Unkown";
}

constexpr std::size_t kBlock = 4096;

}  // namespace

// Builds the text here so that what() can return it without allocating: 1280 with 111 gives
// "Connect error #111", 3840 with 0 gives "Close error".
CBlockingSocketException::CBlockingSocketException(int code, int error)
    : code_(code),
      error_(error),
      message_(std::string(OperationName(code)) + " error" + (error ? " #" + std::to_string(error) : "")) {}

void CBlockingSocket::Throw() {
  using Step = platform::RawPortConnection::Step;
  // Describes the last failure, so Throw must run before the connection is used again.
  const auto& failure = connection_.LastFailure();
  switch (failure.step) {
    case Step::Resolve:
      throw CBlockingSocketException(CBlockingSocketException::GetHostByName, failure.systemError);
    case Step::Create:
      throw CBlockingSocketException(CBlockingSocketException::Create, failure.systemError);
    case Step::Connect:
      throw CBlockingSocketException(CBlockingSocketException::Connect, failure.systemError);
    case Step::SendTimeout:
      throw CBlockingSocketException(CBlockingSocketException::SendTimeout, 0);
    case Step::Send:
    case Step::None:
      break;
  }
  // A step without a case of its own also ends here, so the function never returns.
  throw CBlockingSocketException(CBlockingSocketException::Send, failure.systemError);
}

void CBlockingSocket::Connect(const std::string& host, std::uint16_t port) {
  // The connection waits as long as a send may.
  if (!connection_.Connect(host, port, std::chrono::seconds(sendTimeout_))) Throw();
}

void CBlockingSocket::Write(std::string_view bytes) {
  if (!connection_.Send(bytes, std::chrono::seconds(sendTimeout_))) Throw();
}

void CBlockingSocket::Close() { connection_.Close(); }

bool CRAWClient::SendFile(const std::filesystem::path& file, const std::string& host, std::uint16_t port) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool sent = false;
  // Does not wait: a file locked elsewhere ends the transfer with false.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    try {
      char block[kBlock];
      // Reading before connecting keeps an empty or unreadable file from opening a connection.
      ssize_t n = ::read(fd, block, sizeof block);
      if (n == 0) {
        sent = true;  // an empty job is not sent
      } else if (n > 0) {
        Connect(host, port);
        for (; n > 0; n = ::read(fd, block, sizeof block)) Write(std::string_view(block, static_cast<std::size_t>(n)));
        // The loop ends on 0 at the end of the file or on -1 for a read error; only the first
        // counts as sent.
        sent = n == 0;
      }
    } catch (const CBlockingSocketException&) {
      sent = false;
    }
  }
  Close();
  ::close(fd);
  return sent;
}

}  // namespace toolface
