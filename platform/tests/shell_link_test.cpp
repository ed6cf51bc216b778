// Shell link files: what is saved is read back, the bytes are those of the published format, and
// files of that format written by others (ANSI target, an item list before it) are read.
#include "platform/shell_link.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/paths.h"
#include "platform/text.h"

namespace platform {
namespace {

std::uint32_t U32(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string kClsid("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);

TEST(ShellLinkTest, SavedValuesAreReadBackAndTheOldFileIsReplaced) {
  const std::filesystem::path folder = KnownFolder(Folder::Desktop);
  const std::filesystem::path file = folder / "Tool.lnk";
  ShellLink link;
  link.SetPath(u"/opt/tervane/Watchpost");
  link.SetWorkingDirectory(u"/opt/tervane/");
  link.SetIconLocation(u"/opt/tervane/Watchpost", -100);
  link.SetShowCmd(7);
  link.SetDescription(u"Gerät");
  link.SetArguments(u"/install");
  std::ofstream(file) << "old";
  ASSERT_EQ(link.Save(file), S_OK);

  ShellLink read;
  ASSERT_EQ(read.Load(file), S_OK);
  EXPECT_EQ(read.Data().path, u"/opt/tervane/Watchpost");
  EXPECT_EQ(read.Data().workingDirectory, u"/opt/tervane/");
  EXPECT_EQ(read.Data().iconFile, u"/opt/tervane/Watchpost");
  EXPECT_EQ(read.Data().iconIndex, -100);
  EXPECT_EQ(read.Data().showCommand, 7);
  EXPECT_EQ(read.Data().description, u"Gerät");
  EXPECT_EQ(read.Data().arguments, u"/install");
  // Only the link is left: the sibling it was written to has been renamed over the old file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

  // The header as the format lays it out: size, class, flags (link info, name, working folder,
  // arguments, icon, Unicode), icon index, show command; the link info's local base path.
  const std::string bytes = FileBytes(file);
  ASSERT_GT(bytes.size(), 0x4Cu + 0x24u);
  EXPECT_EQ(U32(bytes, 0), 0x4Cu);
  EXPECT_EQ(bytes.substr(4, 16), kClsid);
  EXPECT_EQ(U32(bytes, 20), 0x2u | 0x4u | 0x10u | 0x20u | 0x40u | 0x80u);
  EXPECT_EQ(static_cast<std::int32_t>(U32(bytes, 56)), -100);
  EXPECT_EQ(U32(bytes, 60), 7u);
  const std::size_t info = 0x4C;
  EXPECT_EQ(U32(bytes, info + 8), 1u);  // VolumeIDAndLocalBasePath
  EXPECT_EQ(std::string(bytes.c_str() + info + U32(bytes, info + 16)), "/opt/tervane/Watchpost");
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0'));
}

// A link as another writer makes it: an item list first, the link info without Unicode paths
// (base "C:\Tools\" and suffix "run.exe"), a relative path, a Unicode description.
std::string ForeignLink() {
  std::string bytes(0x4C, '\0');
  bytes[0] = 0x4C;
  bytes.replace(4, 16, kClsid);
  const std::uint32_t flags = 0x1 | 0x2 | 0x4 | 0x8 | 0x80;
  std::memcpy(&bytes[20], &flags, 4);
  bytes[60] = 3;
  bytes += std::string(
      "\x04\x00"
      "\x02\x00\x00\x00",
      6);  // item list: one empty item, the terminator
  const std::string base = "C:\\Tools\\";
  const std::string suffix = "run.exe";
  const std::uint32_t volume = 0x1C, baseAt = volume + 17, suffixAt = baseAt + base.size() + 1;
  const std::uint32_t size = suffixAt + suffix.size() + 1;
  const std::uint32_t header[7] = {size, 0x1C, 1, volume, baseAt, 0, suffixAt};
  bytes.append(reinterpret_cast<const char*>(header), sizeof header);
  const std::uint32_t volumeId[4] = {17, 3, 0x1234, 16};
  bytes.append(reinterpret_cast<const char*>(volumeId), sizeof volumeId);
  bytes.push_back('\0');
  bytes += base + '\0' + suffix + '\0';
  bytes += std::string(
      "\x02\x00"
      "a\0b\0",
      6);  // name "ab"
  bytes += std::string(
      "\x01\x00"
      "x\0",
      4);  // relative path "x"
  bytes += std::string(4, '\0');
  return bytes;
}

TEST(ShellLinkTest, ReadsLinksOfTheFormatByOtherWriters) {
  ShellLinkData link;
  ASSERT_TRUE(ParseShellLink(ForeignLink(), link));
  EXPECT_EQ(link.path, u"C:\\Tools\\run.exe");
  EXPECT_EQ(link.description, u"ab");
  EXPECT_EQ(link.showCommand, 3);
}

TEST(ShellLinkTest, MalformedBytesAreRejected) {
  const std::string good = ForeignLink();
  std::string wrongClass = good;
  wrongClass[4] = 0x02;
  std::string hugeItemList = good;
  hugeItemList[0x4C] = '\xFF';
  hugeItemList[0x4D] = '\xFF';
  std::string longName = good;
  longName[good.size() - 14] = '\x7F';
  std::string infoPastEnd = good;
  infoPastEnd[0x4C + 6] = '\x7F';
  const std::string cases[] = {
      "",       good.substr(0, 0x4B), wrongClass,           hugeItemList,
      longName, infoPastEnd,          good.substr(0, 0x60), std::string(kMaxShellLinkSize + 1, '\0')};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    ShellLinkData link;
    EXPECT_FALSE(ParseShellLink(bytes, link));
  }
}

TEST(ShellLinkTest, LoadAndResolveFailuresAreResults) {
  const std::filesystem::path folder = KnownFolder(Folder::Desktop);
  ShellLink link;
  EXPECT_EQ(link.Load(folder / "missing.lnk"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  std::ofstream(folder / "text.lnk") << "not a link";
  EXPECT_EQ(link.Load(folder / "text.lnk"), E_FAIL);
  link.SetPath(u"/nowhere/at/all");
  EXPECT_EQ(link.Resolve(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  link.SetPath(Utf8ToWide((folder / "text.lnk").string()));
  EXPECT_EQ(link.Resolve(), S_OK);
  EXPECT_EQ(link.Save(folder / "no folder" / "x.lnk"), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
}

}  // namespace
}  // namespace platform
