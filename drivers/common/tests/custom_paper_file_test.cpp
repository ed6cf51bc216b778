// The per-user custom paper file: its path from the driver name and the queue's value, and its
// papers as the interface DLL writes them.
#include <gtest/gtest.h>

#include <string>

#include "driverrecord/custom_paper_file.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "driverrecord_testing/record_queue.h"

using namespace driverrecord;

namespace {

TEST(CustomPaperFile, PathReplacesUnsafeDriverCharactersAndTakesOnlyPlainNames) {
  // The slash, the colon and both quotes each become an underscore while spaces stay, so the
  // folder is "KVO QX7100_7150_ _GDI_".
  const auto path = CustomPaperFilePath(u"KVO QX7100/7150: \"GDI\"", u"papers.ini");
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path,
            platform::KnownFolder(platform::Folder::LocalAppData) / "KVO" / "KVO QX7100_7150_ _GDI_" / "papers.ini");
  // Asking for the path is enough to have its folder in place; nothing else here creates it.
  EXPECT_TRUE(std::filesystem::is_directory(path->parent_path()));
  // Empty names, dot names and names with a separator or a colon give no path, which keeps the
  // file inside the driver's folder.
  for (const char16_t* name : {u"", u".", u"..", u"../x.ini", u"a\\b.ini", u"C:x"})
    EXPECT_FALSE(CustomPaperFilePath(u"Driver", name).has_value()) << platform::WideToUtf8(name);
}

TEST(CustomPaperFile, PapersAsWrittenAtMostFifty) {
  const auto path = CustomPaperFilePath(u"Driver", u"papers.ini");
  ASSERT_TRUE(path.has_value());
  EXPECT_TRUE(ReadCustomPapers(*path).empty()) << "no file";
  const std::u16string file = platform::Utf8ToWide(path->string());
  auto write = [&](const std::u16string& key, const std::u16string& value) {
    ASSERT_TRUE(WritePrivateProfileStringW(u"CustomPapers", key.c_str(), value.c_str(), file.c_str()));
  };
  // Both the stated count and the papers present are 60, so only the reader's own limit can bring
  // the list down to 50.
  write(u"NumCustomPapers", u"60");
  for (int i = 0; i < 60; ++i) {
    const std::u16string n = platform::Utf8ToWide(std::to_string(i));
    write(u"CustomPaperName" + n, i == 0 ? u"A name of more than thirty-one characters" : u"Card " + n);
    write(u"CustomPaperWidth" + n, u"1500");
    write(u"CustomPaperHeight" + n, u"2000");
    write(u"CustomMetric" + n, i == 1 ? u"1" : u"0");
    // Ids start at 257, so the last paper kept, number 49, has id 257 + 49 = 306.
    write(u"CustomPaperID" + n, platform::Utf8ToWide(std::to_string(257 + i)));
  }
  const auto papers = ReadCustomPapers(*path);
  ASSERT_EQ(papers.size(), 50u);
  // The cut falls after 31 characters, and the 31st is the space behind "thirty-one", which is
  // kept.
  EXPECT_EQ(std::u16string(papers[0].Name), u"A name of more than thirty-one ");
  EXPECT_EQ(std::u16string(papers[0].Name).size(), kCustomPaperNameLimit);
  EXPECT_EQ(papers[1].Metric, 1);
  EXPECT_EQ(papers[49].Id, 306);
  EXPECT_EQ(papers[49].Width, 1500);
  // Length in the entry is the value stored under the CustomPaperHeight key.
  EXPECT_EQ(papers[49].Length, 2000);
}

TEST(CustomPaperFile, WriterStopsAtTheCountOrTheFirstNamelessPaper) {
  const auto path = CustomPaperFilePath(u"A/B:C", u"1a2b3c.PKA");
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, platform::KnownFolder(platform::Folder::LocalAppData) / "KVO" / "A_B_C" / "1a2b3c.PKA");
  // The values are id, metric flag, width and length, then the name. The third entry keeps an
  // empty name, which is what stops the writer.
  CustomPaperEntry papers[3] = {{257, 1, 1000, 2000, {}}, {258, 0, 900, 1400, {}}, {259, 0, 1, 1, {}}};
  std::u16string(u"Labels").copy(papers[0].Name, 6);
  std::u16string(u"Card").copy(papers[1].Name, 4);
  ASSERT_TRUE(WriteCustomPapers(*path, papers, 3));
  const std::u16string file = platform::Utf8ToWide(path->string());
  auto read = [&](const char16_t* key) {
    WCHAR value[64]{};
    GetPrivateProfileStringW(u"CustomPapers", key, u"-", value, 64, file.c_str());
    return std::u16string(value);
  };
  // The count is the one passed in, 3, even though only two papers are written.
  EXPECT_EQ(read(u"NumCustomPapers"), u"3");
  EXPECT_EQ(read(u"CustomPaperName0"), u"Labels");
  EXPECT_EQ(read(u"CustomPaperHeight0"), u"2000");
  EXPECT_EQ(read(u"CustomPaperWidth0"), u"1000");
  EXPECT_EQ(read(u"CustomMetric0"), u"1");
  EXPECT_EQ(read(u"CustomPaperID1"), u"258");
  EXPECT_EQ(read(u"CustomPaperName2"), u"-") << "the third paper has no name";
  // Writing a shorter list lowers the count without removing old keys, so a reader has to go by
  // NumCustomPapers and not by the keys it finds.
  ASSERT_TRUE(WriteCustomPapers(*path, papers, 1));
  EXPECT_EQ(ReadCustomPapers(*path).size(), 1u);
  EXPECT_EQ(read(u"CustomPaperName1"), u"Card") << "keys of the longer list stay";
}

TEST(CustomPaperFile, SettingsValueIsAShortString) {
  HANDLE printer = driverrecord_testing::AddRecordQueue(u"Paper Queue", u"FILE:");
  ASSERT_NE(printer, nullptr);
  // The queue's configuration module named its file when the queue was added.
  const auto written = ReadSettingsValue(printer);
  ASSERT_TRUE(written.has_value());
  EXPECT_TRUE(written->ends_with(u".PKA"));
  const std::u16string name = u"papers.ini";
  // The size is in bytes and includes the terminator: "papers.ini" has 10 characters, so (10 + 1)
  // * 2 = 22.
  ASSERT_EQ(SetPrinterDataW(printer, u"Settings", REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                            DWORD(name.size() + 1) * 2),
            0u);
  EXPECT_EQ(ReadSettingsValue(printer), name);
  // Forty characters exceed what the reader accepts, and it then returns no value instead of a
  // shortened name.
  const std::u16string tooLong(40, u'x');
  ASSERT_EQ(SetPrinterDataW(printer, u"Settings", REG_SZ, reinterpret_cast<const BYTE*>(tooLong.c_str()),
                            DWORD(tooLong.size() + 1) * 2),
            0u);
  EXPECT_FALSE(ReadSettingsValue(printer).has_value());
  ClosePrinter(printer);
}

}  // namespace
