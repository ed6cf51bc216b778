#pragma once

// Control over the connection of a request being handled, for the faults that must send nothing
// at all: the HTTP library hands handlers no socket, so it is found by the connection's addresses.
#include <httplib.h>

namespace devicesim {

// The socket carrying `request`, or -1 when it cannot be found.
int ConnectionSocket(const httplib::Request& request);

// Whether the client has closed its side (or the connection failed).
bool PeerHasClosed(int socket);

// Ends the connection in both directions: nothing the library writes afterwards arrives.
void DropConnection(int socket);

}  // namespace devicesim
