/*
 * Carries out one request and its answer at a time over a Unix stream socket. After a successful
 * Connect, Call sends a whole frame, reads the fixed-size header and then the payload whose length
 * the header gives, all under a single deadline. A failed transfer or an oversized answer leaves
 * the stream at an unknown position between frames, so Broken closes the socket and later calls
 * fail at once until Connect succeeds again.
 */
#include "sti_channel_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/error.h"
#include "platform/poll_until.h"
#include "platform/sti_channel.h"

namespace platform {
namespace {

void PutWord(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The top byte is made unsigned before its shift because it can reach the sign bit: 21 00 07 80
// gives 0x80070021, the value of STIERR_DEVICE_LOCKED.
std::uint32_t GetWord(const unsigned char* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

bool SendAll(int socket, const std::string& bytes, std::chrono::steady_clock::time_point deadline) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (PollUntil(socket, POLLOUT, deadline) <= 0) return false;
    // The socket may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
    // into an error return; otherwise SIGPIPE could end the process.
    const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReceiveAll(int socket, void* buffer, std::size_t size, std::chrono::steady_clock::time_point deadline) {
  auto* out = static_cast<char*>(buffer);
  std::size_t got = 0;
  // A size of 0 succeeds without waiting, which is the case of an answer with no payload.
  while (got < size) {
    if (PollUntil(socket, POLLIN, deadline) <= 0) return false;
    const ssize_t n = ::recv(socket, out + got, size - got, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Zero means that the peer closed the connection before all the bytes came.
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

StiChannelClient::~StiChannelClient() {
  if (socket_ >= 0) ::close(socket_);
}

HRESULT StiChannelClient::Connect(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The strict limit leaves room for the terminator copied below.
  if (path.empty() || path.size() >= sizeof address.sun_path) return STIERR_INVALID_DEVICE_NAME;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return HRESULT_FROM_WIN32(ErrorFromErrno(errno));
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Saved first, since close may change errno.
    const int error = errno;
    ::close(socket);
    return error == ENOENT || error == ECONNREFUSED ? STIERR_DEVICE_NOTREADY
                                                    : HRESULT_FROM_WIN32(ErrorFromErrno(error));
  }
  socket_ = socket;
  return S_OK;
}

HRESULT StiChannelClient::Broken() {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  return STIERR_DEVICE_NOTREADY;
}

HRESULT StiChannelClient::Call(std::uint32_t operation, std::string_view payload, std::chrono::milliseconds timeout,
                               std::uint32_t maxAnswer, std::string& answer) {
  answer.clear();
  if (socket_ < 0) return STIERR_DEVICE_NOTREADY;
  // Refused before anything is sent, so the connection stays usable.
  if (payload.size() > kStiMaxPayload) return E_INVALIDARG;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string frame;
  frame.reserve(kStiFrameHeaderBytes + payload.size());
  PutWord(frame, operation);
  PutWord(frame, static_cast<std::uint32_t>(payload.size()));
  frame.append(payload);
  if (!SendAll(socket_, frame, deadline)) return Broken();
  unsigned char header[kStiFrameHeaderBytes];
  if (!ReceiveAll(socket_, header, sizeof header, deadline)) return Broken();
  const auto result = static_cast<HRESULT>(GetWord(header));
  const std::uint32_t length = GetWord(header + 4);
  // Checked before the resize, so a wild length never leads to an allocation.
  if (length > kStiMaxPayload || length > maxAnswer) return Broken();
  answer.resize(length);
  if (!ReceiveAll(socket_, answer.data(), length, deadline)) return Broken();
  return result;
}

}  // namespace platform
