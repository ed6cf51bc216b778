#pragma once

// Fax jobs in browser mode (FAXBROWSER=ON): the device holds each by its service number until the
// sender opens the fax login page,
//   GET /FAXLOGIN.HTM?SERVICENO=<8 digits>&SENDERIP=<address>[&DIGEST=<job digest>]
// which answers a small HTML page: 200 naming the held job, 400 for a malformed query, 404 when
// no job of that number is held, 403 when the sender differs or, for a job of a user, the DIGEST
// is missing, is not the job's own or the job's digest does not match the user's password.
#include <optional>

#include "devicesim/device_state.h"
#include "devicesim/raw_port.h"
#include "devicesim/routes.h"

namespace devicesim {

// The job to hold when `job` is a fax job in browser mode; none for any other job.
std::optional<HeldFaxJob> HeldFaxJobOf(const ReceivedJob& job, const DeviceState& state);
// Holds it in the device's state (at most kHeldFaxJobLimit).
void HoldFaxJob(Device& device, const ReceivedJob& job);

void RegisterFaxLogin(RouteTable& routes);

}  // namespace devicesim
