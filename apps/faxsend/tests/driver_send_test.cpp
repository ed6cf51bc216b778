// The program as the fax driver starts it: a page printed to a fax queue on the simulated device,
// the printing application's worker starting this program, the destinations chosen from the
// device's books, and the device receiving the job with the program's block. Once the program
// runs in this process, where the test drives it; once for real, where it cancels by itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <csignal>
#include <unistd.h>
#include <exception>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "addr_dlg.h"
#include "address_list.h"
#include "devicesim/device_state.h"
#include "devicesim/received_host_job.h"
#include "devicesim_testing/http_client.h"
#include "etc_dlg.h"
#include "raster_testing/fax_queue.h"
#include "platform/launcher.h"
#include "platform/message_box.h"
#include "platform/registry_key.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/qt_application.h"
#include "platform_testing/spooler_ports.h"
#include "telesend/telesend_app.h"
#include "telesend/telesend_view.h"

namespace {

using raster_testing::kBoxPage;

[[maybe_unused]] ::testing::Environment* const g_application = platform_testing::AddQtApplication();

// Starts the fax send program in this process instead of a process of its own. To the worker that
// waits for the program's end, a child process stands for it, and lives until End.
class InProcessRunner : public platform::Runner {
 public:
  platform::Process Run(const platform::LaunchRequest& request) override {
    if (request.program.stem() != "QX71xFax") return platform::RealRunner().Run(request);
    platform::LaunchRequest standIn;
    standIn.program = "sleep";
    standIn.arguments = {"600"};
    platform::Process process = platform::RealRunner().Run(standIn);
    std::lock_guard lock(mutex_);
    started_ = request;
    standInId_ = process.Id();
    changed_.notify_all();
    return process;
  }

  // The start the worker asked for, once it has; serves this (the GUI) thread meanwhile.
  std::optional<platform::LaunchRequest> WaitForStart() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(60), [&] { return started_.has_value(); });
    return started_;
  }

  // The program's process ends.
  void End() {
    std::lock_guard lock(mutex_);
    if (standInId_ > 0) ::kill(standInId_, SIGTERM);
    standInId_ = 0;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<platform::LaunchRequest> started_;
  int standInId_ = 0;
};

// Starts programs for real and keeps what was asked; `beforeProgram` runs just before the fax
// send program starts.
class RealStarts : public platform::Runner {
 public:
  platform::Process Run(const platform::LaunchRequest& request) override {
    const bool program = request.program.stem() == "QX71xFax";
    if (program && beforeProgram) beforeProgramDone = beforeProgram();
    platform::Process process = platform::RealRunner().Run(request);
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    if (program) programId_ = process.Id();
    return process;
  }
  std::vector<platform::LaunchRequest> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Ends the fax send program if it still runs.
  void EndProgram() {
    std::lock_guard lock(mutex_);
    if (programId_ > 0) ::kill(programId_, SIGKILL);
    programId_ = 0;
  }

  std::function<bool()> beforeProgram;
  std::atomic<bool> beforeProgramDone{false};

 private:
  std::mutex mutex_;
  std::vector<platform::LaunchRequest> requests_;
  int programId_ = 0;
};

// The program's switches as the driver gave them.
std::vector<std::u16string> Arguments(const platform::LaunchRequest& request) {
  std::vector<std::u16string> arguments;
  for (const std::string& argument : request.arguments) arguments.push_back(platform::Utf8ToWide(argument));
  return arguments;
}

