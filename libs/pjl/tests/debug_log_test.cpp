// The debug log, on a copy of the library in the test's own folder: nothing without "QLOG",
// UTF-16 lines with the password masked, the purge of old logs and the cut of a large one; and the
// codec helpers of a copy without the codec beside it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "tavpjlkit/tavpjlkit.h"

namespace {

namespace fs = std::filesystem;

// Each test works on its own copy of the library, because the log folder and the codec are looked
// for beside the loaded file. Load comes first: it sets folder_ and library_, which the other
// helpers use. Functions are reached through Export, so that the calls go to the copy.
class DebugLog : public ::testing::Test {
 protected:
  // Copies the library (and what it loads from its folder, the codec only when asked) and loads
  // the copy.
  void Load(bool withFolder, bool withCodec = true) {
    folder_ = platform_testing::CurrentRoot() / "module";
    fs::create_directories(folder_);
    std::vector<const char*> names = {"TAVPJLKIT.so", "TAVSEALR.so"};
    if (withCodec) names.insert(names.end(), {"tavcodec.so", "tavcodec.ini"});
    for (const char* name : names) fs::copy_file(platform_testing::BinaryFolder() / name, folder_ / name);
    // No error if the folder is already there, which the purge test relies on.
    if (withFolder) fs::create_directory(LogFolder());
    // RTLD_LOCAL keeps the copy's symbols from serving other libraries' lookups.
    library_ = ::dlopen((folder_ / "TAVPJLKIT.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << ::dlerror();
  }
  void TearDown() override {
    // The handle is still null when Load failed before or at the dlopen.
    if (library_ != nullptr) ::dlclose(library_);
  }
  template <class F>
  F* Export(const char* name) {
    // The type comes from the header's declaration, so a call is checked against it although the
    // symbol is found by name.
    return reinterpret_cast<F*>(::dlsym(library_, name));
  }
  fs::path LogFolder() const { return folder_ / "QLOG"; }
  fs::path TodaysLog() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y%m%d", &local);
    return LogFolder() / (std::string("TAVPJLKIT Call tavpjlkit_log_tests ") + date + ".LOG");
  }
  // Reads the log as UTF-16 units in the machine's byte order and gives UTF-8, so tests can search
  // it with plain strings. A missing log gives an empty text.
  std::string LogText() const {
    std::ifstream in(TodaysLog(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string wide(bytes.size() / 2, u'\0');
    std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
    return platform::WideToUtf8(wide);
  }
  // A one-page fax job whose page header holds `password`.
  void FaxJob(const std::u16string& password) {
    auto init = Export<decltype(InitializeImage)>("InitializeImage");
    auto exchange = Export<decltype(XChgImage)>("XChgImage");
    auto terminate = Export<decltype(TerminateImage)>("TerminateImage");
    // The rows take 2 * 4 bytes: 16 pixels are 2 bytes, times 4 rows. The same 8 bytes are counted
    // in header.Length below, so a new size must change both. The 0xFF fill makes the page white.
    std::vector<BYTE> buffer(PAGE_RECORDS_SIZE + 2 * 4, 0xFF);
    PAGEINFO info{};
    info.DevId = PI_DEVID_FAX;
    PAGEHEADER header{};
    header.Width = 16;
    header.Height = 4;
    header.Length = 62 + 8;
    header.Resolution = 200;
    // No terminator is copied; the zeroed header supplies it, so the password must be shorter than
    // the field.
    std::copy(password.begin(), password.end(), header.UserPassword);
    std::memcpy(buffer.data(), &info, sizeof info);
    std::memcpy(buffer.data() + 128, &header, sizeof header);
    ASSERT_TRUE(init(u"Fax", nullptr, 0));
    ASSERT_TRUE(exchange(buffer.data(), static_cast<DWORD>(buffer.size())));
    WCHAR digest[65];
    ASSERT_TRUE(terminate(digest));
  }

  fs::path folder_;
  void* library_ = nullptr;
};

TEST_F(DebugLog, NothingIsWrittenWithoutTheFolder) {
  Load(false);
  FaxJob(u"pw");
  EXPECT_FALSE(fs::exists(LogFolder()));
  // Searches the whole module folder, so a log written under another name or place would be
  // noticed too.
  for (const auto& entry : fs::recursive_directory_iterator(folder_))
    EXPECT_NE(entry.path().extension(), ".LOG") << entry.path();
}

TEST_F(DebugLog, LinesAreStampedAndPasswordsMasked) {
  Load(true);
  FaxJob(u"Sup3rSecret");
  const std::string text = LogText();
  EXPECT_NE(text.find("] - Start LogOut - Call Module="), std::string::npos);
  EXPECT_NE(text.find("XChgImage: end TRUE\r\n"), std::string::npos);
  EXPECT_NE(text.find("********"), std::string::npos);
  EXPECT_EQ(text.find("Sup3rSecret"), std::string::npos);
  // No trace of it in the hex dumps either (UTF-16 bytes of "Sup").
  EXPECT_EQ(text.find("53 00 75 00 70 00"), std::string::npos);
  // The stem ends in the eight digits of the date, as in "20240102", and the log's first line must
  // begin with the same eight.
  const std::string stem = TodaysLog().stem().string();
  EXPECT_EQ(text.substr(0, 8), stem.substr(stem.size() - 8));  // each line starts with the date
}

TEST_F(DebugLog, WithoutTheCodecTheDigestAndTheMD5HelperFail) {
  Load(true, false);
  // Filled beforehand to show that a failed call leaves the caller's buffer alone.
  char digest[65] = "unchanged";
  EXPECT_FALSE(Export<decltype(GetDigestA2)>("GetDigestA2")(digest, sizeof digest, 10));
  EXPECT_STREQ(digest, "unchanged");
  BYTE md5[3] = {};
  EXPECT_FALSE(Export<decltype(GetMD5)>("GetMD5")("key", "abc", md5));
  // The message names tavcodec.dll, although the file left out of the copy is tavcodec.so.
  EXPECT_NE(LogText().find("GetDigestA2: tavcodec.dll cannot be loaded"), std::string::npos);
}

TEST_F(DebugLog, OldLogsArePurgedAtStart) {
  // The path is spelled out because folder_ is empty until Load, and the old files must exist
  // before the library starts its log.
  fs::create_directories(platform_testing::CurrentRoot() / "module" / "QLOG");
  const fs::path logs = platform_testing::CurrentRoot() / "module" / "QLOG";
  const auto daysAgo = [](int days) { return fs::file_time_type::clock::now() - std::chrono::hours(24 * days); };
  // Age is judged by the modification time, not by the date in the name: all three names say
  // 20000101, yet the file of 9 days stays. The one of 10 days goes, and the one of 30 days stays
  // because its name begins differently.
  const std::vector<std::pair<std::string, int>> files = {
      {"TAVPJLKIT Call a 20000101.LOG", 9}, {"TAVPJLKIT Call b 20000101.LOG", 10}, {"Other 20000101.LOG", 30}};
  for (const auto& [name, age] : files) {
    // The stream is a temporary that closes at the end of this statement; a later close would
    // write the data then and undo the time set next.
    std::ofstream(logs / name) << "x";
    fs::last_write_time(logs / name, daysAgo(age));
  }
  Load(true);
  Export<decltype(EndPjlCmd)>("EndPjlCmd")();  // any call starts the log
  EXPECT_TRUE(fs::exists(logs / files[0].first));
  EXPECT_FALSE(fs::exists(logs / files[1].first));
  EXPECT_TRUE(fs::exists(logs / files[2].first));
}

TEST_F(DebugLog, LargeLogIsCutToItsTail) {
  Load(true);
  // Creates today's log, so that there is a file to resize.
  Export<decltype(EndPjlCmd)>("EndPjlCmd")();
  fs::resize_file(TodaysLog(), 0xC800000);  // 200 MiB; the next line goes over
  Export<decltype(EndPjlCmd)>("EndPjlCmd")();
  // 0xA000000 is 160 MiB: once a line takes the log past 200 MiB, only its last 160 MiB remain,
  // the new line included.
  EXPECT_EQ(fs::file_size(TodaysLog()), 0xA000000u);
  std::ifstream in(TodaysLog(), std::ios::binary);
  // 100 bytes are 50 UTF-16 units, enough for the 23 characters searched for. The file size is
  // even, so the read starts on a whole unit.
  in.seekg(-100, std::ios::end);
  std::string tail(100, '\0');
  in.read(tail.data(), 100);
  std::u16string wide(50, u'\0');
  std::memcpy(wide.data(), tail.data(), 100);
  EXPECT_NE(platform::WideToUtf8(wide).find("EndPjlCmd: no context\r\n"), std::string::npos);
}

}  // namespace
