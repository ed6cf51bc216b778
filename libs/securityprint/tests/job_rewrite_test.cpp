/*
 * Runs whole job files through the rewrite and compares the result byte by byte. Most cases go
 * through Rewrite, which writes a job, rewrites it in place and reads it back, so they cover the
 * header logic and the file handling together. The tables hold jobs that must change in a given
 * way and jobs that must fail and stay as they were; further tests cover long data and hostile
 * user names.
 */
#include "job_rewrite.h"

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform_testing/fresh_root.h"

namespace toolface {
namespace {

const std::string kUel = "\x1b%-12345X";

// Reads the file back whatever the result was, so that a failed rewrite can be checked for leaving
// the job alone. The file helpers return an error, hence EXPECT_FALSE.
std::string Rewrite(const std::string& job, const std::string& user, RewriteResult& result) {
  const auto file = platform_testing::CurrentRoot() / "job.prn";
  EXPECT_FALSE(platform::WriteFileAtomically(file, job));
  result = RewriteJobFile(file, user);
  std::string bytes;
  EXPECT_FALSE(platform::ReadWholeFile(file, bytes));
  return bytes;
}

TEST(JobRewriteTest, TurnsSecurityOnAndNamesTheUserWhereTheJobNeedsIt) {
  // The literal is split because "E" is a hex digit and would otherwise become part of the \x1b
  // escape.
  const std::string pcl =
      "\x1b"
      "E\x1b&l1X";
  const struct {
    const char* what;
    std::string job, expected;
  } cases[] = {
      {"OFF becomes ON in place, the user follows it",
       kUel + "@PJL JOB\r\n@PJL SET SECURITY = OFF\r\n@PJL ENTER LANGUAGE = PCL\r\n" + pcl,
       kUel + "@PJL JOB\r\n@PJL SET SECURITY = ON \r\n@PJL SET USERNAME = \"alice\"\r\n@PJL ENTER LANGUAGE = PCL\r\n" +
           pcl},
      {"a PCL job gets SECURITY before its ENTER LANGUAGE line",
       kUel + "@PJL JOB\r\n@PJL ENTER LANGUAGE = PCL\r\n" + pcl,
       kUel + "@PJL JOB\r\n@PJL SET SECURITY = ON\r\n@PJL SET USERNAME = \"alice\"\r\n@PJL ENTER LANGUAGE = PCL\r\n" +
           pcl},
      {"a GDI job gets SECURITY after its ENTER LANGUAGE line",
       kUel + "@PJL\r\n@PJL ENTER LANGUAGE = GDIP\r\n@PJL SET PAPER = A4\r\nDATA",
       kUel + "@PJL\r\n@PJL ENTER LANGUAGE = GDIP\r\n@PJL SET SECURITY = ON\r\n@PJL SET USERNAME = \"alice\"\r\n@PJL "
              "SET PAPER = A4\r\nDATA"},
      {"a host-rendered job keeps the user it names",
       kUel + "@PJL\r\n@PJL ENTER LANGUAGE = GDIP\r\n@PJL SET SECURITY = off\r\n@PJL SET USERNAME = \"bob\"\r\nDATA",
       kUel + "@PJL\r\n@PJL ENTER LANGUAGE = GDIP\r\n@PJL SET SECURITY = ON \r\n@PJL SET USERNAME = \"bob\"\r\nDATA"},
      {"a job already asking for it stays as it is",
       kUel + "@PJL SET SECURITY = ON\n@PJL SET USERNAME = \"bob\"\n@PJL ENTER LANGUAGE = PCL\n" + pcl,
       kUel + "@PJL SET SECURITY = ON\n@PJL SET USERNAME = \"bob\"\n@PJL ENTER LANGUAGE = PCL\n" + pcl},
      {"an empty USERNAME names no one", kUel + "@PJL SET USERNAME = \"\"\r\n@PJL ENTER LANGUAGE = PCL\r\n",
       kUel + "@PJL SET USERNAME = \"\"\r\n@PJL SET SECURITY = ON\r\n@PJL SET USERNAME = \"alice\"\r\n@PJL ENTER "
              "LANGUAGE = PCL\r\n"},
  };
  // The user is "alice" throughout, so "bob" in an expected job shows that a name already there
  // was kept.
  for (const auto& c : cases) {
    RewriteResult result;
    EXPECT_EQ(Rewrite(c.job, "alice", result), c.expected) << c.what;
    EXPECT_EQ(result, RewriteResult::Done) << c.what;
  }
}

// Each failure has its own result, and the expected bytes are the job itself.
TEST(JobRewriteTest, AJobItCannotRewriteFailsAndStaysUnchanged) {
  const struct {
    const char* what;
    std::string job;
    RewriteResult result;
  } cases[] = {
      {"no ENTER LANGUAGE",
       kUel + "@PJL JOB\r\n@PJL SET SECURITY = OFF\r\n\x1b"
              "E data",
       RewriteResult::NoLanguage},
      {"no PJL at all", "%!PS-Adobe-3.0\n", RewriteResult::NoLanguage},
      {"empty", "", RewriteResult::NoLanguage},
      {"ENTER LANGUAGE after the data began", kUel + "@PJL JOB\r\nDATA\r\n@PJL ENTER LANGUAGE = PCL\r\n",
       RewriteResult::NoLanguage},
      {"a SECURITY that is neither", kUel + "@PJL SET SECURITY = MAYBE\r\n@PJL ENTER LANGUAGE = PCL\r\n",
       RewriteResult::BadSecurity},
      {"an endless PJL line", kUel + "@PJL COMMENT " + std::string(kMaxHeaderBytes + 10, 'x'),
       RewriteResult::HeaderTooLong},
  };
  // The endless line has no line feed and is longer than the header limit, which tells it from a
  // short job that merely ends in a PJL line.
  for (const auto& c : cases) {
    RewriteResult result;
    EXPECT_EQ(Rewrite(c.job, "alice", result), c.job) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
  }
  // There is no file to open here, so the rewrite fails before any header is looked at.
  EXPECT_EQ(RewriteJobFile(platform_testing::CurrentRoot() / "missing.prn", "alice"), RewriteResult::FileError);
}

// The data is longer than the part read for the header and than several copy blocks, so a byte
// lost or repeated where two reads meet would show.
TEST(JobRewriteTest, KeepsEveryByteAfterTheHeader) {
  std::string data(300000, '\0');
  // 31 is odd, so the pattern runs through all 256 byte values, including zero and the line feed.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 31) % 256);
  RewriteResult result;
  const std::string rewritten =
      Rewrite(kUel + "@PJL SET SECURITY = OFF\r\n@PJL ENTER LANGUAGE = PCL\r\n" + data, "alice", result);
  ASSERT_EQ(result, RewriteResult::Done);
  const std::string header =
      kUel + "@PJL SET SECURITY = ON \r\n@PJL SET USERNAME = \"alice\"\r\n@PJL ENTER LANGUAGE = PCL\r\n";
  EXPECT_EQ(rewritten.substr(0, header.size()), header);
  // Compared inside EXPECT_TRUE so that a failure does not print 300000 bytes.
  EXPECT_TRUE(rewritten.substr(header.size()) == data);
}

TEST(JobRewriteTest, AUserNameCanNeitherEndItsValueNorAddALine) {
  // The quote, carriage return and line feed become three underscores, DEL and the tab two. The
  // text after them stays, but only as part of the name.
  EXPECT_EQ(PjlQuotedValue("eve\"\r\n@PJL SET COPIES = 99\x7f\t"), "eve___@PJL SET COPIES = 99__");
  EXPECT_EQ(PjlQuotedValue("J\xc3\xbcrgen"), "J\xc3\xbcrgen");  // UTF-8 stays
  RewriteResult result;
  // The same name through the whole rewrite: COPIES ends up inside the quoted value and not on a
  // line of its own.
  const std::string job = Rewrite(kUel + "@PJL ENTER LANGUAGE = PCL\r\n", "eve\"\r\n@PJL SET COPIES = 99", result);
  EXPECT_EQ(job, kUel +
                     "@PJL SET SECURITY = ON\r\n@PJL SET USERNAME = \"eve___@PJL SET COPIES = 99\"\r\n"
                     "@PJL ENTER LANGUAGE = PCL\r\n");
}

}  // namespace
}  // namespace toolface
