// DeviceCapabilities of both builds as applications ask it: through the engine's
// DeviceCapabilitiesW, which loads the queue's configuration module.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "driverrecord/custom_paper_file.h"
#include "driverrecord/settings.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platformgdi/printer_gdi.h"
#include "qx71xpui/qx71xpui.h"
#include "ui_queue.h"

using namespace ui_testing;

namespace {

// The numbers are the Win32 capability indexes; others used below, such as DC_PAPERS, come from
// the included headers.
constexpr WORD DC_FIELDS = 1, DC_MINEXTENT = 4, DC_MAXEXTENT = 5, DC_DUPLEX = 7, DC_SIZE = 8, DC_EXTRA = 9,
               DC_BINNAMES = 12, DC_ORIENTATION = 17, DC_MEDIAREADY = 29, DC_NUP = 33;

// Each test starts with two queues, "Office" of the printer build and "Fax" of the fax build, so
// one index can be asked of both.
class CapabilitiesTest : public UiQueueTest {
 protected:
  // A fatal failure here keeps the test body from running, so the tests may rely on both queues.
  void SetUp() override {
    UiQueueTest::SetUp();
    SetMeasure(u"0");
    ASSERT_NE(AddQueue(u"Office"), nullptr);
    ASSERT_NE(AddQueue(u"Fax", true), nullptr);
  }
  // A null output asks only for the number or value. Otherwise the caller's array must be large
  // enough for the whole answer, since no length is passed along; the cast lets arrays of any
  // element type through.
  static int Ask(const char16_t* queue, WORD capability, void* output = nullptr, const DEVMODEW* devmode = nullptr) {
    return DeviceCapabilitiesW(queue, nullptr, capability, static_cast<LPWSTR>(output), devmode);
  }
};

TEST_F(CapabilitiesTest, AnswersEachIndexForEachBuild) {
  struct Case {
    WORD index;
    int printer;
    int fax;
  };
  // The extents pack the length into the high word and the width into the low one, in tenths of a
  // millimetre: 4200 << 16 | 2970 is 297.0 by 420.0 mm. DC_SIZE and DC_EXTRA add up to the whole
  // DEVMODE: 220 + 4884 = 5104 bytes for the printer build, the size the document tests below
  // expect.
  const Case cases[] = {
      {DC_PAPERS, 13, 16},
      {DC_PAPERSIZE, 13, 16},
      {DC_MINEXTENT, 1400 << 16 | 900, 1480 << 16 | 1000},
      {DC_MAXEXTENT, 4200 << 16 | 2970, 4200 << 16 | 2970},
      {DC_BINS, 3, 0},
      {DC_DUPLEX, 1, 0},
      {DC_SIZE, 220, 220},
      {DC_EXTRA, 4884, 4876},
      {DC_BINNAMES, 3, 0},
      {DC_ENUMRESOLUTIONS, 2, 3},
      {DC_PAPERNAMES, 13, 16},
      {DC_ORIENTATION, 90, 90},
      {DC_COPIES, 999, 1},
      {DC_MEDIAREADY, 1, 1},
      {DC_FIELDS, 0x13703, 0x13703},
      {DC_NUP, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ask(u"Office", c.index), c.printer) << "printer, index " << c.index;
    EXPECT_EQ(Ask(u"Fax", c.index), c.fax) << "fax, index " << c.index;
  }
}

// What the module asks on the way (the queue's stored user among it) leaves no error behind an
// answer: the caller's last error stays as it was.
TEST_F(CapabilitiesTest, AnAnswerLeavesTheCallersLastErrorAlone) {
  constexpr DWORD kMarker = 0x1234;
  for (const char16_t* queue : {u"Office", u"Fax"}) {
    std::u16string name = queue;
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    const platform::DriverFile module = Module(printer);
    // The export is called directly, so that no engine code runs between it and the GetLastError
    // that checks it.
    const auto capabilities = module.Bind<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities");
    ASSERT_NE(capabilities, nullptr);
    for (const WORD index : {DC_FIELDS, DC_PAPERS, DC_BINS, DC_COPIES}) {
      // Set again before each call, so a change made by one index cannot be taken for the next
      // one's.
      SetLastError(kMarker);
      EXPECT_NE(capabilities(printer, name.data(), index, nullptr, nullptr), 0xFFFFFFFFu) << index;
      EXPECT_EQ(GetLastError(), kMarker) << platform::WideToUtf8(name) << ", index " << index;
    }
    ClosePrinter(printer);
  }
}

TEST_F(CapabilitiesTest, ListsTheResolutionsAndTheDefaultPaper) {
  // Each resolution is a pair of LONGs, x then y: the printer's two fill four elements, the fax
  // build's three fill all six.
  LONG resolutions[6]{};
  ASSERT_EQ(Ask(u"Office", DC_ENUMRESOLUTIONS, resolutions), 2);
  EXPECT_EQ(std::vector<LONG>(resolutions, resolutions + 4), (std::vector<LONG>{600, 600, 300, 300}));
  ASSERT_EQ(Ask(u"Fax", DC_ENUMRESOLUTIONS, resolutions), 3);
  EXPECT_EQ(std::vector<LONG>(resolutions, resolutions + 6), (std::vector<LONG>{200, 200, 400, 400, 600, 600}));
  WCHAR ready[64]{};
  ASSERT_EQ(Ask(u"Office", DC_MEDIAREADY, ready), 1);
  EXPECT_EQ(std::u16string(ready), u"A4 (210 x 297 mm)");
  WCHAR names[16][24];
  // The pattern shows whether anything was written; a zeroed array could not be told from one that
  // received empty names.
  std::memset(names, 0x55, sizeof names);
  EXPECT_EQ(Ask(u"Fax", DC_BINNAMES, names), 0);
  EXPECT_EQ(reinterpret_cast<BYTE*>(names)[0], 0x55) << "the fax build writes no bin names";
}

TEST_F(CapabilitiesTest, BinsFollowTheInstalledOptions) {
  HANDLE printer = nullptr;
  // Writing printer data needs administer access, which a handle opened without defaults does not
  // ask for.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(u"Office", &printer, &all));
  driverrecord::PrinterData record{};
  driverrecord::InitDefaultPrinterData(record, u"missing.ini", false);
  // The one option changed from the defaults; it raises the bin count from the 3 of the case table
  // to 4.
  record.DeviceOptions.Cassette2 = 1;
  const DWORD size = sizeof record;
  ASSERT_EQ(SetPrinterDataW(printer, u"PrinterDataSize", REG_DWORD, reinterpret_cast<const BYTE*>(&size), 4), 0u);
  ASSERT_EQ(SetPrinterDataW(printer, u"PrinterData", REG_BINARY, reinterpret_cast<const BYTE*>(&record), size), 0u);
  ClosePrinter(printer);
  // Numbers and names come in the same order: bin 4 at position 1 is the bypass tray, bin 3 at
  // position 3 the second cassette.
  WORD bins[8]{};
  ASSERT_EQ(Ask(u"Office", DC_BINS, bins), 4);
  EXPECT_EQ(std::vector<WORD>(bins, bins + 4), (std::vector<WORD>{7, 4, 1, 3}));
  WCHAR names[8][24]{};
  ASSERT_EQ(Ask(u"Office", DC_BINNAMES, names), 4);
  EXPECT_EQ(std::u16string(names[1]), u"Bypass Tray");
  EXPECT_EQ(std::u16string(names[3]), u"2nd Paper Cassette");
}

TEST_F(CapabilitiesTest, ADevmodesCustomPapersJoinThePaperNames) {
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Office", &printer, nullptr));
  LONG needed = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(needed, 5104);
  driverrecord::DriverDevmode devmode{};
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, &devmode.Public, nullptr, DM_OUT_BUFFER), 1);
  ClosePrinter(printer);
  const char16_t* names[] = {u"Labels", u"A very long custom paper name beyond", u"Card"};
  // The count is kept in two places of the private part, and the test sets both alike.
  devmode.Private.PaperSettings.CustomPaperCount = devmode.Private.CustomPaperCount = 3;
  for (int i = 0; i < 3; ++i) {
    auto& entry = devmode.Private.CustomPapers[i];
    entry.Id = 257 + i;
    entry.Width = 1000 + i;
    entry.Length = 2000;
    std::u16string name(names[i]);
    // At most 31 characters are copied, so the zeroed Name keeps its terminator. The second name
    // has 36 and loses its last five.
    name.resize(std::min<std::size_t>(name.size(), 31));
    std::copy(name.begin(), name.end(), entry.Name);
  }
  // The build's 13 fixed papers and the three custom ones fill the 16 rows exactly; a further
  // paper would need a larger array.
  WCHAR listed[16][64]{};
  ASSERT_EQ(Ask(u"Office", DC_PAPERNAMES, listed, &devmode.Public), 16);
  EXPECT_EQ(std::u16string(listed[0]), u"Letter (8.5 x 11 in)");
  // The resource library stands beside the module, a text source: the unit is shown.
  EXPECT_EQ(std::u16string(listed[13]), u"Labels [100.0x200.0 mm]");
  // The name alone takes 31 characters, so with its size text it would pass 32, and the listing
  // ends there.
  EXPECT_EQ(std::u16string(listed[14]).size(), 32u);
  EXPECT_EQ(std::u16string(listed[15]), u"Card [100.2x200.0 mm]");
  WORD papers[16]{};
  ASSERT_EQ(Ask(u"Office", DC_PAPERS, papers, &devmode.Public), 16);
  // The third custom paper: 257 + 2.
  EXPECT_EQ(papers[15], 259);
}

