// Pages the encoder codes to nothing. No real coder does that, so this program stands in front of
// TAVSEALR's FaxEncodeInit and FaxEncodeFree (an executable's definitions come first in the
// dynamic linker's lookup): it lets the real coder work and then empties the page file. The
// library must send such a page as an empty data block and fail the job's first page.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "page_fixture.h"
#include "tavsealr/tavsealr.h"

namespace {

bool g_emptyPages = false;
int g_pageFile = -1;

template <class F>
F Real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

SUITE_EXPORT BOOL FaxEncodeInit(void* state, LONG width, LONG height, LONG level, DWORD coding, DWORD resolution,
                                SealrWriteProc write, SealrReadProc read, SealrSeekProc seek, HANDLE file) {
  static const auto real = Real<PFN_FaxEncodeInit>("FaxEncodeInit");
  g_pageFile = static_cast<int>(reinterpret_cast<LONG_PTR>(file));
  return real(state, width, height, level, coding, resolution, write, read, seek, file);
}

SUITE_EXPORT BOOL FaxEncodeFree(void* state) {
  static const auto real = Real<PFN_FaxEncodeFree>("FaxEncodeFree");
  const BOOL ok = real(state);
  if (ok && g_emptyPages && ::ftruncate(g_pageFile, 0) != 0) return FALSE;
  return ok;
}

namespace pjltest {
namespace {

TEST(CoderFault, APageCodedToNothingIsAnEmptyBlockAndFailsTheFirstPage) {
  SpoolCapture capture;
  ASSERT_TRUE(InitializeImage(u"Empty", &SpoolCapture::Write, capture.Device()));
  std::vector<BYTE> first = MakePage(64, 16, 1).Buffer();
  g_emptyPages = true;
  EXPECT_FALSE(XChgImage(first.data(), static_cast<DWORD>(first.size())));
  g_emptyPages = false;
  std::vector<BYTE> second = MakePage(64, 16, 2).Buffer();
  EXPECT_TRUE(XChgImage(second.data(), static_cast<DWORD>(second.size())));
  WCHAR digest[65] = {u'x'};
  EXPECT_TRUE(TerminateImage(digest));
  EXPECT_EQ(digest[0], u'x');  // no data length for a digest
  const std::string job = WithoutData(capture.bytes);
  EXPECT_NE(job.find("@PJL SET PAPER = A4\r\n@PJL SET GDILENGTH = <n>\r\nPICDATA[<data>]\r\n"
                     "@PJL SET GDILENGTH = <n>\r\nPICDATA[<data>]\r\n@PJL EOJ"),
            std::string::npos)
      << job;
  EXPECT_NE(capture.bytes.find("@PJL SET GDILENGTH = 0\r\nPICDATA[]\r\n@PJL SET GDILENGTH = "), std::string::npos);
}

}  // namespace
}  // namespace pjltest
