// The public DEVMODE and private header built for a record, group copies at the DEVMODE offsets,
// the unit conversions, and the password scrub.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "driverrecord/settings.h"

using namespace driverrecord;

namespace {

// Copies the value out byte by byte, so the offset needs no alignment for T. Nothing checks the
// bound: offset plus sizeof T must stay inside the object at base.
template <class T>
T At(const void* base, std::size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const BYTE*>(base) + offset, sizeof value);
  return value;
}

// The baseline both field tests start from. Paper sizes are in tenths of a millimetre, so 210 mm
// is 2100; the two index members select table entries, not bin codes or dpi values.
PublicChoices Choices() {
  PublicChoices c;
  c.DeviceName = kDeviceName;
  c.Paper = {9, 2100, 2970, u"A4 (210 x 297 mm)"};
  c.SourceIndex = 1;
  c.Copies = 3;
  c.Collate = true;
  c.ResolutionIndex = 1;
  c.Option1 = 0;
  c.Option2 = 4;
  c.OutputOrder = true;
  c.CountryCode = 81;
  return c;
}

TEST(PublicDevmodeTest, PrinterDevmodeHeaderAndFieldsAtTheirOffsets) {
  auto dm = std::make_unique<DriverDevmode>();
  // The pattern marks untouched bytes, which is what lets the check at offset 248 prove that the
  // fill stops after the private header.
  std::memset(dm.get(), 0x5A, sizeof *dm);
  // FillPublicDevmode reads this flag from the DEVMODE itself. Left at the pattern it would be
  // nonzero and add the collate bit 0x8000 to dmFields.
  dm->Private.AuthUserInfo.AppCollate = 0;
  PublicChoices c = Choices();
  c.DriverVersion = kRendererDriverVersion;
  ASSERT_EQ(FillPublicDevmode(dm.get(), c), 1);
  const void* p = dm.get();
  EXPECT_EQ(std::u16string(dm->Public.dmDeviceName), u"Tervane Printer");
  EXPECT_EQ(At<WORD>(p, 64), 0x401);
  EXPECT_EQ(At<WORD>(p, 66), 0x500);
  EXPECT_EQ(At<WORD>(p, 68), 220);
  EXPECT_EQ(At<WORD>(p, 70), 4884);
  // Orientation, paper size, copies, source, print quality, duplex, TrueType option and form name.
  // The Y resolution at 96 and the collate value at 100 are filled although their bits are not
  // announced.
  EXPECT_EQ(At<DWORD>(p, 72), 0x15703u);
  EXPECT_EQ(At<SHORT>(p, 76), 1);  // portrait
  EXPECT_EQ(At<SHORT>(p, 78), 9);  // paper size
  EXPECT_EQ(At<SHORT>(p, 80), 0);  // no width or length below code 256
  EXPECT_EQ(At<SHORT>(p, 86), 3);  // copies
  EXPECT_EQ(At<SHORT>(p, 88), 1);  // bin of source 1
  EXPECT_EQ(At<SHORT>(p, 90), 600);
  EXPECT_EQ(At<SHORT>(p, 96), 600);
  EXPECT_EQ(At<SHORT>(p, 100), 1);  // collate
  EXPECT_EQ(std::u16string(dm->Public.dmFormName), u"A4 (210 x 297 mm)");
  EXPECT_EQ(At<WORD>(p, 166), 600);  // logical pixels
  EXPECT_EQ(At<DWORD>(p, 188), 1u);  // ICM method
  EXPECT_EQ(At<DWORD>(p, 216), 0u);
  // Seven INTs directly behind the 220 public bytes, at 220 to 244. The 81 is the country code
  // from the choices and the last one repeats dmDriverExtra.
  const INT header[] = {0, 2, 11, 1, 1, 81, 4884};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(At<INT>(p, 220 + 4 * i), header[i]) << 220 + 4 * i;
  EXPECT_EQ(At<INT>(p, 248), 0x5A5A5A5A);  // the groups stay as they were

  // A null DEVMODE also returns 1 and nothing is written, so the result does not tell whether
  // anything was filled. The cast names the form of DEVMODE meant.
  EXPECT_EQ(FillPublicDevmode(static_cast<DriverDevmode*>(nullptr), c), 1);
}