class DriverSend : public raster_testing::FaxQueueTest {
 protected:
  void Configure(devicesim::Simulator& simulator) override {
    FaxQueueTest::Configure(simulator);
    simulator.GetDevice().Update([](devicesim::DeviceState& state) {
      // id, company, company kana, name, name kana, fax, mail
      state.personalBooks["dave"] = {{"00000001", "Acme", "Acme", "Ann", "Ann", "0111", ""},
                                     {"00000002", "Beta", "Beta", "Bea", "Bea", "", "bea@x.jp"}};
      state.coverPages = {{3, "Memo"}, {7, "Urgent"}};
    });
  }
  void SetUp() override {
    FaxQueueTest::SetUp();
    PlaceFaxProgram(platform_testing::BinaryFolder() / "QX71xFax");
    previousHook_ = platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      errors_.push_back(request.text);
      return IDOK;
    });
  }
  void TearDown() override {
    ::unsetenv("TELESEND_TEST_BROWSER_LOG");
    runner_.End();
    PrintingFailed();
    scoped_.reset();
    platform::SetMessageBoxHook(previousHook_);
    FaxQueueTest::TearDown();
  }

  // Prints the box page with this program, when the driver's worker starts it, run in this
  // process: `choose` fills its window, then `button` (Send or Cancel) answers the driver. The
  // start the worker asked for; none when it asked for none.
  std::optional<platform::LaunchRequest> AnswerInProgram(const std::function<void(telesend::CTelesendView&)>& choose,
                                                         const char* button = "1014") {
    StartPrintingInProcess();
    const std::optional<platform::LaunchRequest> start = runner_.WaitForStart();
    if (!start) return start;
    telesend::CTelesendApp app(DriverFolder() / "QX71xFax");
    app.SetStartedBy(::getpid());  // the worker that started it runs in this process too
    EXPECT_TRUE(app.InitInstance(Arguments(*start)));
    QPointer<telesend::CMainFrame> frame = app.MainFrame();
    auto* view = frame ? frame->findChild<telesend::CTelesendView*>() : nullptr;
    if (view == nullptr) {
      ADD_FAILURE() << "no send view";
      return start;
    }
    view->JoinWorker();  // the books and cover pages arrive
    choose(*view);
    QTest::mouseClick(view->findChild<QPushButton*>(button), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    for (const std::u16string& error : errors_) ADD_FAILURE() << platform::WideToUtf8(error);
    runner_.End();
    return start;
  }
  // Types a fax number, and company and name, on the address book tab and moves it to the list.
  static void TypeFax(telesend::CTelesendView& view, const char* number, const char* company = "",
                      const char* name = "") {
    telesend::CAddrDlg* book = view.AddrDlg();
    book->findChild<QLineEdit*>("1030")->setText(number);
    book->findChild<QLineEdit*>("1037")->setText(company);
    book->findChild<QLineEdit*>("1035")->setText(name);
    QTest::mouseClick(book->findChild<QPushButton*>("1038"), Qt::LeftButton);
  }
  // The system's program for web pages, which the driver names to the program, and the program
  // for ".html" pages, which opens the login page: a test browser that records what it opens.
  void RegisterBrowsers() {
    const auto setDefault = [](const std::u16string& key, const std::u16string& value) {
      platform::RegistryKey entry;
      ASSERT_EQ(entry.Create(HKEY_CLASSES_ROOT, key), ERROR_SUCCESS);
      ASSERT_EQ(entry.WriteString(nullptr, value), ERROR_SUCCESS);
    };
    setDefault(u"HTTP\\shell\\open\\command", u"\"/opt/web/browser\" %1");
    setDefault(u".html", u"Test.Page");
    setDefault(u"Test.Page\\shell\\open\\command",
               u"\"" + platform::Utf8ToWide((platform_testing::BinaryFolder() / "qx71xfax_test_browser").string()) +
                   u"\" \"%1\"");
    ::setenv("TELESEND_TEST_BROWSER_LOG", (DriverFolder() / "browser.log").c_str(), 1);
  }
  // What the test browser opened, once it has: the program is started on its own after the job.
  std::string OpenedPage() {
    std::string opened;
    for (int i = 0; i < 1500 && opened.find("--\n") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::ifstream in(DriverFolder() / "browser.log", std::ios::binary);
      opened.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return opened;
  }
  // Nothing reached the device, and the spooler keeps no job.
  void ExpectNothingSent() {
    EXPECT_FALSE(Sim().Raw().WaitForJobs(1, std::chrono::seconds(2)));
    DWORD needed = 0, count = 0;
    EnumJobsW(printer_, 0, 10, 1, nullptr, 0, &needed, &count);
    EXPECT_EQ(count, 0u);
  }

  // Prints the box page on a thread of its own (the driver waits there for this program's reply),
  // with this program started in this process.
  void StartPrintingInProcess() {
    scoped_.emplace(runner_);
    printing_ = std::thread([this] {
      try {
        Print(kBoxPage);
      } catch (...) {
        printError_ = std::current_exception();
      }
    });
  }
  bool PrintingFailed() {
    if (printing_.joinable()) printing_.join();
    return printError_ != nullptr;
  }

  // What the program's log holds, all its files.
  std::u16string ProgramLog() {
    std::u16string text;
    for (const auto& entry : std::filesystem::directory_iterator(DriverFolder() / "QLOG")) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return text;
  }
  std::u16string ProgramLogOnceItEnds() {
    std::u16string log = ProgramLog();
    for (int i = 0; i < 1500 && log.find(u"CTelesendApp::ExitInstance") == std::u16string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      log = ProgramLog();
    }
    return log;
  }

  platform::MessageBoxHook previousHook_;
  std::vector<std::u16string> errors_;
  InProcessRunner runner_;
  std::optional<platform::ScopedRunner> scoped_;
  std::thread printing_;
  std::exception_ptr printError_;
};

TEST_F(DriverSend, BookEntriesAndACoverPageChosenInTheProgramReachTheDeviceWithTheJob) {
  Store(true);
  StoreDeviceUser();
  const std::optional<platform::LaunchRequest> start = AnswerInProgram([](telesend::CTelesendView& view) {
    telesend::CAddrDlg* book = view.AddrDlg();
    ASSERT_EQ(book->IndexList(0)->ItemCount(), 2);
    // A typed-in number with company and name, Ann's number and Bea's mail address from the book.
    TypeFax(view, "0123", "C", "N");
    book->IndexList(0)->topLevelItem(0)->setSelected(true);  // Ann, sorted by name
    QTest::mouseClick(book->findChild<QPushButton*>("1038"), Qt::LeftButton);
    book->IndexList(0)->clearSelection();
    book->IndexList(0)->topLevelItem(1)->setSelected(true);  // Bea
    QTest::mouseClick(book->findChild<QPushButton*>("1039"), Qt::LeftButton);
    ASSERT_EQ(view.List(telesend::kFaxList)->ItemCount(), 2);
    ASSERT_EQ(view.List(telesend::kToList)->ItemCount(), 1);
    // The second cover page the device stores, with a subject and a comment.
    telesend::CEtcDlg* other = view.EtcDlg();
    QTest::mouseClick(other->findChild<QRadioButton*>("1045"), Qt::LeftButton);
    auto* covers = other->findChild<QComboBox*>("1047");
    ASSERT_EQ(covers->count(), 2);
    covers->setCurrentIndex(1);
    QTest::keyClicks(other->findChild<QLineEdit*>("1050"), "Quarterly");
    other->findChild<QPlainTextEdit*>("1052")->setPlainText("See attached");
  });
  ASSERT_TRUE(start.has_value());
  EXPECT_FALSE(PrintingFailed());
  // The fax queue's command line, each value one argument.
  EXPECT_EQ(start->program, DriverFolder() / "QX71xFax.exe");
  EXPECT_EQ(start->arguments,
            (std::vector<std::string>{"/dn=Fax Queue", "/srv=", "/pn=" + std::to_string(HttpPort()), "/cpl=0"}));

  // The device's job: the program's block right after the job's service number, then the page.
  const std::string raw = RawJob();
  const std::string block =
      "@PJL SET FAXTXREPORT = OFF\r\n"
      "@PJL SET FAXFILEFORMAT = TIFF\r\n"
      "@PJL SET COVERPAGE = ON\r\n"
      "@PJL SET COVERPAGENO = 7\r\n"
      "@PJL SET COVERSUBJECT = Quarterly\r\n"
      "@PJL SET COVERCOMMENT = See attached\r\n"
      "@PJL SET FAXNUMBER=0123:C/N\r\n"
      "@PJL SET AFAXNUMBER=00000001\r\n"
      "@PJL SET AMAILADDRESS=TO:00000002\r\n";
  const std::size_t id = raw.find("@PJL SET FAXSERVERID=");
  ASSERT_NE(id, std::string::npos);
  const std::size_t at = id + std::string_view("@PJL SET FAXSERVERID=00000000\r\n").size();
  EXPECT_EQ(raw.substr(at, raw.find("@PJL SET COPIES", at) - at), block);
  EXPECT_LT(raw.find("@PJL SET DIGEST="), raw.find("TIFDATA["));
  const devicesim::ReceivedHostJob job = devicesim::DecodeHostJob(raw, GetDevice().Snapshot());
  EXPECT_EQ(job.digest, devicesim::DigestCheck::Match);
  EXPECT_EQ(job.job.Setting("COVERPAGENO"), "7");
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_EQ(job.pages[0].width, 1728u);
  EXPECT_EQ(job.pages[0].height, 2136u);
  // The box's rows start at the paper's top offset, 4 rows down, within the fax line.
  const raster_testing::InkBox box = raster_testing::InkOf(job.pages[0]);
  EXPECT_EQ(box.top, 4);
  EXPECT_EQ(box.bottom - box.top, 200);
  EXPECT_EQ(box.right - box.left, 200);
  EXPECT_GE(box.left, 50);
}

TEST_F(DriverSend, JournalPrintingRunsTheDialogueInTheDespoolProgram) {
  // The spooler's despool program, as the local system account, renders the job; the worker of
  // this application starts this program, which answers it.
  Store(true);
  StoreDeviceUser();
  ASSERT_EQ(platform_testing::SetServerRendering(printer_), 0u);
  ASSERT_TRUE(AnswerInProgram([](telesend::CTelesendView& view) { TypeFax(view, "0123-456"); }));
  EXPECT_FALSE(PrintingFailed());
  const std::string raw = RawJob();
  EXPECT_NE(raw.find("@PJL SET FAXNUMBER=0123-456\r\n"), std::string::npos) << raw.substr(0, 600);
  const devicesim::ReceivedHostJob job = devicesim::DecodeHostJob(raw, GetDevice().Snapshot());
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_EQ(job.pages[0].width, 1728u);
}

TEST_F(DriverSend, LandscapeLetterGoesTurned) {
  Store(true, true);
  StoreDeviceUser();
  ASSERT_TRUE(AnswerInProgram([](telesend::CTelesendView& view) { TypeFax(view, "0123"); }));
  EXPECT_FALSE(PrintingFailed());
  const devicesim::ReceivedHostJob job = devicesim::DecodeHostJob(RawJob(), GetDevice().Snapshot());
  ASSERT_EQ(job.pages.size(), 1u);
  // The 2136 x 1728 landscape page goes turned into the fax line's width, and upright.
  EXPECT_EQ(job.job.Setting("ORIENTATION"), "PORTRAIT");
  EXPECT_EQ(job.job.Setting("PAPER"), "LETTER");
  EXPECT_EQ(job.pages[0].width, 1728u);
  EXPECT_EQ(job.pages[0].height, 2136u);
  // The box at the landscape page's top left, 4 pixels in (the landscape offset), is now at the
  // turned page's bottom left.
  const raster_testing::InkBox box = raster_testing::InkOf(job.pages[0]);
  EXPECT_EQ(box.bottom, 2136 - 4);
  EXPECT_EQ(box.bottom - box.top, 200);
  EXPECT_EQ(box.right - box.left, 200);
  EXPECT_LT(box.left, 200);
}

TEST_F(DriverSend, CancelInTheProgramCancelsTheJob) {
  Store(true);
  StoreDeviceUser();
  ASSERT_TRUE(AnswerInProgram([](telesend::CTelesendView& view) { TypeFax(view, "0123"); }, "1015"));
  EXPECT_TRUE(PrintingFailed());
  ExpectNothingSent();
}

TEST_F(DriverSend, AProgramThatFindsNoStoredPasswordCancelsTheJobByItself) {
  Store(true);
  StoreDeviceUser();
  // The worker finds the queue's user and password when the job starts; by the time it starts
  // this program, the password is gone (the user's sign-in was removed meanwhile).
  // The user is kept under the queue's "PrinterGUID", which its configuration module gave it.
  WCHAR guid[40]{};
  DWORD type = 0, size = 0;
  ASSERT_EQ(GetPrinterDataW(printer_, u"PrinterGUID", &type, reinterpret_cast<LPBYTE>(guid), sizeof guid - 2, &size),
            0u);
  const std::u16string key = u"Software\\Pellan\\Printers\\" + std::u16string(guid);
  RealStarts runner;
  runner.beforeProgram = [key] {
    platform::RegistryKey user;
    return user.Open(HKEY_CURRENT_USER, key, KEY_READ | KEY_WRITE) == ERROR_SUCCESS &&
           user.DeleteValue(u"Password") == ERROR_SUCCESS;
  };
  platform::ScopedRunner scoped(runner);
  // The program keeps its log where this folder exists.
  std::filesystem::create_directory(DriverFolder() / "QLOG");

  EXPECT_THROW(Print(kBoxPage), std::exception);
  EXPECT_TRUE(runner.beforeProgramDone);
  // The program cancelled by itself, then ended (its last log line).
  const std::u16string log = ProgramLogOnceItEnds();
  EXPECT_NE(log.find(u"no device user: the fax is cancelled"), std::u16string::npos);
  if (log.find(u"CTelesendApp::ExitInstance") == std::u16string::npos) {
    ADD_FAILURE() << "the program did not end";
    runner.EndProgram();
  }
  ExpectNothingSent();
}

TEST_F(DriverSend, WithoutADeviceUserTheWorkerRefusesAndTheProgramOpensTheLoginPageAfterTheJob) {
  Store(true, false, false);
  RegisterBrowsers();
  RealStarts runner;
  platform::ScopedRunner scoped(runner);
  Print(kBoxPage);
  const std::string raw = RawJob();
  EXPECT_NE(raw.find("@PJL SET FAXBROWSER=ON\r\n"), std::string::npos);
  EXPECT_EQ(raw.find("USERNAME"), std::string::npos);
  // The program was never started for the dialogue, only for the login page, which has no digest.
  const std::string opened = OpenedPage();
  const std::vector<platform::LaunchRequest> starts = runner.Requests();
  ASSERT_EQ(starts.size(), 1u);
  ASSERT_EQ(starts[0].arguments.size(), 2u);
  EXPECT_EQ(starts[0].arguments[0], "/ierun=/OPT/WEB/BROWSER");
  const std::string page = starts[0].arguments[1].substr(std::string_view("/url=").size());
  EXPECT_EQ(starts[0].standardInput, page + "\n");
  EXPECT_EQ(opened, page + "\n--\n");
  EXPECT_EQ(opened.find("DIGEST"), std::string::npos);
}

TEST_F(DriverSend, AdvancedModeOpensTheFaxLoginPageWithTheDigestAfterTheJob) {
  Store(false);
  StoreDeviceUser();
  RegisterBrowsers();
  RealStarts runner;
  platform::ScopedRunner scoped(runner);
  Print(kBoxPage);
  const std::string raw = RawJob();
  EXPECT_NE(raw.find("@PJL SET FAXBROWSER=ON\r\n"), std::string::npos);
  const std::string opened = OpenedPage();
  const std::string serviceNo = raw.substr(raw.find("@PJL SET FAXSERVERID=") + 21, 8);
  const std::string page =
      "http://127.0.0.1:" + std::to_string(HttpPort()) + "/FAXLOGIN.HTM?SERVICENO=" + serviceNo + "&SENDERIP=";
  // The command line names the page without the job's digest; standard input brings it whole.
  const std::vector<platform::LaunchRequest> starts = runner.Requests();
  ASSERT_EQ(starts.size(), 1u);
  ASSERT_EQ(starts[0].arguments.size(), 2u);
  EXPECT_EQ(starts[0].arguments[0], "/ierun=/OPT/WEB/BROWSER");
  EXPECT_TRUE(starts[0].arguments[1].starts_with("/url=" + page)) << starts[0].arguments[1];
  EXPECT_EQ(starts[0].arguments[1].find("DIGEST"), std::string::npos);
  const std::size_t digestLine = raw.find("@PJL SET DIGEST=") + 16;
  const std::string digest = raw.substr(digestLine, raw.find('\r', digestLine) - digestLine);
  const std::string full = starts[0].arguments[1].substr(5) + "&DIGEST=" + digest;
  EXPECT_EQ(starts[0].standardInput, full + "\n");
  // The program opened the page with the digest.
  EXPECT_EQ(opened, full + "\n--\n");

  // The device holds the job by its service number: its login page names it for that URL only.
  const std::string path = full.substr(full.find("/FAXLOGIN.HTM"));
  auto get = [&](const std::string& target) {
    devicesim::testing::HttpCall call;
    call.method = "GET";
    call.url = HttpUrl(target);
    call.contentType.clear();
    return devicesim::testing::Send(call);
  };
  const auto login = get(path);
  EXPECT_EQ(login.status, 200);
  EXPECT_NE(login.body.find("Fax job " + serviceNo + " of dave"), std::string::npos) << login.body;
  EXPECT_EQ(get(path.substr(0, path.find("&DIGEST="))).status, 403);
  EXPECT_EQ(get(path.substr(0, path.find("&DIGEST=")) + "&DIGEST=" + std::string(64, '0')).status, 403);
  EXPECT_EQ(get("/FAXLOGIN.HTM?SERVICENO=99999999&SENDERIP=192.0.2.9").status, 404);
  EXPECT_EQ(get("/FAXLOGIN.HTM?SERVICENO=42&SENDERIP=192.0.2.9").status, 400);
}

}  // namespace
