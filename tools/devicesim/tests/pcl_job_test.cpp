// PCL jobs sent to the RAW port with the job receiver attached: PJL around a PCL XL or PCL 5e
// stream written by hand from the language references (and one printed by ghostscript) is kept
// with its listing; a malformed one is kept refused, with what is wrong and its byte offset.
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "devicesim/host_job_receiver.h"
#include "devicesim_testing/raw_sender.h"
#include "devicesim_testing/simulator_fixture.h"

namespace devicesim {
namespace {

namespace fs = std::filesystem;

const std::string kUel = "\x1b%-12345X";

// An XL stream: the header, then BeginSession (600 x 600 units an inch, no error report), one
// BeginPage (portrait, A4, default source), EndPage, EndSession.
const std::string kXlHeader = ") HP-PCL XL;2;0;Comment by hand\n";
const std::string kXlSession(
    "\xD1\x58\x02\x58\x02\xF8\x89\xC0\x00\xF8\x86\xC0\x00\xF8\x8F\x41"
    "\xC0\x00\xF8\x28\xC0\x02\xF8\x25\xC0\x00\xF8\x26\x43",
    29);
const std::string kXlEnd = "\x44\x42";

// A PCL 5e stream: reset, A4 portrait, a cursor move and text, form feed, reset.
const std::string kPcl5 =
    "\x1B"
    "E\x1B&l26a0O\x1B&a100h200VHi\f\x1B"
    "E";

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PclJobTest : public testing::SimulatorFixture {
 protected:
  void SetUp() override {
    SimulatorFixture::SetUp();
    folder_ = fs::temp_directory_path() / ("devicesim-pcl-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    AttachHostJobReceiver(Sim(), folder_);
    // Handlers run in order: this one runs once the receiver has written the job's files.
    Sim().Raw().AddJobHandler([this](const ReceivedJob&) {
      const std::lock_guard lock(mutex_);
      ++handled_;
      changed_.notify_all();
    });
  }
  void TearDown() override {
    SimulatorFixture::TearDown();
    fs::remove_all(folder_);
  }

  // Sends one job and returns its report once the receiver has kept it.
  std::string Print(const std::string& bytes) {
    testing::SendRawJob(Sim().RawPortNumber(), bytes);
    std::unique_lock lock(mutex_);
    const std::size_t number = ++sent_;
    EXPECT_TRUE(changed_.wait_for(lock, std::chrono::seconds(60), [&] { return handled_ >= number; }));
    const std::string stem = "job-" + std::to_string(number);
    EXPECT_EQ(Read(folder_ / (stem + ".prn")), bytes);
    return Read(folder_ / (stem + ".txt"));
  }

  fs::path folder_;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t handled_ = 0;
  std::size_t sent_ = 0;
};

TEST_F(PclJobTest, KeepsAWellFormedJobWithItsPjlFieldsAndListing) {
  const struct {
    const char* name;
    std::string job;
    std::vector<std::string> lines;  // in the report, in this order
  } cases[] = {
      {"PCL XL, CR LF",
       kUel + "@PJL JOB NAME = \"letter\"\r\n@PJL SET USERNAME = \"ann\"\r\n@PJL ENTER LANGUAGE = PCLXL\r\n" +
           kXlHeader + kXlSession + kXlEnd + kUel + "@PJL EOJ NAME = \"letter\"\r\n" + kUel,
       {"language: PCLXL", "job name: letter", "user: ann", "streams: 1 (listed, not rendered)", "pages: 0",
        "end of job: yes", "  ENTER LANGUAGE = PCLXL", "  EOJ NAME = letter",
        "listing:", "  HP-PCL XL 2.0 little-endian Comment by hand",
        "  BeginSession UnitsPerMeasure=(600,600) Measure=0 ErrorReport=0",
        "  BeginPage Orientation=0 MediaSize=2 MediaSource=0", "  EndPage", "  EndSession"}},
      {"PCL 5e, LF alone, the command on the exit's line",
       kUel + "@PJL JOB\n@PJL ENTER LANGUAGE=PCL\n" + kPcl5 + kUel + "@PJL EOJ\n" + kUel,
       {"language: PCL", "streams: 1 (listed, not rendered)", "  ENTER LANGUAGE = PCL", "  EOJ", "listing:", "  ESC E",
        "  ESC &l26A", "  ESC &l0O", "  ESC &a100H", "  ESC &a200V", "  text \"Hi\\x0C\"", "  ESC E"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string report = Print(c.job);
    EXPECT_EQ(report.find("refused"), std::string::npos) << report;
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      const std::size_t found = report.find("\n" + line + "\n", at);
      ASSERT_NE(found, std::string::npos) << "no line \"" << line << "\" in order in\n" << report;
      at = found + 1;
    }
  }
}

// Ghostscript writes its PCL XL with PJL but without "@PJL EOJ": the test closes the job.
TEST_F(PclJobTest, KeepsAJobGhostscriptWrote) {
  const fs::path ps = folder_.string() + ".ps", pxl = folder_.string() + ".pxl";
  std::ofstream(ps) << "%!PS\n100 100 moveto 300 400 lineto stroke showpage\n";
  const std::string command =
      "gs -q -dSAFER -dBATCH -dNOPAUSE -r600 -sPAPERSIZE=a4 -sDEVICE=pxlmono -sOutputFile=" + pxl.string() + " " +
      ps.string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command << " (ghostscript is in scripts/packages.txt)";
  const std::string printed = Read(pxl);
  fs::remove(ps);
  fs::remove(pxl);
  ASSERT_TRUE(printed.ends_with(kUel));
  const std::string report = Print(printed + "@PJL EOJ\r\n" + kUel);
  EXPECT_EQ(report.find("refused"), std::string::npos) << report;
  for (const char* line :
       {"\nlanguage: PCLXL\n", "\n  BeginSession ", "\n  BeginPage ", "\n  EndPage", "\n  EndSession\n"})
    EXPECT_NE(report.find(line), std::string::npos) << line << " not in\n" << report;
}

TEST_F(PclJobTest, RefusesAMalformedJobWithItsOffset) {
  const std::string enterXl = kUel + "@PJL JOB\r\n@PJL ENTER LANGUAGE = PCLXL\r\n";
  const std::string session = enterXl + kXlHeader + kXlSession;
  const std::string enterPcl = kUel + "@PJL ENTER LANGUAGE = PCL\n";
  const struct {
    const char* name;
    std::string job;
    std::size_t at;
  } cases[] = {
      // An attribute's value without its id: the stream ends inside an operator.
      {"cut stream", session + "\xC0\x01", session.size()},
      {"cut stream before its exit", session + kXlEnd, session.size() + kXlEnd.size()},
      {"without @PJL EOJ", session + kXlEnd + kUel, session.size() + kXlEnd.size() + kUel.size()},
      {"unknown XL operator", session + "\x45" + kXlEnd + kUel + "@PJL EOJ\r\n" + kUel, session.size()},
      {"unknown PCL escape",
       enterPcl +
           "\x1B"
           "E\x1B&z5Q" +
           kUel + "@PJL EOJ\n" + kUel,
       enterPcl.size() + 2},
      {"no stream after ENTER LANGUAGE", enterXl + kUel + "@PJL EOJ\r\n" + kUel, enterXl.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string report = Print(c.job);
    const std::size_t refused = report.find("\nrefused: ");
    ASSERT_NE(refused, std::string::npos) << report;
    EXPECT_NE(report.find("(at byte " + std::to_string(c.at) + ")\n", refused), std::string::npos) << report;
  }
}

}  // namespace
}  // namespace devicesim
