#pragma once

// CTelesendApp: the fax send program's application object, run over the caller's QApplication
// (main, or a test in-process). It holds what the command line gave, the texts and language mode,
// the index table, the device user and address and the two address books, and the single-instance
// lock "Telesend": a second start waits for the first to end, at most 30000 ms, then runs anyway.
#include <QPointer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/single_instance.h"
#include "telesend/address_entry.h"
#include "telesend/command_line_info.h"
#include "telesend/device_data.h"
#include "telesend/document.h"
#include "telesend/index_tables.h"
#include "telesend/main_frame.h"
#include "telesend/texts.h"

namespace telesend {

inline constexpr char kInstanceLockName[] = "Telesend";
inline constexpr platform::Clock::Duration kWaitForOtherInstance{30000};
// How long browser mode waits for the page's address with its digest on standard input.
inline constexpr std::chrono::milliseconds kDigestWait{5000};

class CTelesendApp {
 public:
  // `programFile`: the running program (its folder holds the language file, QLOG and settings).
  explicit CTelesendApp(std::filesystem::path programFile, platform::Clock& clock = platform::SystemClock());
  ~CTelesendApp();
  CTelesendApp(const CTelesendApp&) = delete;
  CTelesendApp& operator=(const CTelesendApp&) = delete;

  // The running application object, or nullptr.
  static CTelesendApp* Current();

  // Start-up over the arguments after the program name. True: the frame is shown and the event
  // loop runs; false: the program ends (browser mode, or a failed start-up). `standardInput` is
  // read only in browser mode.
  bool InitInstance(const std::vector<std::u16string>& arguments, int standardInput = 0);
  // Releases the instance lock; the exit code, 0 on every path.
  int ExitInstance();

  // The queue's device user, password and address from the authentication library; false makes
  // the view cancel the fax.
  bool GetUserInfoAndPriIPAddress();
  const DeviceUserInfo& UserInfo() const { return userInfo_; }
  // The device as the exchanges reach it: its address ("127.0.0.1" without one), the /pn= port.
  DeviceTarget Target() const { return {userInfo_.printerAddress, httpPort_}; }
  // The worker's finished books replace both (on the GUI thread).
  void SetAddressBooks(CAIList personal, CAIList shared);

  // An error message box with the program's title, owned by the frame, from any thread: it runs on
  // the GUI thread while the caller waits (a hook installed by a test answers it instead).
  void ShowError(const std::u16string& text);

  const CTextSet& Texts() const { return texts_; }
  LanguageMode Mode() const { return mode_; }
  const std::u16string& DriverName() const { return driverName_; }
  const std::u16string& ServerName() const { return serverName_; }
  std::uint16_t HttpPort() const { return httpPort_; }
  std::uint16_t GetPipeNameLocalID() const { return m_nPipeNameLocalID; }
  // The process that started the program: the fax driver's worker for the job, whose service pipe
  // the program answers on. The parent process unless a host running the program in its own
  // process names itself.
  int StartedBy() const { return startedBy_; }
  // The clock the program's waits run on.
  platform::Clock& GetClock() const { return clock_; }
  void SetStartedBy(int processId) { startedBy_ = processId; }
  const IndexTable& Index() const { return indexTable_; }
  const CAIList& AddressBook(int book) const { return books_[book == 0 ? 0 : 1]; }
  CMainFrame* MainFrame() const { return frame_; }
  CTelesendDoc* Document() const { return document_.get(); }
  const std::filesystem::path& ProgramFile() const { return programFile_; }
  // The title every message box of the program carries: the driver name, else text 2001.
  const std::u16string& Title() const { return title_; }

 private:
  bool LockMultipleStart();

  std::filesystem::path programFile_;
  platform::Clock& clock_;
  CTextSet texts_;
  LanguageMode mode_ = LanguageMode::English;
  std::u16string driverName_;
  std::u16string serverName_;
  DeviceUserInfo userInfo_;
  std::uint16_t httpPort_ = 0;
  std::uint16_t m_nPipeNameLocalID = 0;
  int startedBy_ = 0;
  CAIList books_[2];
  IndexTable indexTable_;
  std::unique_ptr<platform::NamedLock> instanceLock_;
  std::unique_ptr<CTelesendDoc> document_;
  QPointer<CMainFrame> frame_;
  std::u16string title_;
};

}  // namespace telesend
