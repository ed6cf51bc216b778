#pragma once

// This computer's name (at most 15 characters, as the job's OUTPUTPC) and its IPv4 address as
// the device sees it (the job's SENDERIP): its first non-loopback interface address, loopback
// only when it has no other; empty when the system does not report one.
#include <string>

namespace pjlkit {

std::string ComputerName();
std::string LocalIPv4();

}  // namespace pjlkit
