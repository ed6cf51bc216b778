// twainhost as a user runs it: a separate program with no QApplication, the network source and its
// settings file from the build, the simulator's scan box. Each run takes the oldest document; the
// three transfers give the bitmap files the page maker's pictures call for.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devicesim/page_maker.h"
#include "devicesim_testing/simulator_fixture.h"
#include "expected_bitmap.h"
#include "twain_datasource_testing/page_pictures.h"
#include "platform/launcher.h"
#include "platform/registry_key.h"
#include "platform/twain_manager.h"
#include "platform_testing/fresh_root.h"

namespace twain_testing {
namespace {

class TwainHost : public devicesim::testing::SimulatorFixture {
 protected:
  void Configure(devicesim::Simulator& simulator) override {
    pages_ = {devicesim::BlackAndWhite(page_testing::TextLikePicture(301, 90)),
              devicesim::BlackAndWhite(page_testing::TextLikePicture(97, 40))};
    std::vector<devicesim::BoxPage> stored;
    for (const auto& page : pages_)
      stored.push_back({devicesim::MakeTiffPage(page, {.coding = devicesim::PageCoding::Mmr}),
                        static_cast<int>(page.width), static_cast<int>(page.height), 200, 200});
    simulator.GetDevice().Update([&](devicesim::DeviceState& state) {
      devicesim::BoxFolder folder{.folderId = 0x10, .name = "Scans"};
      for (std::uint32_t i = 0; i < 3; ++i)
        folder.documents.push_back({.fileId = 0x100 + i,
                                    .name = "Doc" + std::to_string(i),
                                    .timestamp = "2011/06/30 17:05:0" + std::to_string(i),
                                    .pages = stored});
      state.scanBox.folders = {folder};
    });
  }
  void SetUp() override {
    SimulatorFixture::SetUp();
    // What the installers do: the source registered, its device's address stored under the RegKey
    // of the build's settings file.
    ASSERT_EQ(platform::RegisterTwainSource(u"tavdsnw.dll"), ERROR_SUCCESS);
    platform::RegistryKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"SOFTWARE\\Tervane\\TWAIN Scanner\\Common", KEY_WRITE), ERROR_SUCCESS);
    key.WriteString(u"Server Address", u"127.0.0.1");
    key.WriteDword(u"HTTPPort", HttpPort());
  }

  // Runs twainhost into `out`; its exit code.
  int Run(const std::string& transfer, const std::filesystem::path& out) {
    platform::LaunchRequest request;
    request.program = platform_testing::BinaryFolder() / "twainhost";
    request.arguments = {"--source", "Tervane TWAIN Scanner (Network)", "--transfer", transfer, "--out", out.string()};
    platform::Process process = platform::RealRunner().Run(request);
    EXPECT_TRUE(process.Wait());
    return process.ExitCode().value_or(-1);
  }

  std::vector<devicesim::PageImage> pages_;
};

TEST_F(TwainHost, EachTransferWritesThePagesAsBitmapFiles) {
  const auto root = platform_testing::CurrentRoot();
  for (const char* transfer : {"native", "memory", "file"}) {
    SCOPED_TRACE(transfer);
    ASSERT_EQ(Run(transfer, root / transfer), 0);
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      const auto& page = pages_[i];
      const std::string rows = tavds::FlipRows(tavds::SourceRows(page), (page.width + 31) / 32 * 4);
      EXPECT_TRUE(tavds::FileBytes(root / transfer / ("page-" + std::to_string(i + 1) + ".bmp")) ==
                  tavds::ExpectedBmp(page.width, page.height, 200, rows))
          << i;
    }
    EXPECT_FALSE(std::filesystem::exists(root / transfer / "page-3.bmp"));
  }
  // Every document went with its run: the next finds none.
  EXPECT_EQ(Run("native", root / "none"), 1);
  EXPECT_TRUE(
      GetDevice().Read([](const devicesim::DeviceState& state) { return state.scanBox.folders[0].documents.empty(); }));
}

// Unattended, the source's settings decide: the pages stay black and white at their 200 dpi, and
// twainhost says so for each image.
TEST_F(TwainHost, SaysWhatTheSourceGaveInsteadOfWhatItAsked) {
  const auto out = platform_testing::CurrentRoot() / "asked";
  const std::string command = "'" + (platform_testing::BinaryFolder() / "twainhost").string() +
                              "' --source 'Tervane TWAIN Scanner (Network)' --pixel-type gray --resolution 300"
                              " --out '" +
                              out.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << output;
  std::size_t said = 0, at = 0;
  while ((at = output.find("The source gives pixel type bw, not the gray asked for.\n"
                           "The source gives 200 x 200 dpi, not the 300 dpi asked for.\n",
                           at)) != std::string::npos) {
    ++said;
    ++at;
  }
  EXPECT_EQ(said, pages_.size()) << output;
}

}  // namespace
}  // namespace twain_testing