TEST(PublicDevmodeTest, SourcesCollateFieldsNamesAndCustomSizes) {
  auto dm = std::make_unique<DriverDevmode>();
  auto faxDm = std::make_unique<fax::DriverDevmode>();
  PublicChoices c = Choices();
  // Expected dmDefaultSource for each source index. Indexes 8 and 9 both give 15, so a bin code
  // cannot always be turned back into one index.
  const SHORT bins[] = {7, 1, 3, 2, 257, 258, 4, 11, 15, 15};
  for (INT index = 0; index < 10; ++index) {
    c.SourceIndex = index;
    FillPublicDevmode(dm.get(), c);
    EXPECT_EQ(dm->Public.dmDefaultSource, bins[index]) << index;
  }

  // Set before the fill, because the fill reads it: 0x15703 plus the collate bit 0x8000 gives
  // 0x1D703.
  dm->Private.AuthUserInfo.AppCollate = 1;
  FillPublicDevmode(dm.get(), c);
  EXPECT_EQ(dm->Public.dmFields, 0x1D703u);
  faxDm->Private.AuthUserInfo.AppDuplex = 1;  // the fax form has no collate flag to announce
  FillPublicDevmode(faxDm.get(), c);
  EXPECT_EQ(faxDm->Public.dmFields, 0x15703u);
  EXPECT_EQ(faxDm->Public.dmDriverExtra, 4876);
  EXPECT_EQ(faxDm->Private.Header.PrivateSize, 4876);
  EXPECT_EQ(faxDm->Public.dmPrintQuality, 400);  // fax table 200, 400, 600

  // 40 characters against name fields of 32: 31 are kept and the last place holds the terminator.
  const std::u16string longName(40, u'N');
  c.DeviceName = longName;
  // Code 260 is not below 256, so width and length are written this time, unlike paper 9 in the
  // test above.
  c.Paper = {260, 1000, 2000, longName};
  c.Landscape = true;
  FillPublicDevmode(dm.get(), c);
  EXPECT_EQ(std::u16string(dm->Public.dmDeviceName), longName.substr(0, 31));
  EXPECT_EQ(std::u16string(dm->Public.dmFormName), longName.substr(0, 31));
  EXPECT_EQ(dm->Public.dmOrientation, 2);
  EXPECT_EQ(dm->Public.dmPaperWidth, 1000);
  EXPECT_EQ(dm->Public.dmPaperLength, 2000);
}

TEST(PublicDevmodeTest, UnitConversionsRoundAndClamp) {
  // Both functions get the same input and limits. 254 gives 254 / 2.54 = 100 one way and 645.16,
  // rounded to 645, the other; 300 gives 118.11 and 762, and the limit 118 holds both. The largest
  // INT must end at the upper limit instead of overflowing.
  struct Case {
    INT value, low, high, inch, mm;
  } cases[] = {{0, 0, 300, 0, 0},      {254, 0, 1000, 100, 645}, {300, 0, 118, 118, 118},
               {100, 0, 300, 39, 254}, {-5, 0, 300, 0, 0},       {2147483647, 0, 4200, 4200, 4200}};
  for (const Case& c : cases) {
    EXPECT_EQ(MillimetreToInch(c.value, c.low, c.high), c.inch) << c.value;
    EXPECT_EQ(InchToMillimetre(c.value, c.low, c.high), c.mm) << c.value;
  }
}

