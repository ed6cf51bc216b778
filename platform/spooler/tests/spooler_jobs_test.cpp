/*
 * Runs print jobs through the spooler's public calls and checks what ends up in the port's file,
 * the job queue, the spool folder and the registry. The fixture installs the driver and a file
 * port first, since AddPrinter names that driver. PrintJob leaves its document open, so the test
 * settles the job's fate afterwards by ending, aborting or cancelling it. EndDocPrinter, a resume
 * and a restart are expected to have printed by the time they return, so results are compared at
 * once, without waiting. Pausing a printer keeps finished jobs in the queue for inspection.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/registry.h"
#include "platform/spooler_settings.h"
#include "spooler_fixture.h"

using namespace spooler_testing;

namespace {

// The port name is computed while gtest constructs the fixture, before SetUp, so the test's root
// must be in place by then. A fatal failure in SetUp, including one inside AddDriver, makes gtest
// skip the test body.
class SpoolerJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddDriver();
    ASSERT_EQ(AddLocalPort(port_), ERROR_SUCCESS);
  }

  std::string Output() {
    std::string bytes;
    // ReadWholeFile's result is false on success, hence EXPECT_FALSE. A missing file is reported
    // as a failure but does not stop the test.
    EXPECT_FALSE(platform::ReadWholeFile(Utf8(port_), bytes));
    return bytes;
  }

  // Owns its name, because pDocument points into a buffer that ListJobs frees on return.
  struct ListedJob {
    std::u16string document;
    DWORD position;
  };
  // The printer's jobs from `first` as EnumJobsW lists them at level 1, at most `count`.
  static std::vector<ListedJob> ListJobs(HANDLE printer, DWORD first = 0, DWORD count = 100) {
    DWORD needed = 0, returned = 0;
    // The answer of the size query is ignored: an empty window needs no bytes and may succeed at
    // once, which Fetch would report as a failure. The second call must succeed even with a size
    // of 0.
    EnumJobsW(printer, first, count, 1, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(EnumJobsW(printer, first, count, 1, buffer.data(), needed, &needed, &returned)) << first;
    std::vector<ListedJob> listed;
    for (DWORD i = 0; i < returned; ++i) {
      const auto& job = reinterpret_cast<const JOB_INFO_1W*>(buffer.data())[i];
      listed.push_back({job.pDocument, job.Position});
    }
    return listed;
  }

  // The registry key of a job in the spooler's store.
  static std::u16string JobKey(DWORD id) {
    char key[96];
    // Ids are padded to ten digits, so job 1 has the key name 0000000001; the whole path is 54
    // characters and fits the buffer.
    std::snprintf(key, sizeof key, "SYSTEM\\CurrentControlSet\\Control\\Print\\Jobs\\%010u", id);
    return platform::Utf8ToWide(key);
  }

  DWORD JobCount(HANDLE printer) {
    DWORD needed = 0, returned = 0;
    EnumJobsW(printer, 0, 100, 2, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(EnumJobsW(printer, 0, 100, 2, buffer.data(), needed, &needed, &returned));
    return returned;
  }

  std::u16string port_ = FilePort("out.prn");
};

TEST_F(SpoolerJobsTest, AFilePortGetsTheWholeJobAndTheJobGoes) {
  HANDLE printer = AddPrinter(u"P", port_);
  std::string job(200000, '\0');
  // The period of 251 does not line up with the usual block sizes: byte 256 holds 5, not 0. A lost
  // or repeated block of 256 or 4096 bytes therefore shows up in the comparison.
  for (std::size_t i = 0; i < job.size(); ++i) job[i] = static_cast<char>(i % 251);
  const DWORD id = PrintJob(printer, job, u"Report.txt");

  const InfoBuffer info = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetJobW(printer, id, 2, b, s, n); });
  const auto* two = info.As<JOB_INFO_2W>();
  EXPECT_EQ(two->JobId, id);
  EXPECT_EQ(std::u16string(two->pDocument), u"Report.txt");
  EXPECT_EQ(std::u16string(two->pPrinterName), u"P");
  EXPECT_EQ(std::u16string(two->pMachineName).substr(0, 2), u"\\\\");
  EXPECT_FALSE(std::u16string(two->pUserName).empty());
  EXPECT_EQ(two->Status, JOB_STATUS_SPOOLING);
  EXPECT_FALSE(std::filesystem::exists(Utf8(port_)));  // nothing reaches the port before the end

  // Ending the document prints it before the call returns; on success the job leaves the queue and
  // its spool files are removed.
  ASSERT_TRUE(EndDocPrinter(printer)) << GetLastError();
  EXPECT_EQ(Output(), job);
  EXPECT_EQ(JobCount(printer), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(Root() / "spooler" / "PRINTERS"));
  DWORD needed = 0;
  // With the job gone the size query fails on the id itself, not with ERROR_INSUFFICIENT_BUFFER as
  // for a job that exists.
  EXPECT_FALSE(GetJobW(printer, id, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  ClosePrinter(printer);
}

// A port file that is a link is replaced by the job's own file, private to the user whatever the
// link named; the link's target is left as it was.
TEST_F(SpoolerJobsTest, AFilePortThatIsALinkGetsANewPrivateFile) {
  const std::filesystem::path target = Root() / "shared.prn";
  // Mode 0644 differs from the owner-only mode expected below, so permissions carried over from
  // the target would be noticed.
  ASSERT_FALSE(platform::WriteFileAtomically(target, "theirs", {.mode = 0644}));
  std::filesystem::create_symlink(target, Utf8(port_));
  HANDLE printer = AddPrinter(u"P", port_);
  PrintJob(printer, "job");
  ASSERT_TRUE(EndDocPrinter(printer)) << GetLastError();
  ClosePrinter(printer);
  EXPECT_FALSE(std::filesystem::is_symlink(Utf8(port_)));
  EXPECT_EQ(Output(), "job");
  EXPECT_EQ(std::filesystem::status(Utf8(port_)).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::string kept;
  EXPECT_FALSE(platform::ReadWholeFile(target, kept));
  EXPECT_EQ(kept, "theirs");
}

TEST_F(SpoolerJobsTest, WritePrinterMayTakeFewerBytesThanGiven) {
  // One call now takes at most 1000 bytes: of 2500 offered 1000 are accepted, the next 600 are
  // accepted whole, and the port gets 1600. A caller must advance by the written count, as
  // PrintJob's loop does.
  ASSERT_TRUE(platform::SetSpoolerSettings({.writeLimit = 1000}));
  HANDLE printer = AddPrinter(u"P", port_, PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS);
  DOC_INFO_1W doc{nullptr, nullptr, nullptr};
  const DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  const std::string bytes(2500, 'x');
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer, bytes.data(), 2500, &written));
  EXPECT_EQ(written, 1000u);
  ASSERT_TRUE(WritePrinter(printer, bytes.data(), 600, &written));
  EXPECT_EQ(written, 600u);
  ASSERT_TRUE(EndPagePrinter(printer));
  ASSERT_TRUE(EndDocPrinter(printer));
  EXPECT_EQ(Output(), std::string(1600, 'x'));

  // The printer keeps printed jobs: the job stays, marked printed.
  const InfoBuffer info = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetJobW(printer, id, 2, b, s, n); });
  EXPECT_EQ(info.As<JOB_INFO_2W>()->Status, JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE);
  EXPECT_EQ(info.As<JOB_INFO_2W>()->Size, 1600u);
  EXPECT_EQ(info.As<JOB_INFO_2W>()->TotalPages, 1u);
  ClosePrinter(printer);
}

TEST_F(SpoolerJobsTest, ACancelledJobStopsTakingBytesAndLeavesNothing) {
  HANDLE printer = AddPrinter(u"P", port_);
  const DWORD id = PrintJob(printer, "first part");
  HANDLE other = nullptr;
  // A second handle cancels the job, as another program could. The handle that is printing learns
  // of it from its next write, and EndDocPrinter reports the same error.
  ASSERT_TRUE(OpenPrinterW(u"P", &other, nullptr));
  ASSERT_TRUE(SetJobW(other, id, 0, nullptr, JOB_CONTROL_CANCEL)) << GetLastError();
  DWORD written = 0;
  EXPECT_FALSE(WritePrinter(printer, "more", 4, &written));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  EXPECT_FALSE(EndDocPrinter(printer));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  EXPECT_FALSE(std::filesystem::exists(Utf8(port_)));
  EXPECT_TRUE(std::filesystem::is_empty(Root() / "spooler" / "PRINTERS"));
  ClosePrinter(other);
  ClosePrinter(printer);
}

TEST_F(SpoolerJobsTest, AJobThePortCannotTakeStaysInErrorUntilRestarted) {
  ASSERT_EQ(AddLocalPort(u"LPT1:"), ERROR_SUCCESS);
  HANDLE printer = AddPrinter(u"P", u"LPT1:");
  const DWORD id = PrintJob(printer, "data");
  EXPECT_FALSE(EndDocPrinter(printer));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  InfoBuffer info = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetJobW(printer, id, 1, b, s, n); });
  EXPECT_EQ(info.As<JOB_INFO_1W>()->Status, JOB_STATUS_ERROR);

  InfoBuffer printerInfo = PrinterInfo(printer);
  // The copy is shallow: its other strings still point into printerInfo, which must live until
  // SetPrinterW returns.
  PRINTER_INFO_2W update = *printerInfo.As<PRINTER_INFO_2W>();
  update.pPortName = port_.data();
  ASSERT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&update), 0));
  // The restart prints to the printer's present port, not the one the job failed on, and the
  // finished job leaves the queue.
  ASSERT_TRUE(SetJobW(printer, id, 0, nullptr, JOB_CONTROL_RESTART)) << GetLastError();
  EXPECT_EQ(Output(), "data");
  EXPECT_EQ(JobCount(printer), 0u);
  ClosePrinter(printer);
}

TEST_F(SpoolerJobsTest, APausedPrinterHoldsJobsUntilResumed) {
  HANDLE printer = AddPrinter(u"P", port_);
  ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PAUSE));
  PrintJob(printer, "one");
  // Ending succeeds although nothing is printed: the job is complete and waits in the queue.
  ASSERT_TRUE(EndDocPrinter(printer));
  EXPECT_EQ(JobCount(printer), 1u);
  EXPECT_FALSE(std::filesystem::exists(Utf8(port_)));
  ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_RESUME));
  EXPECT_EQ(Output(), "one");
  EXPECT_EQ(JobCount(printer), 0u);
  ClosePrinter(printer);
}

TEST_F(SpoolerJobsTest, ALinkPlantedAtASpoolFileNameIsNeverFollowed) {
  namespace fs = std::filesystem;
  HANDLE printer = AddPrinter(u"P", port_);
  ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PAUSE));  // the job stays spooled
  const fs::path victim = Root() / "victim.txt", spool = Root() / "spooler" / "PRINTERS";
  ASSERT_FALSE(platform::WriteFileAtomically(victim, "precious"));
  fs::create_directories(spool);
  // The spool file name carries the job id in five digits, so id 1 meets the first of these links.
  for (const char* name : {"00001.SPL", "00002.SPL", "00003.SPL"}) fs::create_symlink(victim, spool / name);

  const DWORD id = PrintJob(printer, "job bytes");
  ASSERT_EQ(id, 1u);
  ASSERT_TRUE(EndDocPrinter(printer)) << GetLastError();
  std::string content;
  ASSERT_FALSE(platform::ReadWholeFile(victim, content));
  EXPECT_EQ(content, "precious");
  // symlink_status looks at the name itself; with status, a link to the victim would also pass as
  // a regular file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(spool / "00001.SPL")));
  ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_RESUME));
  EXPECT_EQ(Output(), "job bytes");
  ClosePrinter(printer);
}

TEST_F(SpoolerJobsTest, JobCallsOutOfOrderOrOnTheWrongThingsFail) {
  HANDLE printer = AddPrinter(u"P", port_);
  DWORD written = 0;
  EXPECT_FALSE(WritePrinter(printer, "x", 1, &written));
  EXPECT_EQ(GetLastError(), ERROR_SPL_NO_STARTDOC);
  EXPECT_FALSE(EndDocPrinter(printer));
  EXPECT_EQ(GetLastError(), ERROR_SPL_NO_STARTDOC);
  std::u16string emf = u"NT EMF 1.008";
  DOC_INFO_1W doc{nullptr, nullptr, emf.data()};
  // An unsupported data type yields job id 0 and opens no document, so the next PrintJob on this
  // handle can start one.
  EXPECT_EQ(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATATYPE);

  PrintJob(printer, "dropped");
  ASSERT_TRUE(AbortPrinter(printer));
  EXPECT_EQ(JobCount(printer), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(Root() / "spooler" / "PRINTERS"));

  // The port's folder is missing: the job fails and nothing is written.
  ASSERT_EQ(AddLocalPort(FilePort("no-such-folder/out.prn")), ERROR_SUCCESS);
  // Adding the port and the printer succeeds; the missing folder comes to light when the job ends.
  HANDLE lost = AddPrinter(u"Lost", FilePort("no-such-folder/out.prn"));
  PrintJob(lost, "data");
  EXPECT_FALSE(EndDocPrinter(lost));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  for (HANDLE h : {printer, lost}) ClosePrinter(h);
}

// The queue as the store keeps it, read through the registry after the job calls, and listed by
// EnumJobsW a window at a time.
TEST_F(SpoolerJobsTest, TheStoreKeepsWhatTheJobCallsChangedAndEnumJobsListsAWindow) {
  HANDLE printer = AddPrinter(u"P", port_);
  ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PAUSE));
  std::vector<DWORD> ids;
  for (const char16_t* document : {u"D1", u"D2", u"D3", u"D4", u"D5"}) {
    ids.push_back(PrintJob(printer, "bytes", document));
    ASSERT_TRUE(EndDocPrinter(printer));
  }
  std::u16string renamed = u"Renamed";
  JOB_INFO_1W info{};
  info.pDocument = renamed.data();
  info.Priority = 5;
  // Position is left 0, which means unspecified, so the renamed job keeps its place in the queue.
  ASSERT_TRUE(SetJobW(printer, ids[2], 1, reinterpret_cast<LPBYTE>(&info), 0));
  ASSERT_TRUE(SetJobW(printer, ids[1], 0, nullptr, JOB_CONTROL_DELETE));

  // Returns a marker text instead of failing: "(none)" when the job's key cannot be opened, "(no
  // value)" when the value cannot be read. The zeroed buffer keeps the short names used here
  // terminated.
  const auto stored = [](DWORD id) -> std::u16string {
    HKEY job = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, JobKey(id).c_str(), 0, KEY_READ, &job)) return u"(none)";
    WCHAR text[64] = {};
    DWORD size = sizeof text;
    const LONG error = RegQueryValueExW(job, u"Document", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(job);
    return error ? u"(no value)" : std::u16string(text);
  };
  EXPECT_EQ(stored(ids[0]), u"D1");
  EXPECT_EQ(stored(ids[1]), u"(none)");
  EXPECT_EQ(stored(ids[2]), u"Renamed");
  EXPECT_EQ(stored(ids[4]), u"D5");

  // first is a zero-based index while positions start at 1. With D2 deleted, the window {1, 2}
  // yields Renamed at 2 and D4 at 3. A window starting at or beyond the end succeeds with no jobs,
  // and its firstPosition is not looked at.
  const struct {
    DWORD first, count;
    std::vector<std::u16string> documents;
    DWORD firstPosition;
  } kWindows[] = {{0, 100, {u"D1", u"Renamed", u"D4", u"D5"}, 1},
                  {1, 2, {u"Renamed", u"D4"}, 2},
                  {3, 10, {u"D5"}, 4},
                  {4, 10, {}, 0},
                  {9, 1, {}, 0}};
  for (const auto& w : kWindows) {
    const std::vector<ListedJob> listed = ListJobs(printer, w.first, w.count);
    ASSERT_EQ(listed.size(), w.documents.size()) << w.first;
    for (std::size_t i = 0; i < listed.size(); ++i) {
      EXPECT_EQ(listed[i].document, w.documents[i]) << w.first;
      EXPECT_EQ(listed[i].position, w.firstPosition + i) << w.first;
    }
  }
  ClosePrinter(printer);
}

// A printer's listing follows the queue from one call to the next: jobs added and deleted through
// the job calls, and a job moved to another printer in the registry by another writer.
TEST_F(SpoolerJobsTest, EnumJobsFollowsEveryChangeOfTheQueue) {
  HANDLE a = AddPrinter(u"A", port_);
  HANDLE b = AddPrinter(u"B", port_);
  ASSERT_TRUE(SetPrinterW(a, 0, nullptr, PRINTER_CONTROL_PAUSE));
  ASSERT_TRUE(SetPrinterW(b, 0, nullptr, PRINTER_CONTROL_PAUSE));
  const auto documents = [](HANDLE printer) {
    std::vector<std::u16string> listed;
    for (ListedJob& job : ListJobs(printer)) listed.push_back(std::move(job.document));
    return listed;
  };
  using Documents = std::vector<std::u16string>;
  const DWORD a1 = PrintJob(a, "bytes", u"A1");
  ASSERT_TRUE(EndDocPrinter(a));
  const DWORD b1 = PrintJob(b, "bytes", u"B1");
  ASSERT_TRUE(EndDocPrinter(b));
  EXPECT_EQ(documents(a), Documents({u"A1"}));
  EXPECT_EQ(documents(b), Documents({u"B1"}));

  PrintJob(a, "bytes", u"A2");
  ASSERT_TRUE(EndDocPrinter(a));
  EXPECT_EQ(documents(a), Documents({u"A1", u"A2"}));
  ASSERT_TRUE(SetJobW(a, a1, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_EQ(documents(a), Documents({u"A2"}));

  HKEY job = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, JobKey(b1).c_str(), 0, KEY_SET_VALUE, &job), ERROR_SUCCESS);
  const std::u16string printer = u"a";  // names are matched without case
  // The size is in bytes and counts the terminating NUL: 4 for the one-letter name.
  EXPECT_EQ(RegSetValueExW(job, u"Printer", 0, REG_SZ, reinterpret_cast<const BYTE*>(printer.c_str()),
                           static_cast<DWORD>((printer.size() + 1) * sizeof(char16_t))),
            ERROR_SUCCESS);
  RegCloseKey(job);
  // B1 was submitted between A1 and A2, so it comes ahead of A2: the order follows submission, not
  // the moment of the move.
  EXPECT_EQ(documents(a), Documents({u"B1", u"A2"}));
  EXPECT_EQ(documents(b), Documents());
  ClosePrinter(a);
  ClosePrinter(b);
}

}  // namespace
