/*
 * Starts the monitor, runs one of three modes and turns the outcome into the process exit code.
 * Main calls InitInstance, which makes the application lock, parses the command line and runs the
 * chosen mode; the event loop follows only if that succeeded and a main frame exists. ExitInstance
 * comes last in either case, destroys the frame and lets the mode save or release what it holds.
 * The modes share the lock and the stored exit code through the Application object, and they
 * report failures as exit codes and message boxes, not as exceptions.
 */
#include "Application/Application.h"

#include <QApplication>
#include <locale>

#include "HTTP/Errors.h"
#include "IS/InformationServer.h"
#include "MonitoredEntry/EntryManager.h"
#include "UI/Config.h"
#include "UI/EntryConfigSheet.h"
#include "UI/Message.h"
#include "UI/RunningInstance.h"
#include "UI/Shell.h"
#include "Utility/SearchAgent.h"
#include "lrc/lrc_reader.h"
#include "platform/secret_input.h"
#include "platform/text.h"

namespace po = boost::program_options;

namespace Watchpost {
namespace {

// InitInstance pauses after each failed attempt but the last: 119 pauses of 500 ms, so it gives up
// after about 59.5 seconds plus the time of the attempts.
constexpr int kLockAttempts = 120;
constexpr std::chrono::milliseconds kLockPause{500};
// The password line install mode reads from standard input.
constexpr std::size_t kMaxPasswordLine = 1024;
constexpr std::chrono::seconds kPasswordWait{10};

// A run mode's outcome that is only an exit code.
struct ExitWith {
  int code;
};

// The value types matter: "--http abc" is no int, so storing it throws and InitInstance ends with
// the start-up failure code.
po::options_description Options() {
  po::options_description description;
  description.add_options()                                //
      ("install,i", "")("uninstall,u", "")("convert", "")  //
      ("mname", po::value<std::string>(), "")              //
      ("host", po::value<std::string>(), "")               //
      ("http", po::value<int>(), "")                       //
      ("https", po::value<int>(), "")                      //
      ("uname", po::value<std::string>(), "")              //
      ("uid", po::value<std::string>(), "")                //
      ("upass", po::value<std::string>(), "");
  return description;
}

// An absent option gives nullopt, while an option given with an empty value gives an empty string;
// the validity check treats the two differently for some parameters.
std::optional<std::u16string> Text(const po::variables_map& map, const char* name) {
  if (!map.count(name)) return std::nullopt;
  return platform::AnsiToWide(map[name].as<std::string>());
}

// The option must be declared as int in Options(), since as<int>() throws for a value of another
// type.
std::optional<int> Number(const po::variables_map& map, const char* name) {
  if (!map.count(name)) return std::nullopt;
  return map[name].as<int>();
}

// Exit also runs after a failed Run, when the lock may not be held. Swallowing the exception keeps
// the exit code that was stored before.
void ReleaseLock(Application& app) {
  try {
    app.GetLock().Release();
  } catch (...) {
  }
}

// Needs `host` and `uid` to be set, as both are dereferenced; Run calls Parameters::IsValid first.
// Each port comes from the command line if given, else from the machine last selected in the
// search if its host is the same, else from the default entry. With "--http 8080" the port is 8080
// even if the search knew another.
MonitoredEntry::EntryProperty BuildEntryProperty(const InstallMode::Parameters& parameters) {
  MonitoredEntry::EntryProperty property = Config::Instance().GetDefaultEntryProperty();
  MonitoredEntry::MFP mfp = property.GetMFP();
  mfp.SetHost(*parameters.host);

  std::optional<MonitoredEntry::MFP> found;
  SearchAgent agent = SearchAgent::Create();
  const MonitoredEntry::MFP& last = agent.GetLastSelectedMachine();
  if (last.GetHost() == *parameters.host) found = last;

  mfp.SetHTTP(parameters.http ? MonitoredEntry::OptionalInt(*parameters.http)
              : found         ? found->GetHTTP()
                              : mfp.GetHTTP());
  mfp.SetHTTPS(parameters.https ? MonitoredEntry::OptionalInt(*parameters.https)
               : found          ? found->GetHTTPS()
                                : mfp.GetHTTPS());
  if (parameters.mname) {
    mfp.SetName(parameters.mname);
  } else if (found) {
    mfp.SetName(found->GetName());
  } else {
    mfp.SetName(std::nullopt);
    // Asks the device itself for its name, which needs the host and ports set above. A device that
    // does not answer leaves the entry without a name. Only HTTP::Error is swallowed:
    // HTTP::SystemError does not derive from it and goes up to Run as a start-up failure.
    try {
      IS::InformationServer server = IS::InformationServer::Create(mfp);
      const std::string name = IS::GetMachineSettings(server)->MachineName;
      if (!name.empty()) mfp.SetName(platform::AnsiToWide(name));
    } catch (const HTTP::Error&) {
    }
  }
  property.SetMFP(mfp);
  property.SetUser(MonitoredEntry::User(parameters.uname, *parameters.uid,
                                        parameters.upass ? *parameters.upass : MonitoredEntry::Password()));
  return property;
}

}  // namespace

// ---- command line

void ParseCommandLine(const std::vector<std::string>& arguments, const po::options_description& description,
                      po::variables_map& map) {
  po::store(po::command_line_parser(arguments).options(description).allow_unregistered().run(), map);
  po::notify(map);
}

// Install wins when both install and uninstall are given; with neither, normal mode runs.
std::unique_ptr<RunMode> ChooseRunMode(const std::vector<std::string>& arguments) {
  po::variables_map map;
  ParseCommandLine(arguments, Options(), map);
  if (map.count("install")) return MakeInstallMode(map);
  if (map.count("uninstall")) return std::make_unique<UninstallMode>();
  return std::make_unique<NormalMode>();
}

std::unique_ptr<InstallMode> MakeInstallMode(const po::variables_map& map) {
  InstallMode::Parameters parameters;
  parameters.mname = Text(map, "mname");
  parameters.host = Text(map, "host");
  parameters.http = Number(map, "http");
  parameters.https = Number(map, "https");
  parameters.uname = Text(map, "uname");
  parameters.uid = Text(map, "uid");
  if (const std::optional<std::u16string> password = Text(map, "upass")) {
    parameters.upass = MonitoredEntry::Password(*password);
  }
  return std::make_unique<InstallMode>(std::move(parameters));
}

// ---- normal mode

bool NormalMode::Run(Application& app) {
  try {
    // The main frame is hidden, so without this the closing of the last visible window would end
    // the program and its tray icon.
    QApplication::setQuitOnLastWindowClosed(false);
    // Stored before the frame is made, because the frame can set an exit code through its host
    // callback and a later store would overwrite it.
    app.SetExitCode(kExitSuccess);
    auto frame = std::make_unique<UI::MainFrame>(app.MakeFrameHost());
    // A close request answered while the frame was made (inside its load-error box) ends the program
    // at once: the event loop it asked to end has not started yet.
    const bool closed = frame->IsClosed();
    // Handed over even when already closed, so that ExitInstance destroys the frame in its usual
    // order.
    app.SetMainFrame(std::move(frame));
    return !closed;
  } catch (const ApplicationBusy&) {
    // Another instance is running: this ends with its own code and without the failure box.
    app.SetExitCode(kExitAlreadyRunning);
  } catch (...) {
    UI::Message::StartupFailure();
    app.SetExitCode(kExitStartupFailure);
  }
  return false;
}

// ExitInstance has already destroyed the main frame when it calls this.
void NormalMode::Exit(Application&) {}

// ---- uninstall mode

bool UninstallMode::Run(Application& app) {
  try {
    platform::NamedLock& lock = app.GetLock();
    if (!lock.TryAcquire()) {
      // The answer is not looked at: whether the second TryAcquire gets the lock decides if the
      // other instance has gone.
      platform::SendToInstance(kMainFrameChannelName, kCloseRequest, kCloseAnswerWait);
      if (!lock.TryAcquire()) {
        app.SetExitCode(kExitNotClosedOrDuplicate);
        return false;
      }
    }
    app.SetExitCode(kExitSuccess);
    return true;
  } catch (...) {
    app.SetExitCode(kExitStartupFailure);
    return false;
  }
}

void UninstallMode::Exit(Application& app) { ReleaseLock(app); }

// ---- install mode

struct InstallMode::Pimpl {
  // `done` becomes true as the last step of a successful Run, and Exit saves the holder only then,
  // so a failed install leaves the data file as it was.
  Parameters parameters;
  Serializer::Holder holder = Serializer::CreateEmpty();
  bool done = false;
};

// Host, user name and user id are required. The machine name, the ports and the password may be
// absent and are checked only when given.
bool InstallMode::Parameters::IsValid() const {
  if (mname && !IsValidName(*mname)) return false;
  if (!host || !IsValidHost(*host)) return false;
  if (http && !IsValidPort(*http)) return false;
  if (https && !IsValidPort(*https)) return false;
  if (!uname || uname->empty() || !uid || uid->empty()) return false;
  return !upass || upass->IsValid();
}

InstallMode::InstallMode(Parameters parameters) : pimpl_(std::make_shared<Pimpl>()) {
  pimpl_->parameters = std::move(parameters);
}

bool InstallMode::Run(Application& app) {
  Pimpl& p = *pimpl_;
  p.done = false;
  try {
    // The password comes on standard input, never on the command line that every process can read.
    // A line too long is a password too long, never no password.
    bool tooLong = false;
    if (const std::optional<std::string> line =
            platform::ReadSecretLine(kMaxPasswordLine, kPasswordWait, app.GetStandardInput(), &tooLong)) {
      p.parameters.upass = MonitoredEntry::Password(platform::AnsiToWide(*line));
    }
    if (tooLong) throw ExitWith{kExitInvalidParameters};
    // Checked before the running instance is asked to close, so a wrong command line does not end
    // a working monitor.
    if (!p.parameters.IsValid()) throw ExitWith{kExitInvalidParameters};
    // Comes before the data file is loaded, so the entries are read after the running instance has
    // been closed.
    if (!CloseRunningInstance(app.GetLock(), app.GetClock())) throw ExitWith{kExitNotClosedOrDuplicate};
    Config::Instance().Load();
    Config::Instance().Publish();
    // A data.dat that cannot be read is never replaced by a database of one entry.
    if (!Monitor::LoadDataFile(p.holder)) {
      UI::Message::LoadSettingsError();
      throw ExitWith{kExitStartupFailure};
    }
    const MonitoredEntry::EntryProperty property = BuildEntryProperty(p.parameters);
    if (!property.GetMFP().IsValid() || !property.GetUser().IsValid() || !property.GetConfig().IsValid()) {
      throw ExitWith{kExitInvalidEntry};
    }
    MonitoredEntry::EntryManager& entries = **p.holder;
    // Declared outside the transaction's block because the settings sheet needs the id after the
    // commit.
    ID id;
    try {
      MonitoredEntry::Transaction transaction(entries);
      id = transaction.Append(property);
      transaction.Commit();
    } catch (const MonitoredEntry::OverLimitEntryCount&) {
      throw ExitWith{kExitEntryLimit};
    } catch (const MonitoredEntry::DuplicateEntry&) {
      // A duplicate entry shares its exit code with an instance that would not close.
      throw ExitWith{kExitNotClosedOrDuplicate};
    } catch (const MonitoredEntry::InvalidEntry&) {
      throw ExitWith{kExitInvalidEntry};
    }
    {
      // The shell holds a plain pointer to the entries while the sheet is open. It is cleared
      // afterwards, and in the last handler if the sheet throws, so that it does not outlive the
      // holder. The ExitWith handler need not clear it, as those throws all come earlier.
      UI::Shell::SetEntryManager(&entries);
      UI::EntryConfigSheet sheet(entries, id);
      // The entry is already committed, so Run goes on to success however the sheet is closed.
      sheet.exec();
      UI::Shell::SetEntryManager(nullptr);
    }
    app.SetExitCode(kExitSuccess);
    p.done = true;
    return true;
  } catch (const ExitWith& exit) {
    app.SetExitCode(exit.code);
  } catch (...) {
    UI::Shell::SetEntryManager(nullptr);
    UI::Message::StartupFailure();
    app.SetExitCode(kExitStartupFailure);
  }
  return false;
}

// Saves before the lock is released, so another instance that waits for the lock does not start
// while the file is being written. A failed save replaces the success code stored by Run with
// kExitSaveFailure.
void InstallMode::Exit(Application& app) {
  if (pimpl_->done) {
    try {
      Serializer::Save(pimpl_->holder);
    } catch (...) {
      UI::Message::SaveSettingsError();
      app.SetExitCode(kExitSaveFailure);
    }
  }
  ReleaseLock(app);
}

// ---- the application

struct Application::Pimpl {
  std::unique_ptr<RunMode> mode;
  std::unique_ptr<platform::NamedLock> lock;
  std::unique_ptr<UI::MainFrame> frame;
};

Application::Application(std::vector<std::string> arguments, platform::Clock& clock, int standardInput)
    : arguments_(std::move(arguments)), clock_(clock), standardInput_(standardInput) {}

Application::~Application() = default;

// Each mode's Run catches its own exceptions, so the call to it stands outside the try block. A
// malformed command line throws within the block and ends as a start-up failure, with no mode set.
bool Application::InitInstance() {
  try {
    std::locale::global(std::locale::classic());
    CLrcReader::Open(static_cast<HMODULE>(nullptr));
    pimpl_ = std::make_shared<Pimpl>();
    for (int attempt = 1;; ++attempt) {
      auto lock = std::make_unique<platform::NamedLock>(kApplicationLockName);
      if (lock->IsOpen()) {
        pimpl_->lock = std::move(lock);
        break;
      }
      if (attempt == kLockAttempts) throw std::runtime_error("the application lock cannot be made");
      clock_.SleepFor(kLockPause);
    }
    pimpl_->mode = ChooseRunMode(arguments_);
  } catch (...) {
    UI::Message::StartupFailure();
    exitCode_ = kExitStartupFailure;
    return false;
  }
  return pimpl_->mode->Run(*this);
}

// The frame goes first, since it can still store an exit code, and the mode's Exit may store one
// too; that is why exitCode_ is read last. A stored 30 gives 30 whatever the quit code is; a
// stored 0 with quit code 1 gives 100. After an early failure pimpl_ or the mode may be null.
int Application::ExitInstance(int quitCode) {
  if (pimpl_) {
    pimpl_->frame.reset();
    if (pimpl_->mode) pimpl_->mode->Exit(*this);
  }
  CLrcReader::Close();
  if (exitCode_ != 0) return exitCode_;
  return quitCode != 0 ? kExitQuitCode : kExitSuccess;
}

int Application::Main() {
  int quitCode = 0;
  // Install and uninstall mode also return true on success but make no main frame, so they skip
  // the event loop.
  if (InitInstance() && GetMainFrame() != nullptr) quitCode = QApplication::exec();
  return ExitInstance(quitCode);
}

// May be called only after InitInstance has made the lock; unlike GetMainFrame, it does not check
// for null.
platform::NamedLock& Application::GetLock() { return *pimpl_->lock; }

UI::MainFrame* Application::GetMainFrame() const { return pimpl_ ? pimpl_->frame.get() : nullptr; }

void Application::SetMainFrame(std::unique_ptr<UI::MainFrame> frame) { pimpl_->frame = std::move(frame); }

// The callback captures `this`, so the frame must not outlive the application. Tests have to set
// coreOptions, receiver and trayBackend before InitInstance, which builds the frame from them.
UI::MainFrame::Host Application::MakeFrameHost() {
  return UI::MainFrame::Host{GetLock(), [this](int code) { exitCode_ = code; }, coreOptions, receiver, trayBackend};
}

}  // namespace Watchpost
