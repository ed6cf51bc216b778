// The compiled module catalogue and its lookups.
#include "rollout/module_catalogue.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/version.h"
#include "rollout/config_file_handler.h"
#include "rollout/install_choices.h"
#include "rollout/selections.h"

namespace rollout {
namespace {

// Compares the catalogue with the table position by position, so the order of the rows counts as
// well as their contents. A new row needs its line at the same place here, since kCount sets the
// length of the loop.
TEST(ModuleCatalogueTest, RowsAsTheInstallerKnowsThem) {
  const struct {
    int id;
    const char* key;
    // Null stands for a module without a subkey; the two PCL drivers share one key and differ by
    // it.
    const char* subkey;
    // lists is a set of bits: 1 is the local list, 2 the network list, and 3 puts a module such as
    // 20 on both.
    WORD kind, lists;
    // optional is the reverse of IsRecommended: 12 has 0 and is recommended, 17 has 1 and is not.
    // A parent of -1 means no group.
    int optional, parent;
    DWORD pageFlags, nameId;
  } expected[] = {
      {1, "GDI", nullptr, 0x0001, 2, 0, -1, 0x44, 40098},
      {2, "PCL", "5e", 0x0001, 2, 0, -1, 0x44, 40102},
      {3, "PCL", "6", 0x0001, 2, 0, -1, 0x44, 40100},
      {4, "PS3", nullptr, 0x0001, 2, 0, -1, 0x44, 40146},
      {5, "XPS", nullptr, 0x0001, 2, 0, -1, 0x44, 40148},
      {6, "GDI", nullptr, 0x0003, 1, 0, -1, 0x20, 40114},
      {7, "PCL", "5e", 0x0003, 1, 0, -1, 0x20, 40116},
      {8, "PCL", "6", 0x0003, 1, 0, -1, 0x20, 40118},
      {9, "PS3", nullptr, 0x0003, 1, 0, -1, 0x20, 40150},
      {10, "XPS", nullptr, 0x0003, 1, 0, -1, 0x20, 40152},
      {11, "SCANNER", nullptr, 0x0002, 2, 0, -1, 0, 40104},
      {12, "FAX", nullptr, 0x0004, 2, 0, -1, 0x04, 40106},
      {13, "", nullptr, 0x8000, 2, 0, -1, 0, 40108},
      {14, "WATCHPOST", nullptr, 0x8000, 2, 0, 13, 0x5B, 40110},
      {15, "COPYRELAY", nullptr, 0x8000, 2, 0, 13, 0x1B, 40112},
      {16, "LEAFWRIGHT", nullptr, 0x8000, 2, 0, 13, 0x19, 40124},
      {17, "SHEETCAST", nullptr, 0x0001, 3, 1, -1, 0, 40126},
      {18, "PDFDIRECTPRINT", nullptr, 0x8000, 2, 1, -1, 0x0C, 40122},
      {19, "XPSDIRECTPRINT", nullptr, 0x8000, 2, 1, -1, 0x0C, 40120},
      {20, "PAGEMILL", nullptr, 0x8000, 3, 1, -1, 0x19, 40174},
  };
  for (int i = 0; i < ModuleCatalogue::kCount; ++i) {
    const auto& e = expected[i];
    const ModuleCatalogueEntry& row = ModuleCatalogue::Rows()[i];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(row.id, e.id);
    EXPECT_STREQ(row.key, e.key);
    // A std::string must not be built from a null pointer, so "-" takes its place on both sides.
    EXPECT_EQ(std::string(row.subkey ? row.subkey : "-"), std::string(e.subkey ? e.subkey : "-"));
    EXPECT_EQ(row.kind, e.kind);
    EXPECT_EQ(row.lists, e.lists);
    EXPECT_EQ(static_cast<int>(row.optional), e.optional);
    EXPECT_EQ(row.parent, e.parent);
    EXPECT_EQ(row.pageFlags, e.pageFlags);
    EXPECT_EQ(row.nameId, e.nameId);
    // The description's text follows the name's: module 1 has 40098 and 40099.
    EXPECT_EQ(row.descriptionId, e.nameId + 1);
    // The three answers are folded into one: true for a module offered on CPU 1 and 2 but not on
    // 3. The group 13 has to break that pattern.
    EXPECT_EQ(row.OffersCPU(1) && row.OffersCPU(2) && !row.OffersCPU(3), e.id != 13);
  }
}

TEST(ModuleCatalogueTest, OfferedSystems) {
  const struct {
    int id;
    DWORD code;
    bool offered;
  } cases[] = {
      {1, 0x204, true},  {1, 0xA10, true},  {1, 0xE10, true},   {1, 0x202, false}, {2, 0x104, true},
      {2, 0x202, true},  {3, 0x110, true},  {5, 0xA08, false},  {5, 0xA10, true},  {7, 0x110, true},
      {7, 0x108, false}, {6, 0x110, false}, {13, 0xA10, false}, {13, 0, false},    {20, 0x204, false},
      {20, 0x208, true}, {19, 0xE10, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " on " << std::hex << c.code);
    // Find gives null for an unknown id, so each id in the cases must be in the catalogue.
    EXPECT_EQ(ModuleCatalogue::Find(c.id)->OffersOS(c.code), c.offered);
  }
}

TEST(ModuleCatalogueTest, LookupsAndUnknownIds) {
  // The text ids depend on the played Windows, so it is set before they are asked for.
  ASSERT_TRUE(platform::SetVersionInfo({VER_PLATFORM_WIN32_NT, 6, 1, 7601, VER_NT_WORKSTATION, u""}));
  EXPECT_STREQ(ModuleCatalogue::GetKey(18), "PDFDIRECTPRINT");
  EXPECT_EQ(ModuleCatalogue::GetNameId(8), 40118u);
  EXPECT_EQ(ModuleCatalogue::GetDescriptionId(7), 40117u);
  EXPECT_EQ(ModuleCatalogue::GetParentId(15), 13);
  EXPECT_TRUE(ModuleCatalogue::HasParent(16));
  EXPECT_FALSE(ModuleCatalogue::HasParent(13));
  EXPECT_TRUE(ModuleCatalogue::IsRecommended(12));
  EXPECT_FALSE(ModuleCatalogue::IsRecommended(17));
  EXPECT_TRUE(ModuleCatalogue::NeedsUsbConnect(10));
  EXPECT_FALSE(ModuleCatalogue::NeedsUsbConnect(5));
  // 0 and 21 lie just outside the ids 1 to 20, and -1 is what GetParentId gives for no parent. The
  // key comes back as an empty string, not as null.
  for (int unknown : {0, 21, -1}) {
    EXPECT_EQ(ModuleCatalogue::Find(unknown), nullptr);
    EXPECT_STREQ(ModuleCatalogue::GetKey(unknown), "");
    EXPECT_EQ(ModuleCatalogue::GetNameId(unknown), 0u);
    EXPECT_EQ(ModuleCatalogue::GetParentId(unknown), -1);
    EXPECT_FALSE(ModuleCatalogue::HasParent(unknown));
    EXPECT_FALSE(ModuleCatalogue::IsRecommended(unknown));
    EXPECT_FALSE(ModuleCatalogue::NeedsUsbConnect(unknown));
  }
}

TEST(ModuleCatalogueTest, PrinterOnlyTextsOnSystemsWithoutScannerPart) {
  // Windows Me offers 7 and 8 but shows them with the printer drivers' texts.
  ASSERT_TRUE(platform::SetVersionInfo({VER_PLATFORM_WIN32_WINDOWS, 4, 90, 0x045A0BB8, 0, u""}));
  // 7 takes the texts of printer driver 2 and 8 those of driver 3, so the higher id gets the lower
  // text number. Module 6 keeps its own.
  EXPECT_EQ(ModuleCatalogue::GetNameId(7), 40102u);
  EXPECT_EQ(ModuleCatalogue::GetNameId(8), 40100u);
  EXPECT_EQ(ModuleCatalogue::GetDescriptionId(7), 40103u);
  EXPECT_EQ(ModuleCatalogue::GetDescriptionId(8), 40101u);
  EXPECT_EQ(ModuleCatalogue::GetNameId(6), 40114u);
  // The played Windows outlives the test, so 7 is set again for the tests that follow.
  ASSERT_TRUE(platform::SetVersionInfo({VER_PLATFORM_WIN32_NT, 6, 1, 7601, VER_NT_WORKSTATION, u""}));
}

// Connection 1 stands for the network and takes its drivers from the range 1 to 5; connection 0 is
// local and takes 6 to 10. The checks sit at the ends of these ranges, with 6 and 11 just past
// them. The configuration can stay empty for this.
TEST(ModuleCatalogueTest, ConnectionDriverModules) {
  const CConfigFileHandler config;
  const DeviceSelection devices(config);
  InstallChoices choices(devices, config);
  choices.connection = 1;
  EXPECT_TRUE(IsConnectionDriverModule(choices, 1));
  EXPECT_TRUE(IsConnectionDriverModule(choices, 5));
  EXPECT_FALSE(IsConnectionDriverModule(choices, 6));
  choices.connection = 0;
  EXPECT_TRUE(IsConnectionDriverModule(choices, 6));
  EXPECT_TRUE(IsConnectionDriverModule(choices, 10));
  EXPECT_FALSE(IsConnectionDriverModule(choices, 11));
}

}  // namespace
}  // namespace rollout
