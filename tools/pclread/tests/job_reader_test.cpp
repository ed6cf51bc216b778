// A job as the device receives it: universal exits and PJL lines around a PCL XL stream.
#include "pclread/job_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kExit = "\x1B%-12345X";

std::vector<std::string> Read(const std::string& job) {
  return pclread::ReadJob(std::vector<std::uint8_t>(job.begin(), job.end())).lines;
}

// Gives the offset carried by the ReadError that the job causes. A job that reads cleanly records
// a failure and gives 0, which no expectation here can match, because the expected offsets start
// at the 9 bytes of kExit.
std::size_t ErrorOffset(const std::string& job) {
  try {
    Read(job);
  } catch (const pclread::ReadError& error) {
    return error.offset();
  }
  ADD_FAILURE() << "read without error";
  return 0;
}

TEST(JobReader, ListsPjlLinesAndTheStreamTheyEnter) {
  for (const std::string lineEnd : {"\r\n", "\n"}) {
    const std::string job = kExit + "@PJL JOB NAME=\"a\"" + lineEnd + "@PJL ENTER LANGUAGE = PCLXL" + lineEnd +
                            ") HP-PCL XL;2;0;x\n\x85" + kExit + "@PJL EOJ" + lineEnd + kExit;
    EXPECT_EQ(Read(job),
              (std::vector<std::string>{"UEL", "@PJL JOB NAME=\"a\"", "@PJL ENTER LANGUAGE = PCLXL",
                                        "HP-PCL XL 2.0 little-endian x", "NewPath", "UEL", "@PJL EOJ", "UEL"}));
  }
}

TEST(JobReader, ReportsErrorsAtTheirOffsetInTheWholeJob) {
  const std::string enter = kExit + "@PJL ENTER LANGUAGE=PCLXL\n";
  const std::string header = ") HP-PCL XL;2;0\n";
  // 0x85 reads as NewPath, so the unknown 0x45 lies one byte past the header.
  EXPECT_EQ(ErrorOffset(enter + header + "\x85\x45"), enter.size() + header.size() + 1);
  // 0xB1 must be followed by its data block. The exit's escape byte stands there instead, so that
  // byte's offset is reported.
  EXPECT_EQ(ErrorOffset(enter + header + "\xB1" + kExit), enter.size() + header.size() + 1);
  EXPECT_EQ(ErrorOffset(kExit + "@PJL ENTER LANGUAGE=POSTSCRIPT\n"), kExit.size());
  // PJL faults are reported at the start of their line, even when the cause is a missing line feed
  // at its end or a control byte inside it.
  EXPECT_EQ(ErrorOffset(kExit + "@PJL EOJ"), kExit.size());
  EXPECT_EQ(ErrorOffset(kExit + "@PJL E\x01OJ\n"), kExit.size());
  EXPECT_EQ(ErrorOffset(kExit + "PJL\n"), kExit.size());
}

}  // namespace
