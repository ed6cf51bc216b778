// The resident fonts as both driver modules offer them: the metrics resources, read back here by
// a reader of the published layout of their own, against the answers of the three font queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "pclcommon/pdev.h"
#include "pclcommon/resident_faces.h"
#include "platform/module.h"
#include "platform/module_resource.h"
#include "platformgdi/driver_entries.h"
#include "platform_testing/fresh_root.h"

namespace {

using pcl::PclPdev;

// A metrics resource read by the offsets of the published layout.
class Pfm {
 public:
  explicit Pfm(std::span<const BYTE> bytes) : b_(bytes) {}
  int U8(std::size_t at) const { return b_[at]; }
  // Builds the value from single bytes, low byte first, so odd offsets such as 93 and 105 need no
  // aligned access; the shift binds before the OR.
  int U16(std::size_t at) const { return b_[at] | b_[at + 1] << 8; }
  int S16(std::size_t at) const { return int16_t(U16(at)); }
  uint32_t U32(std::size_t at) const { return uint32_t(U16(at)) | uint32_t(U16(at + 2)) << 16; }
  // Copies up to the first zero byte, so the string must be terminated inside the resource.
  std::string Text(std::size_t at) const { return reinterpret_cast<const char*>(b_.data() + at); }

  bool Fixed() const { return U16(86) != 0; }
  // The extension follows the 117-byte header and, for a variable-pitch face, a table of 16-bit
  // widths with one entry more than there are characters. With characters 32 to 255 that is 225
  // entries or 450 bytes, which puts the extension at 567; a fixed-pitch face has no table and it
  // starts at 117.
  std::size_t Extension() const { return 117 + (Fixed() ? 0 : (U8(96) - U8(95) + 2) * 2); }
  std::size_t Etm() const { return U32(Extension() + 2); }
  int Em() const { return S16(Etm() + 12); }
  int CapHeight() const { return S16(Etm() + 14); }
  int KernPairs() const { return U16(Etm() + 48); }
  uint32_t PairKernTable() const { return U32(Extension() + 14); }
  // The extent table starts at the first character, so c must not lie below it: with a first
  // character of 32, code 65 is read 66 bytes into the table.
  int Extent(int c) const { return S16(U32(Extension() + 6) + 2 * (c - U8(95))); }
  std::string Face() const { return Text(U32(105)); }
  // Two hops: the extension holds the offset of the driver data, whose field at 8 holds the offset
  // of the selection string. Both offsets count from the start of the resource.
  std::string Selection() const { return Text(U32(U32(Extension() + 22) + 8)); }

 private:
  std::span<const BYTE> b_;
};

// The span points into the loaded module and is good only while that module stays loaded. A
// missing resource gives an empty span.
std::span<const BYTE> Resource(HMODULE module, int id) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(258));
  if (found == nullptr) return {};
  return {static_cast<const BYTE*>(LockResource(LoadResource(module, found))), SizeofResource(module, found)};
}

// dpwszFaceName counts bytes from the start of the structure, hence the step through a BYTE
// pointer before the cast to characters.
std::u16string FaceOf(const IFIMETRICS* ifi) {
  return reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
}

class ResidentFonts : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    library_ = platform::Library::LoadFrom(platform_testing::BinaryFolder(), GetParam());
    ASSERT_TRUE(library_);
    queryFont_ = library_.Bind<PFN_DrvQueryFont>("DrvQueryFont");
    queryTree_ = library_.Bind<PFN_DrvQueryFontTree>("DrvQueryFontTree");
    queryData_ = library_.Bind<PFN_DrvQueryFontData>("DrvQueryFontData");
    DRVENABLEDATA data{};
    ASSERT_TRUE(library_.Bind<PFN_DrvEnableDriver>("DrvEnableDriver")(0x30000, sizeof data, &data));
    auto devmode = std::make_unique<pcl::PclDevmode>();
    pcl::DefaultPclDevmode(*devmode, true);
    GDIINFO caps{};
    DEVINFO devInfo{};
    pdev_ = library_.Bind<PFN_DrvEnablePDEV>("DrvEnablePDEV")(&devmode->pub, nullptr, 0, nullptr, sizeof caps,
                                                              reinterpret_cast<ULONG*>(&caps), sizeof devInfo, &devInfo,
                                                              nullptr, nullptr, nullptr);
    ASSERT_NE(pdev_, nullptr);
  }
  // Undoes SetUp in reverse: the context goes before the driver that made it.
  void TearDown() override {
    library_.Bind<PFN_DrvDisablePDEV>("DrvDisablePDEV")(pdev_);
    library_.Bind<PFN_DrvDisableDriver>("DrvDisableDriver")();
  }

  // Faces count from 1, as the resource ids do. The id the query hands back is dropped.
  IFIMETRICS* Font(ULONG face) {
    ULONG_PTR id = 0;
    return queryFont_(pdev_, 0, face, &id);
  }
  // The handle is the module's own PclPdev, so the tests can look at the width tables the driver
  // holds.
  const PclPdev& Context() const { return *reinterpret_cast<const PclPdev*>(pdev_); }

  platform::Library library_;
  PFN_DrvQueryFont queryFont_ = nullptr;
  PFN_DrvQueryFontTree queryTree_ = nullptr;
  PFN_DrvQueryFontData queryData_ = nullptr;
  DHPDEV pdev_ = nullptr;
};

