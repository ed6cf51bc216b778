// Stored bytes from outside the process: printer data pairs of a queue in the spooler stand-in,
// DEVMODEs, the dither, contrast, country code and forms list values.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driverrecord/settings.h"
#include "driverrecord/stored_records.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "driverrecord_testing/record_queue.h"

using namespace driverrecord;

namespace {

using Bytes = std::vector<BYTE>;

// Takes the object's raw bytes, padding included, so T must be trivially copyable. The tests store
// records in exactly this form.
template <class T>
Bytes BytesOf(const T& value) {
  const auto* p = reinterpret_cast<const BYTE*>(&value);
  return Bytes(p, p + sizeof value);
}

// A queue on "FILE:" whose printer data values the test writes directly.
class QueueTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running without a queue; TearDown still runs.
  void SetUp() override {
    printer_ = driverrecord_testing::AddRecordQueue(u"Record Queue", u"FILE:");
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override { ClosePrinter(printer_); }

  // Takes the size value as raw bytes with its own type, so tests can store a size of the wrong
  // length or type. Both names are deleted first so nothing from an earlier call on the same queue
  // remains; the results are ignored because the values may not exist yet.
  void Store(PairKind kind, const Bytes& size, DWORD sizeType, const Bytes& data) {
    const PairNames names = NamesOfPair(kind);
    DeletePrinterDataW(printer_, names.Size);
    DeletePrinterDataW(printer_, names.Data);
    ASSERT_EQ(SetPrinterDataW(printer_, names.Size, sizeType, size.data(), static_cast<DWORD>(size.size())), 0u);
    ASSERT_EQ(SetPrinterDataW(printer_, names.Data, REG_BINARY, data.data(), static_cast<DWORD>(data.size())), 0u);
  }
  // The well-formed case: a four-byte REG_DWORD size, which may still disagree with the length of
  // the data.
  void Store(PairKind kind, DWORD declared, const Bytes& data) { Store(kind, BytesOf(declared), REG_DWORD, data); }

  HANDLE printer_ = nullptr;
};

// A record that must be accepted, so each table row can spoil one thing. The two paper ids, 257
// and 306, are the ends of the accepted range: the table refuses 256 and 307. Both counts are set
// to match the two entries.
PrinterData Sample() {
  PrinterData record;
  InitDefaultPrinterData(record, u"missing.ini", true);
  record.PaperSettings.CustomPaperCount = record.CustomPaperTotal = 2;
  record.CustomPapers[0] = {257, 0, 1000, 2000, u"Card"};
  record.CustomPapers[1] = {306, 1, 500, 700, u"Tag"};
  std::memcpy(record.AuthUserInfo.User.UserName, u"alice", 10);
  return record;
}

TEST_F(QueueTest, StoredPrinterDataAsATableOfStoredBytes) {
  const PrinterData sample = Sample();
  const Bytes whole = BytesOf(sample);
  Bytes longer = whole;
  // 4896 + 300 = 5196 bytes. The tail must be ignored when the value is cut to the record.
  longer.resize(whole.size() + 300, 0xEE);
  // Applies one change to a fresh copy of the sample, so the rows do not affect each other.
  auto with = [&](auto change) {
    PrinterData record = sample;
    change(record);
    return BytesOf(record);
  };
  // Fills all 68 characters, which leaves no room for a terminator.
  Bytes unterminated = with([](PrinterData& r) { std::fill_n(r.AuthUserInfo.User.DisplayName, 68, u'D'); });
  Bytes longGroup = with([](PrinterData& r) { std::fill_n(r.AuthUserInfo.User.UserGroup, 31, u'G'); });
  Bytes longPaperName = with([](PrinterData& r) { std::fill_n(r.CustomPapers[1].Name, 32, u'P'); });

  struct Case {
    const char* name;
    // Stored as the size value, independently of the data's real length. The smaller of the two
    // has to reach 4896: a claim of 1 << 30 over a whole record is read, while a claim of 100 over
    // the same bytes is refused.
    DWORD declared;
    Bytes data;
    bool read;
  } cases[] = {
      {"whole record", 4896, whole, true},
      {"short value", 4000, Bytes(whole.begin(), whole.begin() + 4000), false},
      {"short value, size value claims the record", 4896, Bytes(whole.begin(), whole.begin() + 4000), false},
      {"longer value cut", 5196, longer, true},
      {"size value larger than the data", 1u << 30, whole, true},
      {"size value smaller than the data", 100, whole, false},
      {"size value 0", 0, whole, false},
      {"custom count -1", 4896, with([](PrinterData& r) { r.PaperSettings.CustomPaperCount = -1; }), false},
      {"custom count 51", 4896, with([](PrinterData& r) { r.PaperSettings.CustomPaperCount = 51; }), false},
      {"custom total 51", 4896, with([](PrinterData& r) { r.CustomPaperTotal = 51; }), false},
      {"custom id 256", 4896, with([](PrinterData& r) { r.CustomPapers[1].Id = 256; }), false},
      {"custom id 307", 4896, with([](PrinterData& r) { r.CustomPapers[0].Id = 307; }), false},
      {"uncounted id 0", 4896, with([](PrinterData& r) { r.CustomPapers[2].Id = 0; }), true},
      {"unterminated display name", 4896, unterminated, true},
      {"31-character group", 4896, longGroup, true},
      {"unterminated custom name", 4896, longPaperName, true},
  };
  for (const Case& c : cases) {
    Store(PairKind::PrinterData, c.declared, c.data);
    PrinterData read;
    // Filled with a pattern so that the values checked below can only come from the read.
    std::memset(&read, 0x77, sizeof read);
    ASSERT_EQ(ReadStoredPrinterData(printer_, read), c.read) << c.name;
    // After a refusal nothing is promised about the record, so its fields are not looked at.
    if (!c.read) continue;
    EXPECT_EQ(read.CustomPapers[0].Id, 257) << c.name;
    EXPECT_EQ(std::u16string(read.AuthUserInfo.User.UserName), u"alice") << c.name;
    EXPECT_EQ(read.AuthUserInfo.User.DisplayName[67], 0) << c.name;  // emptied, not left unterminated
    // Accepts a group name that was cut as well as one that was emptied; only the limit is fixed
    // here.
    EXPECT_EQ(std::u16string(read.AuthUserInfo.User.UserGroup).size() <= kUserGroupLimit, true) << c.name;
    EXPECT_EQ(std::u16string(read.CustomPapers[1].Name).size() <= kCustomPaperNameLimit, true) << c.name;
  }
}

TEST_F(QueueTest, APairWithoutAFourByteSizeValueIsMissing) {
  const Bytes data(8, 1);
  // Three faulty size values follow: two bytes long, eight bytes of the wrong type, and four bytes
  // of the wrong type. Length and type must both be right, even though the data value itself is
  // present each time.
  Store(PairKind::CountryCode, Bytes{8, 0}, REG_DWORD, data);
  EXPECT_FALSE(ReadPrinterDataPair(printer_, PairKind::CountryCode));
  Store(PairKind::CountryCode, Bytes{8, 0, 0, 0, 0, 0, 0, 0}, REG_BINARY, data);
  EXPECT_FALSE(ReadPrinterDataPair(printer_, PairKind::CountryCode));
  Store(PairKind::CountryCode, Bytes{8, 0, 0, 0}, REG_BINARY, data);
  EXPECT_FALSE(ReadPrinterDataPair(printer_, PairKind::CountryCode));
  EXPECT_FALSE(ReadPrinterDataPair(printer_, PairKind::DitherBase));  // never written

  // Five data bytes with a declared size of 4. ParseCountryCode accepts exactly four bytes, so
  // getting 0x51 shows that the pair was cut to the declared size.
  Store(PairKind::CountryCode, 4, Bytes{0x51, 0, 0, 0, 9});
  const auto pair = ReadPrinterDataPair(printer_, PairKind::CountryCode);
  ASSERT_TRUE(pair);
  EXPECT_EQ(ParseCountryCode(*pair), 0x51);
}

TEST_F(QueueTest, FaxRecordReadsOnlyWithoutCustomPapers) {
  fax::PrinterData record;
  InitDefaultPrinterData(record, false);
  Store(PairKind::PrinterData, sizeof record, BytesOf(record));
  fax::PrinterData read;
  ASSERT_TRUE(ReadStoredPrinterData(printer_, read));
  // Compares whole records, padding too, which works because the stored bytes were the record's
  // own memory.
  EXPECT_EQ(std::memcmp(&read, &record, sizeof read), 0);
  // A printer record stored on the queue is longer: cut to the fax record.
  record.PaperSettings.CustomPaperCount = 1;
  // The same record with one custom paper counted is refused, since the fax form keeps none.
  Store(PairKind::PrinterData, sizeof record, BytesOf(record));
  EXPECT_FALSE(ReadStoredPrinterData(printer_, read));
}

// The size names follow no single pattern: TrayFormTable goes with TrayFormSize, not with a name
// made by appending Size. They have to come from NamesOfPair.
TEST(PairNamesTest, EveryKindHasItsSizeAndDataValue) {
  EXPECT_EQ(std::u16string(NamesOfPair(PairKind::PrinterData).Size), u"PrinterDataSize");
  EXPECT_EQ(std::u16string(NamesOfPair(PairKind::TrayFormTable).Size), u"TrayFormSize");
  EXPECT_EQ(std::u16string(NamesOfPair(PairKind::TrayFormTable).Data), u"TrayFormTable");
  EXPECT_EQ(std::u16string(NamesOfPair(PairKind::UserInfoData).Size), u"UserInfoDataSize");
  EXPECT_EQ(std::u16string(NamesOfPair(PairKind::DitherContrast).Data), u"DitherContrast");
}

Bytes DevmodeBytes(const DriverDevmode& dm) { return BytesOf(dm); }

TEST(DevmodeStructureTest, RefusesWhatCannotBeTheDriversDevmode) {
  auto good = std::make_unique<DriverDevmode>();
  std::memset(good.get(), 0, sizeof *good);
  PublicChoices choices;
  FillPublicDevmode(good.get(), choices);
  // The count is held twice, in the paper group and in the private part, and the two must agree
  // for the DEVMODE to be accepted.
  good->Private.PaperSettings.CustomPaperCount = good->Private.CustomPaperCount = 1;
  good->Private.CustomPapers[0].Id = 300;
  const Bytes base = DevmodeBytes(*good);
  // Overwrites as many bytes as the value's type has, so the rows spell out WORD for the two-byte
  // fields and INT for the four-byte ones.
  auto with = [&](std::size_t offset, auto value) {
    Bytes bytes = base;
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    return bytes;
  };
  // Each refused row is the accepted DEVMODE with one field changed or its end cut off. 64 to 70
  // are public WORDs, 244 the private size, 260 and 1084 the two paper counts, and 1100 the first
  // custom paper's id.
  struct Case {
    const char* name;
    Bytes bytes;
    bool ok;
  } cases[] = {
      {"driver's DEVMODE", base, true},
      {"driver version 0x500", with(66, WORD{0x500}), true},
      {"cut short", Bytes(base.begin(), base.end() - 1), false},
      {"public part only", Bytes(base.begin(), base.begin() + 220), false},
      {"dmSize 219", with(68, WORD{219}), false},
      {"dmSize 224", with(68, WORD{224}), false},
      {"spec version 0x400", with(64, WORD{0x400}), false},
      {"driver version 0x401", with(66, WORD{0x401}), false},
      {"fax private size", with(70, WORD{4876}), false},
      {"private size word", with(244, INT{4876}), false},
      {"custom count -1", with(1084, INT{-1}), false},
      {"custom count 51", with(1084, INT{51}), false},
      {"counts differ", with(260, INT{0}), false},
      {"custom id 256", with(1100, INT{256}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckDevmodeStructure(c.bytes, Build::Printer), c.ok) << c.name;
    auto read = std::make_unique<DriverDevmode>();
    // Parsing must give the same verdict as the structure check for every row.
    EXPECT_EQ(ParseDevmode(c.bytes, *read), c.ok) << c.name;
  }
  EXPECT_FALSE(CheckDevmodeStructure(base, Build::Fax));

  auto fax = std::make_unique<fax::DriverDevmode>();
  std::memset(fax.get(), 0, sizeof *fax);
  FillPublicDevmode(fax.get(), choices);
  // All 36 characters are used, so there is no terminator. The structure check still passes,
  // because strings do not count as structure; ParseDevmode then empties the field.
  std::fill_n(fax->Private.AuthUserInfo.Password, 36, u'x');
  const Bytes faxBytes = BytesOf(*fax);
  EXPECT_TRUE(CheckDevmodeStructure(faxBytes, Build::Fax));
  auto faxRead = std::make_unique<fax::DriverDevmode>();
  ASSERT_TRUE(ParseDevmode(faxBytes, *faxRead));
  EXPECT_EQ(faxRead->Private.AuthUserInfo.Password[0], 0);  // unterminated: emptied
  Bytes faxWithPapers = faxBytes;
  const INT one = 1;
  // The fax form accepts no custom papers, so a group count of 1 is enough for a refusal.
  std::memcpy(faxWithPapers.data() + 260, &one, sizeof one);
  EXPECT_FALSE(CheckDevmodeStructure(faxWithPapers, Build::Fax));
}

TEST(DitherTest, StoredScreenOnlyWhenUsableElseTheBuiltInOne) {
  const DitherDefinition& builtIn = BuiltInDitherDefinition();
  EXPECT_EQ(builtIn.CellCount, 256);
  EXPECT_EQ(builtIn.MatrixWidth, 16);
  EXPECT_EQ(builtIn.ToneCurve[0], 254);
  EXPECT_EQ(builtIn.ToneCurve[255], 4);
  EXPECT_EQ(builtIn.CellRanks[0], 144);
  EXPECT_EQ(builtIn.CellRanks[255], 86);
  EXPECT_TRUE(IsUsableDither(builtIn));

  // The 99 marks a stored screen, as the built-in curve starts with 254. The size argument cuts
  // the value or pads it with zeros after the definition is built.
  auto screen = [](SHORT n, SHORT w, std::size_t size = sizeof(DitherDefinition)) {
    DitherDefinition d{};
    d.CellCount = n;
    d.MatrixWidth = w;
    d.ToneCurve[0] = 99;
    Bytes bytes = BytesOf(d);
    bytes.resize(size, 0);
    return bytes;
  };
  // Usable means 1 to 256 cells in whole rows of a positive width. 32 by 8 gives 4 rows; 30 leaves
  // a remainder of 6; 300 divides by 10 but is too many. A width of 0 has to be refused before
  // anything is divided by it.
  struct Case {
    const char* name;
    Bytes bytes;
    bool stored;
  } cases[] = {
      {"8 by 4", screen(32, 8), true},
      {"1 cell", screen(1, 1), true},
      {"W = 0", screen(256, 0), false},
      {"N = 300", screen(300, 10), false},
      {"N = 0", screen(0, 1), false},
      {"N not a multiple of W", screen(30, 8), false},
      {"W negative", screen(16, -4), false},
      {"517 bytes", screen(16, 4, 517), false},
      {"longer, cut", screen(16, 4, 600), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDitherBase(c.bytes).has_value(), c.stored) << c.name;
    const DitherDefinition used = DitherOrBuiltIn(c.bytes);
    EXPECT_EQ(used.ToneCurve[0], c.stored ? 99 : 254) << c.name;
  }
  // A value that is absent leads to the built-in screen just like an unusable one.
  EXPECT_EQ(DitherOrBuiltIn(std::nullopt).CellCount, 256);
}

TEST(SmallValuesTest, ContrastIsSignAndMagnitudeAndCountryCodeExactlyFourBytes) {
  // The top bit is the sign and the low seven bits the magnitude: 0x85 is 5 with the sign set, so
  // -5, and 0x80 is a negative zero that reads as 0. The second byte passed in the loop is
  // ignored.
  const std::pair<BYTE, int> contrasts[] = {{0x00, 0}, {0x05, 5}, {0x85, -5}, {0x7F, 127}, {0xFF, -127}, {0x80, 0}};
  for (const auto& [byte, value] : contrasts) EXPECT_EQ(ParseDitherContrast(Bytes{byte, 0x33}), value) << int{byte};
  EXPECT_FALSE(ParseDitherContrast(Bytes{}));

  // The four bytes form a signed number, so all ones is -1. Unlike the dither and contrast values,
  // a longer one is refused instead of cut.
  EXPECT_EQ(ParseCountryCode(Bytes{0xFF, 0xFF, 0xFF, 0xFF}), -1);
  EXPECT_FALSE(ParseCountryCode(Bytes{1, 0, 0}));
  EXPECT_FALSE(ParseCountryCode(Bytes{1, 0, 0, 0, 0}));
}

TEST(PrinterDbTest, WholeRecordsOnlyAndNamesUpToTheirTerminator) {
  const std::u16string longName(70, u'L');
  const Bytes two = BuildPrinterDb({u"A4 (210 x 297 mm)", longName});
  // A record is 160 bytes: 64 UTF-16 characters of name, then eight four-byte numbers.
  ASSERT_EQ(two.size(), 320u);
  const auto names = ParsePrinterDb(two);
  ASSERT_TRUE(names);
  EXPECT_EQ((*names)[0], u"A4 (210 x 297 mm)");
  EXPECT_EQ((*names)[1], longName.substr(0, 63));                     // writers cut to 63
  for (std::size_t i = 128; i < 160; ++i) EXPECT_EQ(two[i], 0) << i;  // the eight numbers are 0

  Bytes unterminated = two;
  // Fills the second record completely, so its name has no terminator within 64 characters. It
  // comes back empty while the list itself is still accepted.
  std::fill(unterminated.begin() + 160, unterminated.end(), 0x41);
  EXPECT_EQ((*ParsePrinterDb(unterminated))[1], u"");

  // 161 bytes is not a whole number of records. An empty value and one with 65 records are refused
  // as well; 64 is the most the list holds.
  EXPECT_FALSE(ParsePrinterDb(Bytes(161, 0)));
  EXPECT_FALSE(ParsePrinterDb(Bytes{}));
  EXPECT_FALSE(ParsePrinterDb(Bytes(65 * 160, 0)));
  EXPECT_EQ(ParsePrinterDb(Bytes(64 * 160, 0))->size(), 64u);
  // The writer drops names past the 64th, so it does not produce a list that the parser would
  // refuse for its length.
  EXPECT_EQ(BuildPrinterDb(std::vector<std::u16string>(70, u"x")).size(), 64u * 160);
}

}  // namespace
