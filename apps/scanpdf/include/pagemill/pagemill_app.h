#pragma once

// Pagemill's application: everything between process start and the main dialog, and the exit
// step. Start-up loads the texts, binds the run-time libraries (before the single-instance check,
// so a missing library is reported even by a second instance), takes the single-instance lock
// "Pagemill.exe", points the profile at "<program folder>/setting/<program name>.ini", reads the
// settings, has a device chosen and runs the main dialog. Every early end goes to the exit step,
// which runs once and writes nothing; only the main dialog's Exit writes the settings.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/single_instance.h"
#include "platform/types.h"

namespace pagemill {

class CMainDlg;

inline constexpr char kInstanceMutexName[] = "Pagemill.exe";

// The wait cursor of the scan box client (SetScanBoxBusyCursor), set and restored on the GUI
// thread whichever thread runs the command; start-up installs it.
void ShowWaitCursor(bool busy);

class CPagemillApp {
 public:
  // `programPath`: the program file whose name and folder the profile and the language
  // resources follow; the running program when empty.
  explicit CPagemillApp(std::filesystem::path programPath = {});
  ~CPagemillApp();
  CPagemillApp(const CPagemillApp&) = delete;
  CPagemillApp& operator=(const CPagemillApp&) = delete;

  // Runs the program in modal dialogs; always false (there is no message loop of its own).
  bool InitInstance();
  // Releases what start-up took, each once however start-up ended; 0.
  int ExitInstance();

  // Binds the six libraries in their order; a failure shows `caption` and `format` (its "%s"
  // replaced by the library's file name) and gives its HRESULT.
  HRESULT LoadLibraries(const std::u16string& caption, const std::u16string& format);
  // The profile path from the program file; a failure is shown like a library's.
  HRESULT InitProfile(const std::u16string& caption, const std::u16string& format);

  const std::filesystem::path& ProfilePath() const { return profile_; }
  CMainDlg* MainWindow() const { return mainWindow_; }

 private:
  std::filesystem::path programPath_;
  std::unique_ptr<platform::NamedLock> mutex_;
  std::filesystem::path profile_;
  CMainDlg* mainWindow_ = nullptr;
  bool exited_ = false;
};

}  // namespace pagemill
