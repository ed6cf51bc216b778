#pragma once

// The device monitor's application object: start-up, the command line (WatchpostCommandLine),
// the three run modes and the process exit code (WatchpostExitCode).
//
//   Watchpost                      normal mode: the hidden main frame with its tray icon
//   Watchpost -i --host H --uid U --uname N [--mname M] [--http P] [--https P]
//                                  install mode: adds one monitored entry, shows its settings
//                                  sheet and ends; the device password comes as one line on
//                                  standard input (--upass is still read; standard input wins)
//   Watchpost -u                   uninstall mode: closes the running instance and ends
//
// Unknown options and free words are ignored. Tests drive the object in their own process with
// their argument vector, standard input and clock.
#include <boost/program_options.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MonitoredEntry/Password.h"
#include "MonitoredEntry/Serializer.h"
#include "UI/MainFrame.h"
#include "platform/clock.h"
#include "platform/single_instance.h"

namespace Watchpost {

enum WatchpostExitCode : int {
  kExitSuccess = 0,
  kExitStartupFailure = 10,
  kExitAlreadyRunning = 11,
  kExitInvalidParameters = 13,
  kExitEntryLimit = 20,
  kExitNotClosedOrDuplicate = 21,
  kExitInvalidEntry = 22,
  kExitSaveFailure = 30,
  kExitQuitCode = 100,
};

class Application;

class RunMode {
 public:
  RunMode() = default;
  virtual ~RunMode() = default;
  RunMode(const RunMode&) = delete;
  RunMode& operator=(const RunMode&) = delete;

  // True: the program runs its event loop; false: it ends at once.
  virtual bool Run(Application& app) = 0;
  // Called exactly once at exit, also after a failed Run.
  virtual void Exit(Application& app) = 0;
};

class NormalMode : public RunMode {
 public:
  bool Run(Application& app) override;
  void Exit(Application& app) override;
};

class UninstallMode : public RunMode {
 public:
  bool Run(Application& app) override;
  void Exit(Application& app) override;
};

class InstallMode : public RunMode {
 public:
  struct Parameters {
    std::optional<std::u16string> mname;
    std::optional<std::u16string> host;
    std::optional<int> http;
    std::optional<int> https;
    std::optional<std::u16string> uname;
    std::optional<std::u16string> uid;
    std::optional<MonitoredEntry::Password> upass;

    bool IsValid() const;
  };

  explicit InstallMode(Parameters parameters);
  bool Run(Application& app) override;
  void Exit(Application& app) override;

  struct Pimpl;

 private:
  std::shared_ptr<Pimpl> pimpl_;
};

// Fills `map` from the argument vector (the words after the program's name) with unknown
// options allowed; the option library's error for a malformed line.
void ParseCommandLine(const std::vector<std::string>& arguments,
                      const boost::program_options::options_description& description,
                      boost::program_options::variables_map& map);
std::unique_ptr<RunMode> ChooseRunMode(const std::vector<std::string>& arguments);
std::unique_ptr<InstallMode> MakeInstallMode(const boost::program_options::variables_map& map);

class Application {
 public:
  // `arguments`: the words after the program's name, in the ANSI code page; `standardInput`: where
  // install mode reads the password.
  explicit Application(std::vector<std::string> arguments, platform::Clock& clock = platform::SystemClock(),
                       int standardInput = 0);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Start-up and the mode's run; true when the event loop is to run.
  bool InitInstance();
  // The mode's exit, then the exit code: the stored code, else 100 when the loop's quit code is
  // not 0, else 0.
  int ExitInstance(int quitCode);
  // InitInstance, the event loop when asked for, ExitInstance.
  int Main();

  int GetExitCode() const { return exitCode_; }
  void SetExitCode(int code) { exitCode_ = code; }
  platform::NamedLock& GetLock();
  platform::Clock& GetClock() { return clock_; }
  int GetStandardInput() const { return standardInput_; }
  // The main frame in normal mode, else nullptr.
  UI::MainFrame* GetMainFrame() const;
  void SetMainFrame(std::unique_ptr<UI::MainFrame> frame);
  // Options of the core the normal mode's main frame runs (tests shorten its waits).
  UI::MainFrame::Host MakeFrameHost();
  Monitor::CoreOptions coreOptions;
  Monitor::EventSignalReceiver* receiver = nullptr;
  std::function<std::unique_ptr<platform::gui::TrayBackend>()> trayBackend;  // tests: a recording one

  struct Pimpl;

 private:
  std::vector<std::string> arguments_;
  platform::Clock& clock_;
  int standardInput_;
  int exitCode_ = 0;
  std::shared_ptr<Pimpl> pimpl_;
};

}  // namespace Watchpost