TEST_P(ResidentFonts, EveryFaceAnswersWhatItsResourceHolds) {
  // The std::string makes this a comparison of text instead of pointers.
  const char* other = std::string(GetParam()) == "kodo5e" ? "kodoxl" : "kodo5e";
  platform::Library twin = platform::Library::LoadFrom(platform_testing::BinaryFolder(), other);
  ASSERT_TRUE(twin);
  for (int row = 1; row <= 78; ++row) {
    SCOPED_TRACE(row);
    const std::span<const BYTE> bytes = Resource(library_.Handle(), row);
    // Pfm does no bounds checks, so an empty resource has to stop the test before one is built.
    ASSERT_FALSE(bytes.empty());
    const std::span<const BYTE> twinBytes = Resource(twin.Handle(), row);
    ASSERT_TRUE(std::ranges::equal(bytes, twinBytes));  // the same resources in both modules
    const Pfm pfm(bytes);
    EXPECT_EQ(pfm.U8(95), 32);
    EXPECT_EQ(pfm.U8(96), 255);
    EXPECT_EQ(pfm.U8(97), 14);
    EXPECT_EQ(pfm.U8(98), 0);
    EXPECT_EQ(pfm.PairKernTable(), 0u);
    EXPECT_EQ(pfm.KernPairs(), 0);
    EXPECT_EQ(pfm.Face(), pcl::kResidentFaces[row - 1].faceName);
    const std::string selection = pfm.Selection();
    EXPECT_TRUE(selection.starts_with("\x1B(") && selection.find("\x1B(s") != std::string::npos) << selection;
    const pcl::XlResidentFace* xl = pcl::FindXlResidentFace(pfm.Face());
    ASSERT_NE(xl, nullptr);
    EXPECT_EQ(xl->row, uint32_t(row));
    // Names are padded with spaces to 16 characters, so "Symbol" carries ten.
    EXPECT_EQ(std::strlen(xl->xlName), 16u);

    const IFIMETRICS* ifi = Font(row);
    ASSERT_NE(ifi, nullptr);
    const std::string face = pfm.Face();
    EXPECT_EQ(FaceOf(ifi), std::u16string(face.begin(), face.end()));
    // Each letter of the name adds two bytes: Arial, with five, gives 204.
    EXPECT_EQ(ifi->cjThis, 2 * face.size() + 194);
    EXPECT_EQ(ifi->fwdUnitsPerEm, pfm.Em());
    EXPECT_EQ(ifi->fwdCapHeight, pfm.CapHeight());
    EXPECT_EQ(ifi->chFirstChar, 32);
    EXPECT_EQ(ifi->chLastChar, 255);
    // The resource stores the default and break characters relative to the first one: 32 + 14 = 46
    // here, and 32 + 0 = 32 for the break character below.
    EXPECT_EQ(ifi->chDefaultChar, 46);
    EXPECT_EQ(ifi->chBreakChar, 32);
    EXPECT_EQ(ifi->cKerningPairs, 0u);
    // 2 is SYMBOL_CHARSET, 0 ANSI_CHARSET.
    EXPECT_EQ(ifi->jWinCharSet, face == "Symbol" ? 2 : 0);
    EXPECT_EQ(std::memcmp(ifi->achVendId, "Unkn", 4), 0);
    ULONG_PTR id = 0;
    EXPECT_EQ(queryTree_(pdev_, 0, row, QFT_KERNPAIRS, &id), nullptr);
    const int16_t* widths = Context().fontTable[row].widths;
    // A fixed-pitch face has its one width, the word at 93, in all 256 entries, even below the
    // first character. For the others only 32 to 255 have an extent to compare with, and a
    // negative extent must have become 0.
    if (pfm.Fixed())
      EXPECT_TRUE(std::all_of(widths, widths + 256, [&](int16_t w) { return w == pfm.U16(93); }));
    else
      for (int c = 32; c <= 255; ++c) EXPECT_EQ(widths[c], std::max(0, pfm.Extent(c))) << c;
  }
}

