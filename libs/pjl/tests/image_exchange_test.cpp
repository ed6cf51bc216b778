// Pages through XChgImage: turned pages, TIFF output, bad pages and failing spool writes.
#include <gtest/gtest.h>

#include "job_helpers.h"
#include "platform/error.h"
#include "platform_testing/fresh_root.h"

#include <cstring>
#include <filesystem>
#include <tuple>

namespace pjltest {
namespace {

// Drives the library's one open job through InitializeImage, XChgImage and TerminateImage, with a
// SpoolCapture standing in for the spooler. The captured bytes are decoded by the device simulator
// and compared pixel by pixel with the pages handed in. The job lives inside the library between
// calls, so the order of calls matters, and several tests break it on purpose: no job, a lost PJL
// context, or a second InitializeImage. Others damage pages, the output file or the spool writes
// and check what still goes out.
struct TurnCase {
  const char* name;
  SHORT rotate;
  SHORT paper;
  bool right;
};

// GoogleTest finds this by the type's namespace and prints the case name in place of the raw
// bytes.
void PrintTo(const TurnCase& value, std::ostream* out) { *out << value.name; }

class TurnedPages : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnedPages, DecodeAsTheTurnedPicture) {
  // The sides are 12.5 and 8.5 times 16. After the turn a row of 136 pixels has 17 bytes of
  // picture in 18 bytes of row, so an error in the padding shows.
  TestPage page = MakePage(200, 136, 7);  // neither side a multiple of 16 after the turn
  page.info.BmpRotate = GetParam().rotate;
  page.header.Paper = GetParam().paper;
  const std::string job = RunJob(u"Turned", {page});
  // The paper size in the header is that of the turned page: 200 by 136 has become 136 by 200.
  EXPECT_NE(job.find("@PJL SET PAPERWIDTH = 136\r\n@PJL SET PAPERLENGTH = 200\r\n"), std::string::npos);
  const devicesim::ReceivedHostJob received = Decode(job);
  ASSERT_EQ(received.pages.size(), 1u);
  EXPECT_TRUE(SamePixels(Turned(page, GetParam().right), received.pages[0]));
}

// With a rotate value of 1 the paper decides: 0 turns left, 1 and 12 turn right. The values 2 and
// 3 fix the direction themselves, and 5 turns left even with paper 1. The case names become parts
// of test names, so they may hold only letters and digits and must differ.
INSTANTIATE_TEST_SUITE_P(Cases, TurnedPages,
                         ::testing::Values(TurnCase{"ByPaperA4Left", 1, 0, false},
                                           TurnCase{"ByPaperA5Right", 1, 1, true},
                                           TurnCase{"ByPaperHalfLetterRight", 1, 12, true},
                                           TurnCase{"Left", 2, 0, false}, TurnCase{"Right", 3, 0, true},
                                           TurnCase{"OtherValueLeft", 5, 1, false}),
                         [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

TEST(ImageExchange, RowsFollowTheSixteenBitWidthRule) {
  // 4960 pixels fill exactly 310 words, or 620 bytes. One more pixel starts another word and gives
  // 622, where rounding to bytes would give 621.
  for (const int width : {4960, 4961}) {
    TestPage page = MakePage(width, 24, 3);
    EXPECT_EQ(page.Stride(), width == 4960 ? 620u : 622u);
    const devicesim::ReceivedHostJob received = Decode(RunJob(u"Wide", {page}));
    ASSERT_EQ(received.pages.size(), 1u);
    EXPECT_TRUE(SamePixels(page, received.pages[0]));
  }
}

TEST(ImageExchange, TiffOutputJobIsTheFileAndTheEnd) {
  const std::vector<TestPage> pages = {MakePage(96, 40, 1, PI_DEVID_TIF), MakePage(96, 40, 2, PI_DEVID_TIF)};
  const std::string job = RunJob(u"To file", pages);
  ASSERT_GT(job.size(), 20u);
  // The length is given because the fourth byte is zero and would otherwise end the text after
  // three.
  EXPECT_EQ(job.substr(0, 4), std::string("II*\0", 4));
  // The 19 characters are the EOJ line with CR and LF, 10, and the closing escape sequence, 9.
  EXPECT_EQ(job.substr(job.size() - 19), "@PJL EOJ\r\n\x1b%-12345X");
  EXPECT_EQ(job.find("@PJL ENTER"), std::string::npos);
  const devicesim::ReceivedHostJob received = Decode(job);
  ASSERT_EQ(received.pages.size(), 2u);
  EXPECT_TRUE(SamePixels(pages[0], received.pages[0]));
  EXPECT_TRUE(SamePixels(pages[1], received.pages[1]));
}

// The TIFF output file is read back whole at the end: one that cannot be read fails the job.
TEST(ImageExchange, AnUnreadableTiffOutputFileFailsTheJob) {
  SpoolCapture capture;
  ASSERT_TRUE(InitializeImage(u"To file", &SpoolCapture::Write, capture.Device()));
  std::vector<BYTE> buffer = MakePage(96, 40, 1, PI_DEVID_TIF).Buffer();
  ASSERT_TRUE(XChgImage(buffer.data(), static_cast<DWORD>(buffer.size())));
  // The page is in a .tif file below the test root until the job ends. Counting the removals
  // proves that exactly this one file was taken away.
  std::size_t removed = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(platform_testing::CurrentRoot()))
    if (entry.path().extension() == ".tif") removed += std::filesystem::remove(entry.path()) ? 1 : 0;
  ASSERT_EQ(removed, 1u);
  SetLastError(0);
  EXPECT_FALSE(TerminateImage(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_READ_FAULT);
  // The job still gets its end lines although the file's content is missing, so the result of
  // TerminateImage is the only sign of the failure.
  EXPECT_EQ(capture.bytes, "@PJL EOJ\r\n\x1b%-12345X");
}

TEST(ImageExchange, BadPagesAreRefusedAndTheJobGoesOn) {
  SpoolCapture capture;
  ASSERT_TRUE(InitializeImage(u"Doc", &SpoolCapture::Write, capture.Device()));
  const TestPage good = MakePage(64, 16, 1);
  const std::vector<BYTE> buffer = good.Buffer();

  struct BadCase {
    const char* name;
    std::vector<BYTE> buffer;
    DWORD size;
  };
  std::vector<BadCase> cases;
  // The buffer itself stays whole here and in the next case; only the size handed over is too
  // small.
  cases.push_back({"records cut short", buffer, 700});
  cases.push_back({"rows cut short", buffer, static_cast<DWORD>(buffer.size() - 1)});
  // The good page has 16 rows of 8 bytes, 128 in all. The first length is therefore 62 + 128 + 2 =
  // 192, two more than the page has, and a height of 17 would need 136 bytes of rows.
  for (const auto& [name, field, value] : std::vector<std::tuple<const char*, std::size_t, INT>>{
           {"length beyond the rows", offsetof(PAGEHEADER, Length), static_cast<INT>(62 + good.rows.size() + 2)},
           {"length below the header", offsetof(PAGEHEADER, Length), 10},
           {"zero width", offsetof(PAGEHEADER, Width), 0},
           {"negative height", offsetof(PAGEHEADER, Height), -16},
           {"height beyond the rows", offsetof(PAGEHEADER, Height), 17}}) {
    BadCase bad{name, buffer, static_cast<DWORD>(buffer.size())};
    // Length is an INT while Width and Height are SHORTs: writing four bytes into one of those
    // would also change the field behind it. The page header starts 128 bytes into the buffer.
    if (field == offsetof(PAGEHEADER, Length)) {
      std::memcpy(bad.buffer.data() + 128 + field, &value, sizeof value);
    } else {
      const SHORT shortValue = static_cast<SHORT>(value);
      std::memcpy(bad.buffer.data() + 128 + field, &shortValue, sizeof shortValue);
    }
    cases.push_back(bad);
  }
  for (BadCase& bad : cases) {
    // Cleared in each round, so an error left by the case before cannot pass for this one's.
    SetLastError(0);
    EXPECT_FALSE(XChgImage(bad.buffer.data(), bad.size)) << bad.name;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << bad.name;
  }
  EXPECT_FALSE(XChgImage(nullptr, 5000));
  EXPECT_EQ(capture.bytes, "");  // nothing of a refused page reached the spooler

  // Goes into the same job, with no new InitializeImage: the refusals must leave it open, and the
  // decoded job must hold this one page only.
  std::vector<BYTE> copy = buffer;
  EXPECT_TRUE(XChgImage(copy.data(), static_cast<DWORD>(copy.size())));
  EXPECT_TRUE(TerminateImage(nullptr));
  const devicesim::ReceivedHostJob received = Decode(capture.bytes);
  ASSERT_EQ(received.pages.size(), 1u);
  EXPECT_TRUE(SamePixels(good, received.pages[0]));
}

// EndPjlCmd in the middle of a job takes the PJL context away: the job's calls fail, for printer,
// fax and TIFF-output pages alike, and nothing more reaches the spooler.
TEST(ImageExchange, WithoutThePjlContextTheJobFails) {
  for (const INT devId : {208, PI_DEVID_FAX, PI_DEVID_TIF}) {
    SpoolCapture capture;
    ASSERT_TRUE(InitializeImage(u"Doc", &SpoolCapture::Write, capture.Device()));
    std::vector<BYTE> buffer = MakePage(64, 16, 1, devId).Buffer();
    ASSERT_TRUE(XChgImage(buffer.data(), static_cast<DWORD>(buffer.size()))) << devId;
    // Taken after the first page was accepted; the equal count at the end shows that neither the
    // refused page nor an end of job was written.
    const int calls = capture.calls;
    EndPjlCmd();
    SetLastError(0);
    EXPECT_FALSE(XChgImage(buffer.data(), static_cast<DWORD>(buffer.size()))) << devId;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << devId;
    SetLastError(0);
    // Fails for want of the context, yet it still closes the job, which lets the next round start
    // with a new one.
    EXPECT_FALSE(TerminateImage(nullptr)) << devId;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << devId;
    EXPECT_EQ(capture.calls, calls) << devId;
    EXPECT_FALSE(TerminateImage(nullptr)) << devId;  // the job is gone
  }
}

TEST(ImageExchange, WithoutAJobCallsFail) {
  const std::vector<BYTE> buffer = MakePage(16, 4).Buffer();
  // A well-formed page, so the refusal can only come from the missing job.
  std::vector<BYTE> copy = buffer;
  SetLastError(0);
  EXPECT_FALSE(XChgImage(copy.data(), static_cast<DWORD>(copy.size())));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(0);
  EXPECT_FALSE(TerminateImage(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// The spool writer has no result: its failures are its owner's to see. The library hands on every
// part of the job in order, whatever became of the earlier ones, and its own results stay TRUE.
TEST(ImageExchange, SpoolWriterFailuresAreTheCallersToSee) {
  // With 1 the writer fails from the first part on; with 2 the first page still gets through.
  for (const int failFromCall : {1, 2}) {
    SpoolCapture capture;
    capture.failFromCall = failFromCall;
    ASSERT_TRUE(InitializeImage(u"Doc", &SpoolCapture::Write, capture.Device()));
    for (const unsigned seed : {1u, 2u}) {
      std::vector<BYTE> buffer = MakePage(64, 16, seed).Buffer();
      EXPECT_TRUE(XChgImage(buffer.data(), static_cast<DWORD>(buffer.size()))) << failFromCall;
    }
    EXPECT_TRUE(TerminateImage(nullptr)) << failFromCall;
    EXPECT_TRUE(capture.failed);
    // The job header travels with the first page, so two pages and the end make three calls, not
    // four.
    EXPECT_EQ(capture.calls, 3) << failFromCall;  // each page, then the end of the job
  }
}

TEST(ImageExchange, SecondInitializeContinuesTheJob) {
  SpoolCapture capture;
  ASSERT_TRUE(InitializeImage(u"First", &SpoolCapture::Write, capture.Device()));
  std::vector<BYTE> buffer = MakePage(64, 16, 1).Buffer();
  ASSERT_TRUE(XChgImage(buffer.data(), static_cast<DWORD>(buffer.size())));
  // The callback and device are the same as before, so this counts as the same caller. The open
  // job goes on under its first name and "Second" is not used.
  ASSERT_TRUE(InitializeImage(u"Second", &SpoolCapture::Write, capture.Device()));
  std::vector<BYTE> second = MakePage(64, 16, 2).Buffer();
  ASSERT_TRUE(XChgImage(second.data(), static_cast<DWORD>(second.size())));
  // Filled with a mark so that a digest written by TerminateImage would show.
  WCHAR digest[65] = {u'x'};
  ASSERT_TRUE(TerminateImage(digest));
  EXPECT_EQ(digest[0], u'x');  // the first-page length was dropped: no digest
  const devicesim::ReceivedHostJob received = Decode(capture.bytes);
  EXPECT_EQ(received.pages.size(), 2u);
  EXPECT_NE(capture.bytes.find("\"First\""), std::string::npos);
  // The first and the last match are at the same place, so the line does not occur twice.
  EXPECT_EQ(capture.bytes.find("@PJL ENTER"), capture.bytes.rfind("@PJL ENTER"));  // one job
}

// Global because WriteElsewhere ignores the device value it is given. That lets a test change the
// callback while PrtDev stays the same.
SpoolCapture g_elsewhere;
void WriteElsewhere(LONG_PTR, const void* data, DWORD size) { SpoolCapture::Write(g_elsewhere.Device(), data, size); }

// InitializeImage of another caller (another spool callback or PrtDev) while a job is open: the
// stale job is dropped, with its pending booklet, and nothing more goes to its writer; the new
// job starts clean.
TEST(ImageExchange, AnotherCallerStartsAFreshJob) {
  // Changes one part of the caller's identity at a time: first PrtDev with the same callback, then
  // the callback with the same PrtDev. Either one alone must start a new job.
  for (const bool otherCallback : {false, true}) {
    SpoolCapture first, second;
    // Outlives the rounds and the test, so it is emptied before use.
    g_elsewhere = SpoolCapture{};
    SpoolCapture& target = otherCallback ? g_elsewhere : second;
    ASSERT_TRUE(InitializeImage(u"First", &SpoolCapture::Write, first.Device()));
    std::vector<BYTE> plain = MakePage(64, 16, 1).Buffer();
    ASSERT_TRUE(XChgImage(plain.data(), static_cast<DWORD>(plain.size())));
    TestPage bookletPage = MakePage(64, 16, 2);
    // A booklet page is held back until later pages or the end of the job, so the stale job has
    // something pending when it is dropped.
    bookletPage.header.MultPagePrint = MULTPAGE_BOOKLET;
    std::vector<BYTE> booklet = bookletPage.Buffer();
    ASSERT_TRUE(XChgImage(booklet.data(), static_cast<DWORD>(booklet.size())));
    // Counted after both pages, so any later write to the first capture, even a closing line,
    // would show.
    const int firstCalls = first.calls;

    if (otherCallback) {
      ASSERT_TRUE(InitializeImage(u"Second", &WriteElsewhere, first.Device()));
    } else {
      ASSERT_TRUE(InitializeImage(u"Second", &SpoolCapture::Write, second.Device()));
    }
    const TestPage page = MakePage(48, 16, 3);
    std::vector<BYTE> buffer = page.Buffer();
    ASSERT_TRUE(XChgImage(buffer.data(), static_cast<DWORD>(buffer.size())));
    ASSERT_TRUE(TerminateImage(nullptr));

    EXPECT_EQ(first.calls, firstCalls) << otherCallback;
    const devicesim::ReceivedHostJob received = Decode(target.bytes);
    // One page means that the pending booklet page did not slip into the new job.
    ASSERT_EQ(received.pages.size(), 1u) << otherCallback;
    EXPECT_TRUE(SamePixels(page, received.pages[0]));
    EXPECT_NE(target.bytes.find("@PJL JOB NAME = \"Second\""), std::string::npos);
    EXPECT_TRUE(received.job.endOfJob);
  }
}

TEST(ImageExchange, TemporaryFilesAreGoneAfterTheJob) {
  const std::string job = RunJob(u"Doc", {MakePage(64, 16), MakePage(48, 16)});
  // Makes sure that a job really ran; otherwise an empty folder would prove nothing.
  ASSERT_FALSE(job.empty());
  std::size_t left = 0;
  // The registry's hives stay, with their lock files and their databases' -wal and -shm files.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(platform_testing::CurrentRoot())) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && !name.ends_with(".hive") && !name.ends_with(".lock") &&
        !name.ends_with(".hive-wal") && !name.ends_with(".hive-shm"))
      ++left;
  }
  EXPECT_EQ(left, 0u);
}

}  // namespace
}  // namespace pjltest
