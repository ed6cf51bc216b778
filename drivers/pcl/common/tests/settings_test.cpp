// The job settings: the DEVMODE defaults, the merge of a caller's DEVMODE with the queue's
// "PrinterData" and the INI, and the reading of those from a queue.
#include "pclcommon/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pclcommon_testing/channel_fixture.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/spooler.h"

using namespace pcl;

namespace {

// Reads a field by byte offset instead of by member name, so a member that moved within PclDevmode
// fails the test even if all code using its name still agrees. The memcpy allows any alignment;
// nothing checks the range, so offset + sizeof(T) must stay inside the structure.
template <typename T>
T At(const PclDevmode& devmode, std::size_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const BYTE*>(&devmode) + offset, sizeof value);
  return value;
}

TEST(PclDevmodeDefaults, LieAtTheirOffsets) {
  for (const bool western : {true, false}) {
    PclDevmode d;
    // The 0x5A fill makes a field the defaults forget visible: it would read as 0x5A bytes and not
    // as a lucky zero, which matters for the zeros expected at 5752 and 6007.
    std::memset(&d, 0x5A, sizeof d);
    DefaultPclDevmode(d, western);
    EXPECT_EQ(At<uint16_t>(d, 68), 220);
    // Offsets 68 and 70 are the public DEVMODE's dmSize and dmDriverExtra. 220 + 5788 gives 6008
    // bytes, so the private part starts at 220, where "PRIV" is expected, and the check at 6007
    // reads the last byte.
    EXPECT_EQ(At<uint16_t>(d, 70), 5788);
    EXPECT_EQ(At<uint32_t>(d, 72), 0x15F0Fu);
    // Paper codes 1 and 9 are Letter and A4. The western flag picks between them, and 0 and 5 at
    // offset 228 are the matching positions in the paper table.
    EXPECT_EQ(At<int16_t>(d, 78), western ? 1 : 9);
    EXPECT_EQ(At<int16_t>(d, 90), 600);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const BYTE*>(&d) + 220, "PRIV", 4), 0);
    EXPECT_EQ(At<int32_t>(d, 228), western ? 0 : 5);
    EXPECT_EQ(At<int32_t>(d, 244), 1314);
    EXPECT_EQ(At<char16_t>(d, 252), u'F');
    EXPECT_EQ(At<int16_t>(d, 380), western ? 1 : 9);
    EXPECT_EQ(At<int32_t>(d, 416), 1);
    EXPECT_EQ(At<int32_t>(d, 764), 72);
    EXPECT_EQ(At<int32_t>(d, 776), 45);
    EXPECT_EQ(At<int32_t>(d, 1016), western ? 1 : 2);
    EXPECT_EQ(At<int32_t>(d, 1080), western ? 1 : 2);
    EXPECT_EQ(At<uint8_t>(d, 1210), 0xFF);
    EXPECT_EQ(At<int16_t>(d, 1226), -1);
    EXPECT_EQ(At<int32_t>(d, 4072), 1);
    EXPECT_EQ(At<int32_t>(d, 4080), 4);
    EXPECT_EQ(At<int32_t>(d, 4764), 1);
    EXPECT_EQ(At<int16_t>(d, 4976), 1);
    EXPECT_EQ(At<int32_t>(d, 5752), 0);
    EXPECT_EQ(At<uint8_t>(d, 6007), 0);
  }
}

// A caller's DEVMODE: the defaults with no field flagged, to which a case adds its own.
PclDevmode Caller() {
  PclDevmode caller;
  DefaultPclDevmode(caller, true);
  // The defaults flag 0x15F0F. With the flags cleared, a public field counts only if the case
  // flags it, while private fields such as bookletPrint need no flag.
  caller.pub.dmFields = 0;
  return caller;
}

// The code must not be below kFirstCustomCode, since the difference is used unchecked as an index
// into the entry table.
void SetCustomEntry(PclDevmode& d, int code, float width, float length, int32_t unit) {
  BYTE* entry = d.customPaperEntries + kCustomEntrySize * (code - kFirstCustomCode);
  // An entry is three 4-byte values in a plain byte array: width, length, unit. They are copied
  // with memcpy because the array promises no alignment for float. The cases below use unit 2 for
  // millimetres and 0 for inches.
  std::memcpy(entry, &width, 4);
  std::memcpy(entry + 4, &length, 4);
  std::memcpy(entry + 8, &unit, 4);
}

