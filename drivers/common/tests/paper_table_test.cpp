// The paper tables against the papers the interface pages list and the rules every record keeps.
#include "driverrecord/paper_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <vector>

using namespace driverrecord;

namespace {

// The selection lists of the pages: name id and paper code, in the tables' order.
struct Listed {
  SHORT nameId, code;
};
constexpr Listed kPrinterList[] = {{15001, 3},  {15002, 12}, {15003, 4}, {15019, 18}, {15005, 6},
                                   {15006, 0},  {15007, 1},  {15009, 8}, {15010, 9},  {15011, 14},
                                   {15021, 20}, {15022, 21}, {15013, 10}};
constexpr Listed kFaxList[] = {{15001, 3},  {15002, 12}, {15003, 4}, {15004, 11}, {15005, 6},  {15006, 0},
                               {15007, 1},  {15008, 2},  {15009, 8}, {15010, 9},  {15011, 14}, {15012, 13},
                               {15013, 10}, {15015, 7},  {15016, 5}, {15017, 15}};

void ExpectListed(std::span<const PaperTable> table, std::span<const Listed> list) {
  ASSERT_GE(table.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(table[i].NameId, list[i].nameId) << i;
    EXPECT_EQ(table[i].Code, list[i].code) << i;
  }
}

TEST(PaperTableTest, TheTablesHoldTheListedPapersInOrder) {
  ExpectListed(kMasterPaperTable, kPrinterList);
  ExpectListed(kFaxPaperTable, kFaxList);
  // The master table ends with the custom size: DMPAPER_USER, "Custom Paper".
  const PaperTable& custom = kMasterPaperTable[kMasterPapers - 1];
  EXPECT_EQ(custom.Code, kCustomSizePaperCode);
  EXPECT_EQ(custom.DevmodeSize, 256);
  EXPECT_EQ(custom.NameId, 15018);
}

// Every record: present; the landscape block is the portrait block turned (sizes exchanged); the
// sizes in tenths of a millimetre and in hundredths of an inch are the same paper (within a
// millimetre); a booklet name is the long name's id plus 200 (Folio's 15223, without a text).
TEST(PaperTableTest, EveryRecordIsOnePaperInBothUnitsAndBothOrientations) {
  std::vector<PaperTable> all(std::begin(kMasterPaperTable), std::end(kMasterPaperTable));
  all.insert(all.end(), std::begin(kFaxPaperTable), std::end(kFaxPaperTable));
  for (const PaperTable& p : all) {
    SCOPED_TRACE(p.NameId);
    EXPECT_EQ(p.Present, 1);
    EXPECT_EQ(p.Landscape.WidthMm, p.Portrait.HeightMm);
    EXPECT_EQ(p.Landscape.HeightMm, p.Portrait.WidthMm);
    EXPECT_EQ(p.Landscape.Width, p.Portrait.Height);
    EXPECT_EQ(p.Landscape.Height, p.Portrait.Width);
    EXPECT_LE(std::abs(p.Portrait.Width * 254 / 100 - p.Portrait.WidthMm), 10);
    EXPECT_LE(std::abs(p.Portrait.Height * 254 / 100 - p.Portrait.HeightMm), 10);
    if (p.BookletId != 0) EXPECT_EQ(p.BookletId, p.NameId + 200 + (p.Code == 18 ? 4 : 0));
  }
}

TEST(PaperTableTest, PrintableAreasOfThePrinterAndTheFaxBuild) {
  // The printer's printable area is the paper, with 18 hundredths of margin; 16K's landscape
  // height is one short, as the table has it.
  for (const PaperTable& p : kMasterPaperTable) {
    EXPECT_EQ(p.Portrait.Left, 18);
    EXPECT_EQ(p.Portrait.PrintableWidth, p.Portrait.Width) << p.NameId;
  }
  EXPECT_EQ(kMasterPaperTable[11].Landscape.PrintableHeight, 765);
  EXPECT_EQ(kMasterPaperTable[11].Portrait.PrintableWidth, 766);
  // A fax page is as wide as one of the three scan lines.
  for (const PaperTable& p : kFaxPaperTable)
    for (const PaperBlock& block : {p.Portrait, p.Landscape}) {
      const SHORT line = block.Rotate ? block.PrintableHeight : block.PrintableWidth;
      EXPECT_TRUE(line == 864 || line == 1024 || line == 1216) << p.NameId << " " << line;
    }
}

}  // namespace
