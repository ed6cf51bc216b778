/*
 * Builds AF_UNIX addresses and reads a peer's credentials from the kernel. A shortened address
 * resolves through the folder descriptor, so it must stay open until bind or connect has returned.
 */
#include "local_socket.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

#include "platform/error.h"

namespace platform {

bool LocalSocketAddress(const std::filesystem::path& path, sockaddr_un& address, UniqueFd& folder) {
  std::string reachable = path.native();
  // The comparison leaves room for the NUL: with Linux's 108-byte sun_path, 107 bytes fit directly
  // and 108 take the folder route.
  if (reachable.size() >= sizeof address.sun_path) {
    folder.Reset(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    reachable = "/proc/self/fd/" + std::to_string(folder.get()) + "/" + path.filename().string();
  }
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  // The short form can still overflow when the file name alone is too long.
  if (reachable.size() >= sizeof address.sun_path) {
    SetLastError(ERROR_BAD_PATHNAME);
    return false;
  }
  std::memcpy(address.sun_path, reachable.c_str(), reachable.size() + 1);
  return true;
}

bool LocalSocketPeer(int fd, int& processId, unsigned& userId) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) return false;
  processId = peer.pid;
  userId = peer.uid;
  return true;
}

}  // namespace platform
