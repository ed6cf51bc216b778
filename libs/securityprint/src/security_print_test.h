#pragma once

// The security print test on one printer (see securityprint/toolface.h): the job file as a
// local port, the printer switched to it, the test page printed into it, the job rewritten and
// sent, and the printer's own port restored whatever happened.
#include <filesystem>
#include <string>

#include "platform/clock.h"
#include "toolface_settings.h"

namespace toolface {

class SecurityPrintTest {
 public:
  SecurityPrintTest(const ToolfaceSettings& settings, platform::Clock& clock) : settings_(settings), clock_(clock) {}

  // True when the job was rewritten and sent.
  bool Run(const std::string& host, const std::u16string& printer, const std::string& userUtf8);

 private:
  // A job file name no file and no port has yet; empty when there is no temporary folder.
  std::filesystem::path NewJobFile();
  bool AddJobPort(const std::u16string& port);
  void DeleteJobPort(const std::u16string& port);
  // Points the printer at `port` and waits until it reads back so; `previous` receives the
  // port it had (when not null).
  bool SwitchPort(const std::u16string& printer, const std::u16string& port, std::u16string* previous);
  bool PrintTestPage(const std::u16string& printer);
  // Waits until the job file can be held exclusively, printing the test page again while it
  // does not come; the held file, or -1.
  int WaitForJobFile(const std::filesystem::path& file, const std::u16string& printer);

  ToolfaceSettings settings_;
  platform::Clock& clock_;
};

}  // namespace toolface
