/*
 * Polls the spooler for the deletion of one job; a cancellation, once seen, stands until the next
 * Watch.
 */
#include "host/job_watch.h"

#include <vector>

#include "platform/spooler.h"

namespace platform::gdi {

void JobWatch::Watch(HANDLE printer, DWORD job) {
  printer_ = printer;
  job_ = job;
  cancelled_ = false;
  checked_ = false;
}

bool JobWatch::Cancelled() {
  if (job_ == 0 || cancelled_) return cancelled_;
  const auto now = clock_.Now();
  // checked_ lets the first call after Watch through, whatever the clock reads.
  if (checked_ && now - last_ < kInterval) return false;
  checked_ = true;
  last_ = now;
  DWORD needed = 0;
  if (GetJobW(printer_, job_, 1, nullptr, 0, &needed)) return false;
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return cancelled_ = true;  // the job is gone
  std::vector<BYTE> buffer(needed);
  // A job record that outgrew the buffer between the calls is no cancellation; another failure
  // counts as one.
  if (!GetJobW(printer_, job_, 1, buffer.data(), needed, &needed))
    return cancelled_ = GetLastError() != ERROR_INSUFFICIENT_BUFFER;
  const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  cancelled_ = (info->Status & JOB_STATUS_DELETING) != 0;
  return cancelled_;
}

}  // namespace platform::gdi
