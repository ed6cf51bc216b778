#pragma once

// What the device makes of a host-rendered job it received: the parsed PJL, the decoded pages
// and the check of the job's DIGEST against the stored password of the job's user.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "devicesim/device_state.h"
#include "devicesim/host_job.h"
#include "devicesim/page_image.h"

namespace devicesim {

enum class DigestCheck {
  Absent,  // the job carries no DIGEST line
  Match,   // equal to the digest of the user's stored password
  Mismatch,
  UnknownUser,    // no USERNAME, or a user the device does not know
  CannotCompute,  // the codec library is missing or refused the password
};

std::string_view DigestCheckName(DigestCheck check);

struct ReceivedHostJob {
  HostJob job;
  std::vector<PageImage> pages;  // every page of every block, in order
  DigestCheck digest = DigestCheck::Absent;
};

struct HostJobOptions {
  HostJobLimits job;
  PageLimits page;
};

// Parses and decodes a job; printer pages take their size from PAPERWIDTH and PAPERLENGTH.
// Throws HostJobError or PageDecodeError for a malformed one.
ReceivedHostJob DecodeHostJob(std::string_view bytes, const DeviceState& state, const HostJobOptions& options = {});

// The job digest the device expects: the codec library's string-keyed scramble of `password`
// with the data length in decimal as key text. Empty when the codec cannot form it.
std::string ExpectedJobDigest(std::string_view password, std::size_t dataLength);

// Writes every page as "<job file stem>-page-<n>.png" beside `jobFile` and returns the paths.
std::vector<std::filesystem::path> WritePagePictures(const ReceivedHostJob& job, const std::filesystem::path& jobFile);

}  // namespace devicesim