// "PrinterData" of `size` bytes with everything installed but what a case takes away.
std::vector<BYTE> PrinterData(const std::function<void(PclPrinterData&)>& change, std::size_t size = 1080) {
  PclPrinterData data{};
  data.duplexUnit = data.finisher = data.punchUnit = 1;
  data.source3 = data.source4 = data.source5 = data.source6 = 1;
  if (change) change(data);
  // The buffer first takes at least the whole structure, so that the copy fits, and is cut to the
  // wanted size only afterwards. Asking for 1079 bytes therefore yields valid data with its end
  // missing.
  std::vector<BYTE> bytes(std::max(size, sizeof data));
  std::memcpy(bytes.data(), &data, sizeof data);
  bytes.resize(size);
  return bytes;
}

TEST(ComposePclSettings, MergeCases) {
  // A case gives the caller's changes, the raw printer data (empty for none) and the slow speed
  // value, then checks just the fields it is about.
  const struct Case {
    const char* name;
    bool western;
    std::function<void(PclDevmode&)> caller;
    std::vector<BYTE> printerData;
    int slowSpeed;
    std::function<void(const PclDevmode&)> check;
  } cases[] = {
      {"quality 1200",
       true,
       [](PclDevmode& c) { c.pub.dmFields = DM_PRINTQUALITY, c.pub.dmPrintQuality = 1200; },
       {},
       0,
       [](const PclDevmode& d) { EXPECT_EQ(d.pub.dmPrintQuality, 600); }},
      {"quality -2",
       true,
       [](PclDevmode& c) { c.pub.dmFields = DM_PRINTQUALITY, c.pub.dmPrintQuality = -2; },
       {},
       0,
       [](const PclDevmode& d) { EXPECT_EQ(d.pub.dmPrintQuality, 300); }},
      {"quality 300",
       true,
       [](PclDevmode& c) { c.pub.dmFields = DM_PRINTQUALITY, c.pub.dmPrintQuality = 300; },
       {},
       0,
       [](const PclDevmode& d) { EXPECT_EQ(d.pub.dmPrintQuality, 300); }},
      {"copies 0",
       true,
       [](PclDevmode& c) { c.pub.dmFields = DM_COPIES, c.pub.dmCopies = 0; },
       {},
       0,
       [](const PclDevmode& d) { EXPECT_EQ(d.pub.dmCopies, 1); }},
      {"copies 1000",
       true,
       [](PclDevmode& c) { c.pub.dmFields = DM_COPIES, c.pub.dmCopies = 1000; },
       {},
       0,
       [](const PclDevmode& d) { EXPECT_EQ(d.pub.dmCopies, 1); }},
      {"copies 999",
       true,
       [](PclDevmode& c) { c.pub.dmFields = DM_COPIES, c.pub.dmCopies = 999; },
       {},
       0,
       [](const PclDevmode& d) { EXPECT_EQ(d.pub.dmCopies, 999); }},
      {"orientation 3",
       true,
       [](PclDevmode& c) { c.pub.dmFields = DM_ORIENTATION, c.pub.dmOrientation = 3; },
       {},
       0,
       [](const PclDevmode& d) { EXPECT_EQ(d.pub.dmOrientation, 1); }},
      {"orientation 2",
       true,
       [](PclDevmode& c) { c.pub.dmFields = DM_ORIENTATION, c.pub.dmOrientation = 2; },
       {},
       0,
       [](const PclDevmode& d) { EXPECT_EQ(d.pub.dmOrientation, 2); }},
      {"paper 256 western",
       true,
       [](PclDevmode& c) { c.pub.dmFields = DM_PAPERSIZE, c.pub.dmPaperSize = 256; },
       {},
       0,
       [](const PclDevmode& d) {
         // A code the paper table does not hold falls back to the region's default, and the index
         // has to follow the code: 1 with 0 here, 9 with 5 in the next case.
         EXPECT_EQ(d.pub.dmPaperSize, 1);
         EXPECT_EQ(d.paperIndex, 0);
       }},
      {"paper 256 elsewhere",
       false,
       [](PclDevmode& c) { c.pub.dmFields = DM_PAPERSIZE, c.pub.dmPaperSize = 256; },
       {},
       0,
       [](const PclDevmode& d) {
         EXPECT_EQ(d.pub.dmPaperSize, 9);
         EXPECT_EQ(d.paperIndex, 5);
       }},
      {"paper 311",
       true,
       [](PclDevmode& c) {
         // The caller also flags its own length and width, to show that these do not survive when
         // the paper code is rejected.
         c.pub.dmFields = DM_PAPERSIZE | kDmPaperLength | kDmPaperWidth;
         c.pub.dmPaperSize = 311, c.pub.dmPaperLength = 2000, c.pub.dmPaperWidth = 1000;
       },
       {},
       0,
       [](const PclDevmode& d) {
         EXPECT_EQ(d.pub.dmPaperSize, 1);
         EXPECT_EQ(d.pub.dmPaperLength, 0);
         EXPECT_EQ(d.pub.dmPaperWidth, 0);
         // The flags must go together with the values; a flag left set over a length of 0 would
         // claim a sheet of no size.
         EXPECT_EQ(d.pub.dmFields & (kDmPaperLength | kDmPaperWidth), 0u);
       }},
      {"custom 261 in millimetres",
       true,
       [](PclDevmode& c) {
         c.pub.dmFields = DM_PAPERSIZE, c.pub.dmPaperSize = 261;
         SetCustomEntry(c, 261, 100.0f, 150.0f, 2);
       },
       {},
       0,
       [](const PclDevmode& d) {
         EXPECT_EQ(d.pub.dmPaperSize, 261);
         // The public fields count in tenths of a millimetre, so 100 mm by 150 mm becomes 1000 by
         // 1500.
         EXPECT_EQ(d.pub.dmPaperWidth, 1000);
         EXPECT_EQ(d.pub.dmPaperLength, 1500);
       }},
      {"custom 261 in millimetres, landscape",
       true,
       [](PclDevmode& c) {
         c.pub.dmFields = DM_PAPERSIZE | DM_ORIENTATION, c.pub.dmPaperSize = 261, c.pub.dmOrientation = 2;
         SetCustomEntry(c, 261, 100.0f, 150.0f, 2);
       },
       {},
       0,
       [](const PclDevmode& d) {
         // Landscape swaps the sides of a custom paper: the entry's 100 by 150 mm comes out as
         // 1500 wide and 1000 long.
         EXPECT_EQ(d.pub.dmPaperWidth, 1500);
         EXPECT_EQ(d.pub.dmPaperLength, 1000);
       }},
      {"custom 261 in inches",
       true,
       [](PclDevmode& c) {
         c.pub.dmFields = DM_PAPERSIZE, c.pub.dmPaperSize = 261;
         SetCustomEntry(c, 261, 8.5f, 11.0f, 0);
       },
       {},
       0,
       [](const PclDevmode& d) {
         // An inch is 254 tenths of a millimetre: 8.5 * 254 = 2159 and 11 * 254 = 2794.
         EXPECT_EQ(d.pub.dmPaperWidth, 2159);
         EXPECT_EQ(d.pub.dmPaperLength, 2794);
       }},
      {"custom 261 without a usable size",
       false,
       [](PclDevmode& c) {
         c.pub.dmFields = DM_PAPERSIZE, c.pub.dmPaperSize = 261;
         // Neither side can be used: 1e30 inches is far beyond a 16-bit field, and a length of -5
         // is no length. The paper then falls back to the region's default, code 9 as western is
         // false.
         SetCustomEntry(c, 261, 1e30f, -5.0f, 0);
       },
       {},
       0,
       [](const PclDevmode& d) { EXPECT_EQ(d.pub.dmPaperSize, 9); }},
      {"booklet without duplex unit", true, [](PclDevmode& c) { c.bookletPrint = 1, c.bookletOption = 1; },
       PrinterData([](PclPrinterData& p) { p.duplexUnit = 0; }), 0,
       [](const PclDevmode& d) {
         // A booklet needs both sides of the sheet. Without the duplex unit the merge drops the
         // booklet and its option and leaves single-sided output with one page a sheet.
         EXPECT_EQ(d.bookletPrint, 0);
         EXPECT_EQ(d.bookletOption, 0);
         EXPECT_EQ(d.duplexMode, 1);
         EXPECT_EQ(d.pagesPerSheet, 1);
       }},
      {"booklet with duplex unit", true, [](PclDevmode& c) { c.bookletPrint = 1; }, PrinterData(nullptr), 0,
       [](const PclDevmode& d) {
         // The booklet alone brings the rest with it: duplex mode 2, two pages a sheet and the
         // public duplex flag, although the caller flagged nothing.
         EXPECT_EQ(d.bookletPrint, 1);
         EXPECT_EQ(d.duplexMode, 2);
         EXPECT_EQ(d.pagesPerSheet, 2);
         EXPECT_NE(d.pub.dmFields & kDmDuplex, 0u);
       }},
      {"short printer data counts as missing", true, [](PclDevmode& c) { c.bookletPrint = 1; },
       PrinterData([](PclPrinterData& p) { p.duplexUnit = 0; }, 1079), 0,
       [](const PclDevmode& d) {
         // At 1079 bytes the data is one short of 1080, so its duplexUnit of 0 is not looked at
         // and the booklet stays, just as with no data at all.
         EXPECT_EQ(d.bookletPrint, 1);
         EXPECT_EQ(d.duplexMode, 2);
       }},
      {"sources of 5 without source 5", true, [](PclDevmode& c) { c.sourceIndex = 5, c.coverSourceIndex = 5; },
       PrinterData([](PclPrinterData& p) { p.source5 = 0; }), 0,
       [](const PclDevmode& d) {
         // The two sources fall back to different values when source 5 is not installed: 0 for the
         // document and 1 for the cover.
         EXPECT_EQ(d.sourceIndex, 0);
         EXPECT_EQ(d.coverSourceIndex, 1);
       }},
      {"sources of 5 with source 5", true, [](PclDevmode& c) { c.sourceIndex = 5, c.coverSourceIndex = 5; },
       PrinterData([](PclPrinterData& p) { p.source6 = 0; }), 0,
       [](const PclDevmode& d) {
         // Only source 6 is missing here, which must not disturb a choice of source 5.
         EXPECT_EQ(d.sourceIndex, 5);
         EXPECT_EQ(d.coverSourceIndex, 5);
       }},
      {"no finisher", true, [](PclDevmode& c) { c.stapleAvailable = 1, c.punchAvailable = 1; },
       PrinterData([](PclPrinterData& p) { p.finisher = 0; }), 0,
       [](const PclDevmode& d) {
         EXPECT_EQ(d.stapleAvailable, 0);
         EXPECT_EQ(d.punchAvailable, 0);
       }},
      {"FSlowSpeed 2", true, nullptr, {}, 2, [](const PclDevmode& d) { EXPECT_EQ(d.slowSpeedSet, 0); }},
      {"FSlowSpeed 1", true, nullptr, {}, 1, [](const PclDevmode& d) { EXPECT_EQ(d.slowSpeedSet, 1); }},
      {"a caller without its private part",
       true,
       [](PclDevmode& c) {
         // With the signature zeroed the private part does not count, so bookletPrint is ignored
         // although it is set, while the flagged public copies still come through.
         c.privateSignature = 0, c.bookletPrint = 1;
         c.pub.dmFields = DM_COPIES, c.pub.dmCopies = 3;
       },
       {},
       0,
       [](const PclDevmode& d) {
         EXPECT_EQ(d.pub.dmCopies, 3);
         EXPECT_EQ(d.bookletPrint, 0);
       }},
      {"duplex long edge in portrait flips nothing at 1 page a sheet",
       true,
       [](PclDevmode& c) {
         c.pub.dmFields = kDmDuplex | DM_ORIENTATION, c.pub.dmOrientation = 1;
         c.duplexMode = 2, c.bindingEdge = 0;
       },
       {},
       0,
       [](const PclDevmode& d) {
         EXPECT_EQ(d.duplexOn, 1);
         // The caller's edge was 0 and comes back as 1, so the result is not a plain copy of the
         // caller's field.
         EXPECT_EQ(d.bindingEdge, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh caller, so the changes of one cannot leak into the next.
    PclDevmode caller = Caller();
    // The slow speed cases have no caller function, and calling an empty std::function would
    // throw.
    if (c.caller) c.caller(caller);
    // Left uninitialised on purpose of the check: whatever the cases look at has to be written by
    // ComposePclSettings itself.
    PclDevmode result;
    // An empty vector stands for a queue without printer data and is passed as a null pointer with
    // size 0.
    ComposePclSettings(PclDriver::kodo5e, result, &caller.pub, c.western, TRUE,
                       c.printerData.empty() ? nullptr : c.printerData.data(), c.printerData.size(), c.slowSpeed);
    EXPECT_EQ(result.engineIsV3, TRUE);
    c.check(result);
  }
}

TEST(MergePclDevmode, NoCallerLeavesTheDefaults) {
  PclDevmode result, defaults;
  DefaultPclDevmode(result, false);
  DefaultPclDevmode(defaults, false);
  // False reports that there was no caller to merge; the short caller in the next test gets true.
  EXPECT_FALSE(MergePclDevmode(result, nullptr, false));
  // Both objects start uninitialised and are compared byte for byte, so this also needs
  // DefaultPclDevmode to write the whole structure, including bytes between fields.
  EXPECT_EQ(std::memcmp(&result, &defaults, sizeof result), 0);
}

TEST(MergePclDevmode, ShortCallerReadsOnlyItsBytes) {
  // A caller of the oldest public size and no private part: its copies count, the rest is ours.
  std::vector<BYTE> bytes(sizeof(DEVMODEW));
  DEVMODEW caller{};
  caller.dmSize = 96;
  // dmYResolution is flagged although it starts at offset 96, just behind the bytes handed over.
  // The merge must therefore weigh the flag against dmSize and not trust it alone.
  caller.dmFields = DM_COPIES | DM_YRESOLUTION;
  caller.dmCopies = 7;
  caller.dmYResolution = 300;
  std::memcpy(bytes.data(), &caller, 96);
  // The vector is cut to 96 bytes, so the 300 set above is not in the caller's data, which ends
  // right after dmDuplex.
  bytes.resize(96);
  PclDevmode result;
  DefaultPclDevmode(result, true);
  EXPECT_TRUE(MergePclDevmode(result, reinterpret_cast<const DEVMODEW*>(bytes.data()), true));
  EXPECT_EQ(result.pub.dmCopies, 7);
  EXPECT_EQ(result.pub.dmYResolution, 600);  // beyond the caller's 96 bytes
  // The caller has no private part, and the one made by the defaults must remain in place.
  EXPECT_EQ(result.privateSignature, kPrivateSignature);
}

TEST(PaperTables, ReportTheirSizes) {
  // The index is the code's position in the paper table and not the code itself: 9 is at 5 and 14
  // at 21. A code outside the table gives -1, which must not be used as an index.
  EXPECT_EQ(PaperCodeIndex(9), 5);
  EXPECT_EQ(PaperCodeIndex(14), 21);
  EXPECT_EQ(PaperCodeIndex(256), -1);
  // The landscape form of a paper lies 24 records after its portrait form, so A4 at 5 has its
  // landscape at 29 and shows 297 mm as its width.
  const PaperRecord& a4Landscape5e = PaperGeometryOf(PclDriver::kodo5e).records[5 + 24];
  EXPECT_EQ(a4Landscape5e.widthMm, 297);
  // The printable width is the physical one less a margin on both sides: 7014 - 2 * 150 = 6714.
  EXPECT_EQ(a4Landscape5e.printableWidth, 6714);
  EXPECT_EQ(a4Landscape5e.printableHeight, 4660);
  EXPECT_EQ(a4Landscape5e.physicalWidth, 7014);
  EXPECT_EQ(a4Landscape5e.marginX, 150);
  const PaperRecord& letterXl = PaperGeometryOf(PclDriver::kodoxl).records[0];
  // Letter is 8.5 by 11 inches, at 600 dots an inch 5100 by 6600. The margins of 100 in this
  // driver's table leave 4900 by 6400.
  EXPECT_EQ(letterXl.printableWidth, 4900);
  EXPECT_EQ(letterXl.printableHeight, 6400);
  EXPECT_EQ(letterXl.marginY, 100);
  const PaperRecord& a4LandscapeXl = PaperGeometryOf(PclDriver::kodoxl).records[5 + 24];
  // The same sheet gains 100 in each direction over the kodo5e table, because its margins are 100
  // and not 150.
  EXPECT_EQ(a4LandscapeXl.printableWidth, 6814);
  EXPECT_EQ(a4LandscapeXl.printableHeight, 4760);
  // Indexes 22 and 23 and their landscape forms 46 and 47 have no fixed size in either table; the
  // 0 tells code that the size must come from elsewhere.
  for (const PclDriver driver : {PclDriver::kodo5e, PclDriver::kodoxl})
    for (const int custom : {22, 23, 46, 47}) EXPECT_EQ(PaperGeometryOf(driver).records[custom].physicalWidth, 0);
}

// ReadPclSettings against a queue's printer data and the driver's INI.
class ReadPclSettingsTest : public pcl_testing::ChannelTest {
 protected:
  // The declared size and the bytes are separate values of the queue, so a test can make them
  // disagree. A failed ASSERT leaves only this helper, not the test that called it.
  void SetData(DWORD declared, const std::vector<BYTE>& data) {
    ASSERT_EQ(SetPrinterDataW(printer_, u"PrinterDataSize", REG_DWORD, reinterpret_cast<const BYTE*>(&declared), 4),
              0u);
    ASSERT_EQ(SetPrinterDataW(printer_, u"PrinterData", REG_BINARY, data.data(), DWORD(data.size())), 0u);
  }
  // Whether a booklet job keeps its booklet under the queue's data (which has no duplex unit).
  bool BookletKept() {
    PclDevmode caller = Caller();
    caller.bookletPrint = 1;
    PclDevmode result;
    // The answer tells whether the stored data was used: data that counts removes the booklet
    // because it lacks the duplex unit, and data that is passed over leaves it in.
    EXPECT_TRUE(ReadPclSettings(PclDriver::kodoxl, printer_, &caller.pub, FALSE, result));
    return result.bookletPrint == 1;
  }
};

TEST_F(ReadPclSettingsTest, PrinterDataCountsOnlyWhenItsSizeMatchesTheStoredBytes) {
  // Must come before the first SetData, while the queue still has no values of its own.
  EXPECT_TRUE(BookletKept());  // no data
  const std::vector<BYTE> noDuplex = PrinterData([](PclPrinterData& p) { p.duplexUnit = 0; });
  SetData(1080, noDuplex);
  EXPECT_FALSE(BookletKept());
  SetData(0xFFFFFFF0u, noDuplex);  // a size far beyond the stored bytes
  EXPECT_TRUE(BookletKept());
  // 2000 is a plausible size, but only 1080 bytes are stored, so the mismatch alone is enough to
  // disregard the data.
  SetData(2000, noDuplex);
  EXPECT_TRUE(BookletKept());
  // Here the declared and stored sizes agree at 1000, yet that is below the 1080 bytes needed, so
  // agreement alone is not enough.
  const std::vector<BYTE> shortData(noDuplex.begin(), noDuplex.begin() + 1000);
  SetData(1000, shortData);
  EXPECT_TRUE(BookletKept());
}

TEST_F(ReadPclSettingsTest, SlowSpeedComesFromTheDriversIni) {
  DWORD needed = 0;
  // The first call has no buffer and only reports the size needed. That size is in bytes, hence
  // the division by 2 for the string's length.
  GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed);
  std::u16string folder(needed / 2, u'\0');
  ASSERT_TRUE(
      GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder.data()), needed, &needed));
  // The buffer includes the terminating zero, which would otherwise sit in the middle of the path
  // once the file name is appended.
  folder.resize(std::char_traits<char16_t>::length(folder.c_str()));
  // Only the kodo5e INI gets the key, so the two reads below show that each driver looks in its
  // own file.
  ASSERT_TRUE(WritePrivateProfileStringW(u"SlowSpeed", u"FSlowSpeed", u"1", (folder + u"/kodo5e.ini").c_str()));
  PclDevmode result;
  EXPECT_TRUE(ReadPclSettings(PclDriver::kodo5e, printer_, nullptr, FALSE, result));
  EXPECT_EQ(result.slowSpeedSet, 1);
  // The same result object is used again and still holds 1 from the first read, so the 0 expected
  // below must really be written.
  EXPECT_TRUE(ReadPclSettings(PclDriver::kodoxl, printer_, nullptr, FALSE, result));
  EXPECT_EQ(result.slowSpeedSet, 0);
}

}  // namespace
