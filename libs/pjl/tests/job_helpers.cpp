/*
 * Runs one whole job through the library into a SpoolCapture, has the device simulator decode job
 * bytes, and builds the host lines that the expected streams contain.
 */
#include "job_helpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform_testing/interface_address.h"

namespace pjltest {

std::string RunJob(const std::u16string& documentName, const std::vector<TestPage>& pages, std::u16string* digest) {
  SpoolCapture capture;
  EXPECT_TRUE(InitializeImage(documentName.c_str(), &SpoolCapture::Write, capture.Device()));
  for (const TestPage& page : pages) {
    std::vector<BYTE> buffer = page.Buffer();
    EXPECT_TRUE(XChgImage(buffer.data(), static_cast<DWORD>(buffer.size())));
  }
  WCHAR digestBuffer[65] = {};
  // A failed expectation does not return here, so the caller still gets the bytes captured so far.
  EXPECT_TRUE(TerminateImage(digestBuffer));
  if (digest != nullptr) *digest = digestBuffer;
  return capture.bytes;
}

devicesim::ReceivedHostJob Decode(const std::string& job, const devicesim::DeviceState& state) {
  return devicesim::DecodeHostJob(job, state);
}

std::string HostLines() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  std::string host(name);
  // Cuts at the first dot, then to 15 characters: "print-server-0042.lan" becomes
  // "print-server-00". Without a dot, find gives npos and the name stays whole.
  host = host.substr(0, host.find('.')).substr(0, 15);
  std::string lines = host.empty() ? "" : "@PJL SET OUTPUTPC = " + host + "\r\n";
  const std::string address = platform_testing::FirstNonLoopbackIPv4ByIoctl();
  if (!address.empty()) lines += "@PJL SET SENDERIP = " + address + "\r\n";
  return lines;
}

}  // namespace pjltest
