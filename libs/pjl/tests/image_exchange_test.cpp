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

struct TurnCase {
  const char* name;
  SHORT rotate;
  SHORT paper;
  bool right;
};

void PrintTo(const TurnCase& value, std::ostream* out) { *out << value.name; }

class TurnedPages : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnedPages, DecodeAsTheTurnedPicture) {
  TestPage page = MakePage(200, 136, 7);  // neither side a multiple of 16 after the turn
  page.info.BmpRotate = GetParam().rotate;
  page.header.Paper = GetParam().paper;
  const std::string job = RunJob(u"Turned", {page});
  EXPECT_NE(job.find("@PJL SET PAPERWIDTH = 136\r\n@PJL SET PAPERLENGTH = 200\r\n"), std::string::npos);
  const devicesim::ReceivedHostJob received = Decode(job);
  ASSERT_EQ(received.pages.size(), 1u);
  EXPECT_TRUE(SamePixels(Turned(page, GetParam().right), received.pages[0]));
}

INSTANTIATE_TEST_SUITE_P(Cases, TurnedPages,
                         ::testing::Values(TurnCase{"ByPaperA4Left", 1, 0, false},
                                           TurnCase{"ByPaperA5Right", 1, 1, true},
                                           TurnCase{"ByPaperHalfLetterRight", 1, 12, true},
                                           TurnCase{"Left", 2, 0, false}, TurnCase{"Right", 3, 0, true},
                                           TurnCase{"OtherValueLeft", 5, 1, false}),
                         [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

TEST(ImageExchange, RowsFollowTheSixteenBitWidthRule) {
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
  EXPECT_EQ(job.substr(0, 4), std::string("II*\0", 4));
  EXPECT_EQ(job.substr(job.size() - 19), "@PJL EOJ\r\n\x1b%-12345X");
  EXPECT_EQ(job.find("@PJL ENTER"), std::string::npos);
  const devicesim::ReceivedHostJob received = Decode(job);
  ASSERT_EQ(received.pages.size(), 2u);
  EXPECT_TRUE(SamePixels(pages[0], received.pages[0]));
  EXPECT_TRUE(SamePixels(pages[1], received.pages[1]));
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
  cases.push_back({"records cut short", buffer, 700});
  cases.push_back({"rows cut short", buffer, static_cast<DWORD>(buffer.size() - 1)});
  for (const auto& [name, field, value] : std::vector<std::tuple<const char*, std::size_t, INT>>{
           {"length beyond the rows", offsetof(PAGEHEADER, Length), static_cast<INT>(62 + good.rows.size() + 2)},
           {"length below the header", offsetof(PAGEHEADER, Length), 10},
           {"zero width", offsetof(PAGEHEADER, Width), 0},
           {"negative height", offsetof(PAGEHEADER, Height), -16},
           {"height beyond the rows", offsetof(PAGEHEADER, Height), 17}}) {
    BadCase bad{name, buffer, static_cast<DWORD>(buffer.size())};
    if (field == offsetof(PAGEHEADER, Length)) {
      std::memcpy(bad.buffer.data() + 128 + field, &value, sizeof value);
    } else {
      const SHORT shortValue = static_cast<SHORT>(value);
      std::memcpy(bad.buffer.data() + 128 + field, &shortValue, sizeof shortValue);
    }
    cases.push_back(bad);
  }
  for (BadCase& bad : cases) {
    SetLastError(0);
    EXPECT_FALSE(XChgImage(bad.buffer.data(), bad.size)) << bad.name;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << bad.name;
  }
  EXPECT_FALSE(XChgImage(nullptr, 5000));
  EXPECT_EQ(capture.bytes, "");  // nothing of a refused page reached the spooler

  std::vector<BYTE> copy = buffer;
  EXPECT_TRUE(XChgImage(copy.data(), static_cast<DWORD>(copy.size())));
  EXPECT_TRUE(TerminateImage(nullptr));
  const devicesim::ReceivedHostJob received = Decode(capture.bytes);
  ASSERT_EQ(received.pages.size(), 1u);
  EXPECT_TRUE(SamePixels(good, received.pages[0]));
}

TEST(ImageExchange, WithoutAJobCallsFail) {
  const std::vector<BYTE> buffer = MakePage(16, 4).Buffer();
  std::vector<BYTE> copy = buffer;
  SetLastError(0);
  EXPECT_FALSE(XChgImage(copy.data(), static_cast<DWORD>(copy.size())));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(0);
  EXPECT_FALSE(TerminateImage(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

struct SpoolFailure {
  const char* name;
  int failFromCall;
  DWORD take;
  bool pageFails;
};

void PrintTo(const SpoolFailure& value, std::ostream* out) { *out << value.name; }

class FailingSpool : public ::testing::TestWithParam<SpoolFailure> {};

TEST_P(FailingSpool, IsReportedNotRetried) {
  SpoolCapture capture;
  capture.failFromCall = GetParam().failFromCall;
  capture.takeWhenFailing = GetParam().take;
  ASSERT_TRUE(InitializeImage(u"Doc", &SpoolCapture::Write, capture.Device()));
  std::vector<BYTE> buffer = MakePage(64, 16).Buffer();
  SetLastError(0);
  EXPECT_EQ(XChgImage(buffer.data(), static_cast<DWORD>(buffer.size())), GetParam().pageFails ? FALSE : TRUE);
  if (GetParam().pageFails) {
    EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
  }
  const int callsAfterPage = capture.calls;
  EXPECT_FALSE(TerminateImage(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
  EXPECT_EQ(capture.calls, GetParam().pageFails ? callsAfterPage : callsAfterPage + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingSpool,
                         ::testing::Values(SpoolFailure{"PageWritesNothing", 1, 0, true},
                                           SpoolFailure{"PageWritesPart", 1, 10, true},
                                           SpoolFailure{"EndWritesNothing", 2, 0, false}),
                         [](const ::testing::TestParamInfo<SpoolFailure>& info) {
                           return std::string(info.param.name);
                         });

TEST(ImageExchange, SecondInitializeContinuesTheJob) {
  SpoolCapture capture;
  ASSERT_TRUE(InitializeImage(u"First", &SpoolCapture::Write, capture.Device()));
  std::vector<BYTE> buffer = MakePage(64, 16, 1).Buffer();
  ASSERT_TRUE(XChgImage(buffer.data(), static_cast<DWORD>(buffer.size())));
  ASSERT_TRUE(InitializeImage(u"Second", &SpoolCapture::Write, capture.Device()));
  std::vector<BYTE> second = MakePage(64, 16, 2).Buffer();
  ASSERT_TRUE(XChgImage(second.data(), static_cast<DWORD>(second.size())));
  WCHAR digest[65] = {u'x'};
  ASSERT_TRUE(TerminateImage(digest));
  EXPECT_EQ(digest[0], u'x');  // the first-page length was dropped: no digest
  const devicesim::ReceivedHostJob received = Decode(capture.bytes);
  EXPECT_EQ(received.pages.size(), 2u);
  EXPECT_NE(capture.bytes.find("\"First\""), std::string::npos);
  EXPECT_EQ(capture.bytes.find("@PJL ENTER"), capture.bytes.rfind("@PJL ENTER"));  // one job
}

TEST(ImageExchange, TemporaryFilesAreGoneAfterTheJob) {
  const std::string job = RunJob(u"Doc", {MakePage(64, 16), MakePage(48, 16)});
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
