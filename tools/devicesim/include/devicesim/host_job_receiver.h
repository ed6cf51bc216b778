#pragma once

// Host-rendered jobs arriving on the RAW port: each is decoded and kept in a folder as
// "job-<n>.prn" (the bytes), "job-<n>-page-<p>.png" (the pages) and "job-<n>.txt" (what the
// device made of it, or why it refused the job).
#include <filesystem>
#include <string>

#include "devicesim/raw_port.h"
#include "devicesim/received_host_job.h"
#include "devicesim/simulator.h"

namespace devicesim {

// Whether a job's bytes are a host-rendered job (a GDI language, or bare TIFF output).
bool IsHostRenderedJob(const ReceivedJob& job);

// The report of one decoded job, as "job-<n>.txt" holds it.
std::string DescribeHostJob(const ReceivedHostJob& job, const std::vector<std::filesystem::path>& pictures);

// Decodes, keeps and describes one received job in `folder`; returns the report's path.
std::filesystem::path KeepHostJob(const ReceivedJob& job, const DeviceState& state,
                                  const std::filesystem::path& folder);

// Adds a RAW port handler that keeps every host-rendered job in `folder` (created when missing).
void AttachHostJobReceiver(Simulator& simulator, const std::filesystem::path& folder);

}  // namespace devicesim
