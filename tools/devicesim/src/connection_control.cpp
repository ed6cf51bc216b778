/*
 * Finds the socket behind a request, tells whether its peer has gone, and ends it. Over TLS the
 * socket comes from the SSL object; otherwise the process's open descriptors are searched for one
 * whose two endpoints match the request's.
 */
#include "connection_control.h"

#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/host_address.h"

namespace devicesim {
namespace {

bool SameEndpoint(const sockaddr_storage& address, const std::string& ip, int port) {
  return platform::AddressPort(address) == port && ip == platform::NumericHost(address);
}

bool Carries(int socket, const httplib::Request& request) {
  struct stat info {};
  if (fstat(socket, &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
  sockaddr_storage local{}, peer{};
  socklen_t localSize = sizeof local, peerSize = sizeof peer;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) return false;
  // A listening socket has no peer and fails here, so it is not taken for the connection.
  if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) return false;
  return SameEndpoint(local, request.local_addr, request.local_port) &&
         SameEndpoint(peer, request.remote_addr, request.remote_port);
}

}  // namespace

int ConnectionSocket(const httplib::Request& request) {
  if (request.ssl) return SSL_get_fd(request.ssl);
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return -1;
  int found = -1;
  while (const dirent* entry = readdir(folder)) {
    char* end = nullptr;
    const long socket = std::strtol(entry->d_name, &end, 10);
    // Passes over "." and "..", which are not numbers, and the descriptor that is reading this
    // very folder.
    if (end == entry->d_name || *end != '\0' || socket == dirfd(folder)) continue;
    if (Carries(static_cast<int>(socket), request)) {
      found = static_cast<int>(socket);
      break;
    }
  }
  closedir(folder);
  return found;
}

bool PeerHasClosed(int socket) {
  // The zero time-out makes this a look, not a wait. POLLRDHUP shows that the client has closed
  // its sending side even while unread bytes remain.
  pollfd watch{socket, POLLRDHUP, 0};
  return poll(&watch, 1, 0) != 0 && (watch.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void DropConnection(int socket) {
  // Shuts down without closing: the descriptor stays with the server, which closes it later, so
  // its number cannot be reused meanwhile.
  if (socket >= 0) shutdown(socket, SHUT_RDWR);
}

}  // namespace devicesim
