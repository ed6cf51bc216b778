/*
 * Checks both network share libraries against share files that the tests write into the share
 * table's folder. Each library is loaded by file name and called through pointers bound by export
 * name. NetapiTest covers the functions that return a block of their own, which the test hands
 * back with NetApiBufferFree after reading it. SvrapiTest covers the level 50 functions, which
 * fill a buffer of the caller's and report how much they need.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/share_api.h"
#include "platform/share_api_9x.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace {

class NetapiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = platform::Library::LoadFrom(platform_testing::BinaryFolder(), "Netapi32.dll");
    ASSERT_TRUE(library_.Bind("NetShareEnum", enum_));
    ASSERT_TRUE(library_.Bind("NetShareGetInfo", getInfo_));
    ASSERT_TRUE(library_.Bind("NetApiBufferFree", free_));
    // The folder must exist before Share writes into it, as an output stream creates a file but no
    // folder.
    std::filesystem::create_directories(platform::ShareTableFolder());
  }
  // The file's name and the share's name are separate: a sharename line in the text overrides the
  // file's name.
  void Share(const std::string& file, const std::string& text) {
    std::ofstream(platform::ShareTableFolder() / file, std::ios::binary) << text;
  }
  // name=path of each record of a buffer.
  std::vector<std::string> Names(LPBYTE buffer, DWORD count) {
    std::vector<std::string> names;
    // The records lie side by side at the start of the block, and their texts must be read before
    // the block is freed.
    const auto* records = reinterpret_cast<const SHARE_INFO_2*>(buffer);
    for (DWORD i = 0; i < count; ++i)
      names.push_back(platform::WideToUtf8(records[i].shi2_netname) + "=" + platform::WideToUtf8(records[i].shi2_path));
    return names;
  }

  platform::Library library_;
  PFN_NetShareEnum enum_ = nullptr;
  PFN_NetShareGetInfo getInfo_ = nullptr;
  PFN_NetApiBufferFree free_ = nullptr;
};

TEST_F(NetapiTest, EnumeratesTheTableInPiecesAndFindsSharesByName) {
  Share("scans", "#VERSION 2\npath=/srv/scans\ncomment=\nusershare_acl=S-1-1-0:F\nguest_ok=n\nsharename=Scans\n");
  Share("hidden$", "path=/srv/admin\r\n");  // the file's name is the share's name
  Share("nopath", "sharename=Nothing\n");   // no folder: no share
  LPBYTE buffer = nullptr;
  DWORD read = 0, total = 0, resume = 0;
  ASSERT_EQ(enum_(nullptr, 2, &buffer, MAX_PREFERRED_LENGTH, &read, &total, nullptr), NERR_Success);
  // The carriage return that ends the line of hidden$ is not part of its path.
  EXPECT_EQ(Names(buffer, read), (std::vector<std::string>{"hidden$=/srv/admin", "Scans=/srv/scans"}));
  free_(buffer);

  // One record a call, resumed.
  std::vector<std::string> pieces;
  // Starts as ERROR_MORE_DATA so that the loop runs at least once.
  NET_API_STATUS status = ERROR_MORE_DATA;
  while (status == ERROR_MORE_DATA) {
    // A preferred length of one record gives one share a call, and resume carries the position
    // from call to call.
    status = enum_(nullptr, 2, &buffer, sizeof(SHARE_INFO_2), &read, &total, &resume);
    ASSERT_EQ(read, 1u);
    for (const std::string& name : Names(buffer, read)) pieces.push_back(name);
    free_(buffer);
  }
  EXPECT_EQ(status, NERR_Success);
  EXPECT_EQ(pieces.size(), 2u);

  // The search ignores case, but the answer has the table's own spelling, "Scans".
  std::u16string name = u"SCANS";
  ASSERT_EQ(getInfo_(nullptr, name.data(), 2, &buffer), NERR_Success);
  EXPECT_EQ(Names(buffer, 1), std::vector<std::string>{"Scans=/srv/scans"});
  free_(buffer);
  name = u"other";
  EXPECT_EQ(getInfo_(nullptr, name.data(), 2, &buffer), NERR_NetNameNotFound);
  // The variable still held the address of the freed block, so this shows that a failed call
  // clears it.
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(getInfo_(nullptr, name.data(), 1, &buffer), ERROR_INVALID_LEVEL);
  std::u16string server = u"\\\\other";
  EXPECT_EQ(enum_(server.data(), 2, &buffer, MAX_PREFERRED_LENGTH, &read, &total, nullptr), NERR_InvalidComputer);
}

TEST_F(NetapiTest, AnEmptyTableAnswersNoShares) {
  // Without its folder the table reads as empty, and not as an error.
  std::filesystem::remove_all(platform::ShareTableFolder());
  LPBYTE buffer = nullptr;
  // The counts start at 1, so the zeros below show that the call wrote them.
  DWORD read = 1, total = 1;
  ASSERT_EQ(enum_(nullptr, 2, &buffer, MAX_PREFERRED_LENGTH, &read, &total, nullptr), NERR_Success);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(total, 0u);
  free_(buffer);
}

}  // namespace

namespace {

TEST(SvrapiTest, Level50FillsTheCallersBufferAndSaysWhatItNeeds) {
  platform::Library svrapi = platform::Library::LoadFrom(platform_testing::BinaryFolder(), "Svrapi.dll");
  // This library exports the same names as Netapi32.dll with other parameters, so the pointer
  // types must be those for level 50.
  const auto shareEnum = svrapi.Bind<PFN_NetShareEnum50>("NetShareEnum");
  const auto getInfo = svrapi.Bind<PFN_NetShareGetInfo50>("NetShareGetInfo");
  ASSERT_TRUE(shareEnum && getInfo);
  std::filesystem::create_directories(platform::ShareTableFolder());
  std::ofstream(platform::ShareTableFolder() / "a") << "path=/srv/a\nsharename=Alpha\n";
  std::ofstream(platform::ShareTableFolder() / "b") << "path=/srv/b\nsharename=Bravo\n";
  std::ofstream(platform::ShareTableFolder() / "c") << "path=/srv/c\nsharename=ThirteenChars\n";  // too long
  // The first share needs its record and 8 bytes for "/srv/a" and the empty remark. The 12 bytes
  // left over are too few for a second record.
  std::vector<char> buffer(sizeof(share_info_50) + 20);
  unsigned short read = 0, total = 0;
  ASSERT_EQ(shareEnum(nullptr, 50, buffer.data(), static_cast<unsigned short>(buffer.size()), &read, &total),
            ERROR_MORE_DATA);
  EXPECT_EQ(read, 1);
  // Two and not three: the share whose name is too long is not counted either.
  EXPECT_EQ(total, 2);
  buffer.resize(3 * (sizeof(share_info_50) + 20));
  ASSERT_EQ(shareEnum(nullptr, 50, buffer.data(), static_cast<unsigned short>(buffer.size()), &read, &total),
            NERR_Success);
  ASSERT_EQ(read, 2);
  const auto* records = reinterpret_cast<const share_info_50*>(buffer.data());
  EXPECT_STREQ(records[1].shi50_netname, "Bravo");
  EXPECT_STREQ(records[1].shi50_path, "/srv/b");

  unsigned short needed = 0;
  // Asking with no buffer gives the size needed, which the next call passes back and which is just
  // enough.
  EXPECT_EQ(getInfo(nullptr, "alpha", 50, nullptr, 0, &needed), NERR_BufTooSmall);
  std::vector<char> one(needed);
  ASSERT_EQ(getInfo(nullptr, "alpha", 50, one.data(), needed, &needed), NERR_Success);
  EXPECT_STREQ(reinterpret_cast<const share_info_50*>(one.data())->shi50_path, "/srv/a");
  // The share exists in the table but cannot be found by its long name. The call also sets needed
  // to 0, which does no harm below, as the level is checked before the size.
  EXPECT_EQ(getInfo(nullptr, "ThirteenChars", 50, one.data(), needed, &needed), NERR_NetNameNotFound);
  EXPECT_EQ(getInfo(nullptr, "alpha", 2, one.data(), needed, &needed), ERROR_INVALID_LEVEL);
}

}  // namespace