// The shared paper tables are rebuilt under the DLL's lock: capabilities and document calls on two
// threads answer as they do one after the other.
TEST_F(CapabilitiesTest, ConcurrentCallsAnswerAsSerialOnes) {
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Office", &printer, nullptr));
  DWORD type = 0, size = 0;
  // 26 characters are 52 bytes and only 50 are asked for, so the last element stays zero and ends
  // the string.
  WCHAR settings[26]{};
  ASSERT_EQ(GetPrinterDataW(printer, u"Settings", &type, reinterpret_cast<LPBYTE>(settings), 50, &size), 0u);
  const auto file = driverrecord::CustomPaperFilePath(kPrinterDriver, settings);
  ASSERT_TRUE(file.has_value());
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the module reads it. The second paper has metric 1, hundredths of an inch: width 400 is 4.00
  // in, or 1016 tenths of a millimetre, and height 800 gives 2032.
  std::ofstream(*file)
      << "[CustomPapers]\r\nNumCustomPapers=2\r\nCustomPaperName0=Labels\r\nCustomPaperWidth0=1000\r\n"
         "CustomPaperHeight0=2000\r\nCustomMetric0=0\r\nCustomPaperID0=257\r\nCustomPaperName1=Card\r\n"
         "CustomPaperWidth1=400\r\nCustomPaperHeight1=800\r\nCustomMetric1=1\r\nCustomPaperID1=258\r\n";
  const platform::DriverFile module = Module(printer);  // one instance for both threads
  ASSERT_TRUE(module);
  auto capabilities = module.Bind<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities");
  std::u16string name = u"Office";
  // Two LONGs a paper, with room for 64 papers; cutting the vector to the answered count lets
  // whole answers be compared with ==.
  auto papers = [&] {
    std::vector<LONG> sizes(2 * 64);
    const DWORD count = capabilities(printer, name.data(), DC_PAPERSIZE, sizes.data(), nullptr);
    sizes.resize(2 * count);
    return sizes;
  };
  // The buffer starts zeroed, so bytes the call leaves alone compare equal between runs.
  auto document = [&] {
    std::vector<BYTE> out(5104);
    DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr, DM_OUT_BUFFER);
    return out;
  };
  // Taken before the second thread starts; from then on both threads only read them.
  const auto serialPapers = papers();
  const auto serialDocument = document();
  // 13 fixed papers and the two of the file, so the second custom paper is the pair at index 14.
  ASSERT_EQ(serialPapers.size(), 2u * 15);
  EXPECT_EQ(serialPapers[2 * 14], 1016);  // 4.00 in
  EXPECT_EQ(serialPapers[2 * 14 + 1], 2032);
  // Each flag is written by one thread only, and this one is read after the join, so neither needs
  // a lock. After a first mismatch the && skips the remaining calls.
  bool same = true;
  std::thread other([&] {
    for (int i = 0; i < 40; ++i) same = same && papers() == serialPapers;
  });
  bool sameDocument = true;
  for (int i = 0; i < 40; ++i) sameDocument = sameDocument && document() == serialDocument;
  other.join();
  EXPECT_TRUE(same);
  EXPECT_TRUE(sameDocument);
  ClosePrinter(printer);
}

}  // namespace