TEST(PublicDevmodeTest, GroupsLand208BytesLaterAndFaxLeavesDestinationOut) {
  PrinterData record;
  // Multiplying by 7 repeats only after 256 bytes, so a group copied to a slightly wrong offset
  // does not compare equal.
  for (std::size_t i = 0; i < sizeof record; ++i) reinterpret_cast<BYTE*>(&record)[i] = static_cast<BYTE>(i * 7);
  // Set after the pattern, which would leave a meaningless count here. Two entries of 80 bytes
  // make the 160 bytes compared below.
  record.PaperSettings.CustomPaperCount = 2;
  auto dm = std::make_unique<DriverDevmode>();
  std::memset(dm.get(), 0, sizeof *dm);
  CopyGroupsToDevmode(record, *dm);
  CopyCustomPapersToDevmode(record, *dm);
  const auto* from = reinterpret_cast<const BYTE*>(&record);
  const auto* to = reinterpret_cast<const BYTE*>(dm.get());
  EXPECT_EQ(std::memcmp(to + 248, from + 40, 876 - 40), 0);
  EXPECT_EQ(dm->Private.CustomPaperCount, 2);
  EXPECT_EQ(std::memcmp(to + 1100, from + 892, 160), 0);
  // The record's byte at 892 + 160 is 196 in the pattern, so a third copied entry would show.
  EXPECT_EQ(to[1100 + 160], 0);  // only the counted entries

  // 51 is out of range: the private count becomes 0, so no entry counts as valid.
  record.PaperSettings.CustomPaperCount = 51;
  CopyGroupsToDevmode(record, *dm);
  CopyCustomPapersToDevmode(record, *dm);
  EXPECT_EQ(dm->Private.CustomPaperCount, 0);

  PrinterData back{};
  CopyGroupsFromDevmode(*dm, back);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const BYTE*>(&back) + 40, to + 248, 876 - 40), 0);

  // One repeated byte is enough here, since the checks only ask which parts of the zeroed DEVMODE
  // were filled.
  fax::PrinterData faxRecord;
  std::memset(&faxRecord, 0x11, sizeof faxRecord);
  auto faxDm = std::make_unique<fax::DriverDevmode>();
  std::memset(faxDm.get(), 0, sizeof *faxDm);
  CopyGroupsToDevmode(faxRecord, *faxDm);
  const auto* faxTo = reinterpret_cast<const BYTE*>(faxDm.get());
  EXPECT_EQ(faxTo[520], 0);          // DestinationSettings not filled
  EXPECT_EQ(faxTo[1072 + 4], 0x11);  // CommSettings at 1072
  EXPECT_EQ(faxDm->Private.CommSettings.HttpPort, 0x11111111);
}

TEST(PublicDevmodeTest, ScrubZeroesOnlyThePasswordOfEveryForm) {
  const std::u16string secret = u"s3cret";
  PrinterData record{};
  std::memcpy(record.AuthUserInfo.Password, secret.data(), secret.size() * 2);
  record.AuthUserInfo.SecurePrint = 1;
  std::memcpy(record.AuthUserInfo.User.UserName, u"bob", 6);
  ScrubPassword(record);
  EXPECT_EQ(record.AuthUserInfo.Password[0], 0);
  EXPECT_EQ(record.AuthUserInfo.SecurePrint, 1);
  EXPECT_EQ(std::u16string(record.AuthUserInfo.User.UserName), u"bob");

  // The sizes of the printer and fax forms, then one of neither. The password is found by the
  // declared size, so an unknown size returns FALSE and leaves the bytes alone. It lies at the
  // same offset in both forms, which is why the printer type serves for all three.
  for (const INT extra : {4884, 4876, 4000}) {
    auto dm = std::make_unique<DriverDevmode>();
    std::memset(dm.get(), 0, sizeof *dm);
    dm->Public.dmSize = 220;
    dm->Public.dmDriverExtra = static_cast<WORD>(extra);
    dm->Private.Header.PrivateSize = extra;
    std::memcpy(dm->Private.AuthUserInfo.Password, secret.data(), secret.size() * 2);
    EXPECT_EQ(ScrubPassword(&dm->Public), extra != 4000 ? TRUE : FALSE) << extra;
    EXPECT_EQ(dm->Private.AuthUserInfo.Password[0] == 0, extra != 4000) << extra;
  }
  EXPECT_EQ(ScrubPassword(static_cast<DEVMODEW*>(nullptr)), FALSE);
}

}  // namespace
