// The security print test on a queue of this driver: Toolface starts the real rundll32, which
// draws the queue's test page through the driver; Toolface secures the PJL the driver wrote and
// sends the job to the device simulator, which decodes it.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/launcher.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform_testing/fresh_root.h"
#include "raster_testing/raster_queue.h"
#include "securityprint/toolface.h"

namespace {

using raster_testing::DefaultRecord;
using raster_testing::kQueue;

// Programs started by name run from the build's folder, as installed programs run from the path.
class BuiltProgramRunner : public platform::Runner {
 public:
  platform::Process Run(const platform::LaunchRequest& request) override {
    platform::LaunchRequest built = request;
    if (request.kind == platform::LaunchRequest::Kind::Start)
      built.program = platform_testing::BinaryFolder() / request.program;
    return platform::RealRunner().Run(built);
  }
};

void SetDword(HKEY key, const char16_t* name, DWORD value) {
  ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), 0);
}

// The rows of `page` that hold a black pixel, as runs of rows: one run a line of text.
std::size_t InkedRowRuns(const devicesim::PageImage& page) {
  std::size_t runs = 0;
  bool previous = false;
  for (std::uint32_t y = 0; y < page.height; ++y) {
    bool inked = false;
    for (std::uint32_t x = 0; x < page.width && !inked; ++x) inked = !page.White(x, y);
    if (inked && !previous) ++runs;
    previous = inked;
  }
  return runs;
}

class ToolfaceOnRasterQueue : public raster_testing::RasterQueueTest {
 protected:
  void SetUp() override {
    RasterQueueTest::SetUp();
    toolface_ = platform::Library::LoadFrom(platform_testing::BinaryFolder(), "Toolface.dll");
    ASSERT_TRUE(toolface_);
    // The simulator's RAW port in place of 9100; waits long enough for a program to start.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Pellan\\Toolface", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              0);
    SetDword(key, u"RawPort", Sim().RawPortNumber());
    SetDword(key, u"WaitTimeout", 60000);
    SetDword(key, u"PollInterval", 20);
    SetDword(key, u"SendTimeout", 30);
    RegCloseKey(key);
  }

  void TearDown() override {
    toolface_.Free();
    RasterQueueTest::TearDown();
  }

  BuiltProgramRunner runner_;
  platform::ScopedRunner scoped_{runner_};
  platform::Library toolface_;
};

TEST_F(ToolfaceOnRasterQueue, TheDriversTestPageReachesTheDeviceAsASecureJob) {
  Store(*DefaultRecord(), 9);  // A4
  const auto test = toolface_.Bind<PFN_TestSecurityPrintA>("TestSecurityPrintA");
  ASSERT_TRUE(test);
  ASSERT_TRUE(test("127.0.0.1", "Raster Queue", "alice"));

  // The driver's header with its security switched on and the user added after it.
  const std::string uel = "\x1b%-12345X";
  const std::string raw = RawJob();
  const std::string secured = uel +
                              "@PJL \r\n@PJL ENTER LANGUAGE = GDIP\r\n@PJL SET SECURITY = ON \r\n"
                              "@PJL SET USERNAME = \"alice\"\r\n@PJL JOB NAME";
  EXPECT_EQ(raw.substr(0, secured.size()), secured);

  // The job decodes as the device reads it: one page, its four lines of text drawn.
  const auto job = Job();
  EXPECT_EQ(job.job.language, "GDIP");
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_EQ(InkedRowRuns(job.pages[0]), 4u);  // title, printer, driver and port names
  EXPECT_EQ(Sim().Raw().Jobs().size(), 1u);   // only the secured job: the queue's own port had none
}

}  // namespace