TEST_P(ResidentFonts, CourierIsFixedPitchAndArialKeepsTheCellOfItsFace) {
  const IFIMETRICS* courier = Font(28);
  ASSERT_NE(courier, nullptr);
  EXPECT_EQ(FaceOf(courier), u"Courier");
  // FF_MODERN (0x30) with FIXED_PITCH (1).
  EXPECT_EQ(courier->jWinPitchAndFamily, 0x31);
  EXPECT_EQ(courier->flInfo, 0x483018u);
  const int16_t* widths = Context().fontTable[28].widths;
  EXPECT_TRUE(std::all_of(widths, widths + 256, [](int16_t w) { return w == 5291; }));

  const IFIMETRICS* arial = Font(7);
  ASSERT_NE(arial, nullptr);
  EXPECT_EQ(FaceOf(arial), u"Arial");
  EXPECT_EQ(arial->fwdUnitsPerEm, 2048);
  // Ascender and descender together make exactly one em: 1466 + 582 = 2048.
  EXPECT_EQ(arial->fwdWinAscender, 1466);
  EXPECT_EQ(arial->fwdWinDescender, 582);
  EXPECT_EQ(arial->jWinPitchAndFamily, 0x22);  // Swiss, variable pitch
  EXPECT_EQ(arial->panose.bSerifStyle, 11);
}

TEST_P(ResidentFonts, RefusesAFaceOutsideTheTableAndAContextOfNoDriver) {
  ULONG_PTR id = 0;
  // As large as a real context, so reading any field stays inside the buffer, but filled with a
  // pattern no driver wrote.
  std::vector<BYTE> stranger(sizeof(PclPdev), 0x5A);
  const auto strangerPdev = reinterpret_cast<DHPDEV>(stranger.data());
  // The two numbers just outside the valid faces 1 to 78.
  for (ULONG face : {0u, 79u}) {
    EXPECT_EQ(Font(face), nullptr) << face;
    EXPECT_EQ(queryTree_(pdev_, 0, face, QFT_GLYPHSET, &id), nullptr) << face;
    FONTOBJ font{};
    font.iFace = face;
    GLYPHDATA data{};
    EXPECT_EQ(queryData_(pdev_, &font, QFD_GLYPHANDBITMAP, 65, &data, nullptr, 0), FD_ERROR) << face;
  }
  EXPECT_EQ(queryFont_(strangerPdev, 0, 1, &id), nullptr);
  EXPECT_EQ(queryTree_(strangerPdev, 0, 1, QFT_GLYPHSET, &id), nullptr);
  // The same query on the real context succeeds, so the refusal above comes from the context and
  // not from the arguments.
  EXPECT_NE(queryTree_(pdev_, 0, 1, QFT_GLYPHSET, &id), nullptr);
  // Query type 1 asks for ligatures, which the driver does not offer.
  EXPECT_EQ(queryTree_(pdev_, 0, 1, 1, &id), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Pcl, ResidentFonts, ::testing::Values("kodo5e", "kodoxl"),
                         [](const auto& info) { return std::string(info.param); });

// kodoxl's names: the faces in alphabetical order, the two further ones beside their originals.
TEST(ResidentFaceTables, KodoxlListsTheFacesAlphabeticallyWithTheTwoFurtherFaces) {
  // A copy, because the two further names are erased below before the order is checked.
  std::vector<std::string> names(std::begin(pcl::kXlResidentFaceNames), std::end(pcl::kXlResidentFaceNames));
  const auto courierPs = std::ranges::find(names, "CourierPS"), symbolPs = std::ranges::find(names, "SymbolPS");
  ASSERT_TRUE(courierPs != names.end() && symbolPs != names.end());
  EXPECT_EQ(*(courierPs - 1), "Courier");
  EXPECT_EQ(*(symbolPs - 1), "Symbol");
  // The further name shares the row of its original: 28 is Courier's face number.
  EXPECT_EQ(pcl::FindXlResidentFace("CourierPS")->row, 28u);
  EXPECT_EQ(pcl::FindXlResidentFace("SymbolPS")->row, 59u);
  EXPECT_STREQ(pcl::FindXlResidentFace("SymbolPS")->xlName, "Symbol          ");
  // Erasing invalidates the iterators found above, so their neighbours are compared first.
  std::erase(names, "CourierPS");
  std::erase(names, "SymbolPS");
  EXPECT_TRUE(std::ranges::is_sorted(names));
  EXPECT_EQ(names.size(), 78u);
  // The result is the face number counted from 1, which leaves 0 to mean an unknown name.
  EXPECT_EQ(pcl::FindResidentFace("Coronet"), 1);
  EXPECT_EQ(pcl::FindResidentFace("ZapfDingbats"), 78);
  EXPECT_EQ(pcl::FindResidentFace("Courier New"), 0);
  // The table counts from 0, so index 27 is face 28, Courier.
  EXPECT_EQ(pcl::kResidentFaces[27].typeface, 4099u);
}

}  // namespace
