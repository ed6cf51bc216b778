#pragma once

// Addresses and peers of the local sockets in the run folder. Private to the platform layer.
#include <sys/un.h>

#include <filesystem>

#include "unique_fd.h"

namespace platform {

// The socket address of `path`; false (ERROR_BAD_PATHNAME or ERROR_PATH_NOT_FOUND set) when it
// cannot be formed. A path too long for a socket address is reached through an open descriptor
// of its folder ("/proc/self/fd/N/name"), which `folder` holds while the address is in use.
bool LocalSocketAddress(const std::filesystem::path& path, sockaddr_un& address, UniqueFd& folder);

// The process and user at the other end of a connected local socket.
bool LocalSocketPeer(int fd, int& processId, unsigned& userId);

}  // namespace platform
