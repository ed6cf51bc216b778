#pragma once

// Running whole jobs through the library and reading them back as the device does.
#include <string>
#include <vector>

#include "devicesim/received_host_job.h"
#include "page_fixture.h"

namespace pjltest {

// InitializeImage, XChgImage for each page (each must succeed), TerminateImage.
std::string RunJob(const std::u16string& documentName, const std::vector<TestPage>& pages,
                   std::u16string* digest = nullptr);

// The device's reading of a job (with `state`'s users for the digest).
devicesim::ReceivedHostJob Decode(const std::string& job, const devicesim::DeviceState& state = {});

// The OUTPUTPC and SENDERIP lines this computer gets, as the golden streams expect them: its
// host name and its first non-loopback interface address, read here on their own.
std::string HostLines();

}  // namespace pjltest