namespace {

// A custom paper kept in inches becomes tenths of a millimetre, clamped to the extents.
TEST_F(CapabilitiesTest, ACustomPaperInInchesIsConvertedAndClamped) {
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Office", &printer, nullptr));
  DWORD type = 0, size = 0;
  WCHAR settings[26]{};
  ASSERT_EQ(GetPrinterDataW(printer, u"Settings", &type, reinterpret_cast<LPBYTE>(settings), 50, &size), 0u);
  ClosePrinter(printer);
  const auto file = driverrecord::CustomPaperFilePath(kPrinterDriver, settings);
  ASSERT_TRUE(file.has_value());
  // The first paper is in inches: 1000 is 10 in, or 2540 tenths of a millimetre; 2000 is 20 in, or
  // 5080, which is cut to the largest length, 4200. The second would be a valid size but has an id
  // out of range.
  driverrecord::CustomPaperEntry papers[2] = {{257, 1, 1000, 2000, {}}, {999, 0, 1000, 2000, {}}};
  // copy() writes no terminator; the zeroed Name supplies it.
  std::u16string(u"Wide").copy(papers[0].Name, 4);
  std::u16string(u"Odd id").copy(papers[1].Name, 6);
  ASSERT_TRUE(driverrecord::WriteCustomPapers(*file, papers, 2));
  LONG sizes[2 * 16]{};
  // 13 fixed papers and the one accepted custom paper, whose pair is therefore at index 13.
  ASSERT_EQ(Ask(u"Office", DC_PAPERSIZE, sizes), 14) << "an id outside 257 to 306 stays out";
  EXPECT_EQ(sizes[2 * 13], 2540);
  EXPECT_EQ(sizes[2 * 13 + 1], 4200);
}

}  // namespace
