#pragma once

// Host-rendered and PCL jobs arriving on the RAW port: each is decoded and kept in a folder as
// "job-<n>.prn" (the bytes), "job-<n>-page-<p>.png" (the pages of a host-rendered job) and
// "job-<n>.txt" (what the device made of it, a PCL job's listing among it, or why it refused the
// job).
#include <filesystem>
#include <string>

#include "devicesim/raw_port.h"
#include "devicesim/received_host_job.h"
#include "devicesim/simulator.h"

namespace devicesim {

// Whether a job is one the receiver keeps: it enters a GDI language, PCL or PCLXL (or another
// language named PCL..., which the reader then refuses), or it is bare TIFF output.
bool IsKeptJob(const ReceivedJob& job);

// The report of one decoded job, as "job-<n>.txt" holds it.
std::string DescribeHostJob(const ReceivedHostJob& job, const std::vector<std::filesystem::path>& pictures);

// Decodes, keeps and describes one received job in `folder`; returns the report's path.
std::filesystem::path KeepHostJob(const ReceivedJob& job, const DeviceState& state,
                                  const std::filesystem::path& folder);

// Adds a RAW port handler that keeps every host-rendered or PCL job in `folder` (created when
// missing).
void AttachHostJobReceiver(Simulator& simulator, const std::filesystem::path& folder);

}  // namespace devicesim
