// The job digest: formed by the codec library, the same on the host and on the device.
#include <gtest/gtest.h>

#include <cstring>

#include "job_helpers.h"
#include "platform/text.h"

namespace pjltest {
namespace {

// Compares the digest a job carries with the one the simulated device works out. RunJob hands back
// the digest beside the job's bytes, and Decode checks those bytes against the users held in a
// DeviceState. A printer job must carry no digest line, and the two digest calls are also run on
// their own to pin their buffer limits.
TEST(JobDigest, EmptyPasswordStillGivesSixtyFourDigitsTheDeviceAccepts) {
  TestPage page = MakePage(64, 16, 1, PI_DEVID_FAX);
  page.header.IsSupportedPrinter = 1;
  const std::u16string user = u"guest";
  std::copy(user.begin(), user.end(), page.header.FaxUserName);
  std::u16string digest;
  const std::string job = RunJob(u"Fax", {page}, &digest);
  EXPECT_EQ(digest.size(), 64u);
  EXPECT_NE(job.find("@PJL SET DIGEST=" + platform::WideToUtf8(digest) + "\r\n"), std::string::npos);
  devicesim::DeviceState state;
  state.users.push_back({"guest", "", "Guest", ""});
  EXPECT_EQ(Decode(job, state).digest, devicesim::DigestCheck::Match);
  // The job bytes stay the same and only the device's password changes, so the verdict hangs on
  // the password.
  state.users[0].password = "other";
  EXPECT_EQ(Decode(job, state).digest, devicesim::DigestCheck::Mismatch);
}

TEST(JobDigest, PrinterJobsCarryNoDigestLine) {
  const std::string job = RunJob(u"Doc", {MakePage(64, 16)});
  EXPECT_EQ(job.find("DIGEST"), std::string::npos);
  EXPECT_EQ(Decode(job).digest, devicesim::DigestCheck::Absent);
}

TEST(JobDigest, ShortLengthsAndSmallBuffers) {
  WCHAR wide[65];
  std::fill(std::begin(wide), std::end(wide), u'#');
  EXPECT_FALSE(GetDigest2(wide, 65, 1));
  EXPECT_EQ(wide[0], u'#');  // unchanged
  EXPECT_TRUE(GetDigest2(wide, 65, 1234));
  EXPECT_EQ(platform::WideToUtf8(wide), devicesim::ExpectedJobDigest("", 1234));

  char narrow[65];
  std::memset(narrow, '#', sizeof narrow);
  // Size 9 holds 8 digits and the terminator: indexes 0 to 8 are written and index 9 keeps its
  // fill.
  EXPECT_TRUE(GetDigestA2(narrow, 9, 1234));
  EXPECT_EQ(std::string(narrow), devicesim::ExpectedJobDigest("", 1234).substr(0, 8));
  EXPECT_EQ(narrow[9], '#');  // nothing past the size given
}

}  // namespace
}  // namespace pjltest
