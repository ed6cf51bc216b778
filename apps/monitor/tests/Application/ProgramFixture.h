#pragma once

// The program's tests: the simulated device (127.0.0.1, user alice), config.dat with the test's
// signal receiver as PORT, the message boxes and the browser's opens recorded, and the program run
// in this process (argument vector, standard input and answers from the test) or as a real process.
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Application/Application.h"
#include "CoreDialogsFixture.h"

namespace Watchpost::testing {

class ProgramFixture : public UI::testing::CoreDialogsFixture {
 protected:
  void SetUp() override;

  // config.dat with the defaults, PORT the test receiver's, and `values` over them.
  void WriteConfig(const std::map<std::string, std::string>& values = {});
  std::string DataFile() const;
  std::optional<std::string> ReadDataFile() const;
  // data.dat holding these entries.
  void StoreEntries(const std::vector<MonitoredEntry::EntryProperty>& properties);
  // The entries data.dat holds.
  std::vector<MonitoredEntry::Entry> StoredEntries() const;

  // Runs the program in this process with `input` on its standard input; the entry settings
  // sheet is answered with OK.
  int RunInProcess(const std::vector<std::string>& arguments, const std::string& input = {},
                   platform::Clock& clock = platform::SystemClock());
  // Makes `app` and runs its start-up with `input` on standard input.
  bool Start(std::unique_ptr<Application>& app, const std::vector<std::string>& arguments,
             const std::string& input = {}, platform::Clock& clock = platform::SystemClock());
  // Starts the real program; its process id.
  pid_t Spawn(const std::vector<std::string>& arguments);
  // The real program's exit status, waiting at most 60 s; -1 when it did not end.
  int Wait(pid_t pid);
  // The install arguments for the simulated device and alice.
  std::vector<std::string> InstallArguments() const;
  std::vector<std::u16string> BoxTexts() const { return boxes_.Texts(); }

  // The notification area the in-process program's tray icon shows on; null before its main frame.
  platform::gui::RecordingTrayBackend* tray_ = nullptr;
};

std::u16string Text(UINT id);

}  // namespace Watchpost::testing
