#pragma once

// This computer's name (at most 15 characters, as the job's OUTPUTPC) and its first IPv4
// address from its host name (the job's SENDERIP); empty when the system does not report one.
#include <string>

namespace pjlkit {

std::string ComputerName();
std::string LocalIPv4();

}  // namespace pjlkit
