// Fonts from the catalog: IFIMETRICS of Liberation Sans against its own tables, mapping of faces
// and styles, damaged files refused for the default face, device fonts, and the application's
// metrics and font data calls.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "font_file.h"
#include "platform/global_memory.h"
#include "platform/paths.h"
#include "platformgdi/fonts.h"
#include "platformgdi/memory_dc.h"
#include "platformgdi_testing/kit.h"
#include "platform_testing/ansi_code_page.h"

using namespace font_tests;
using namespace platformgdi_testing;

namespace {

// Checks which font a logical font request ends up with and what the engine then reports about it.
// A test hands a LOGFONTW to Realize, reads the resulting font's IFIMETRICS through FONTOBJ_pifi
// and picks strings out of that block with NameAt, while the expected numbers come from FontFile's
// own reading of the same file. The loaded catalog is shared state: tests that rewrite the catalog
// file must reload it before realizing a font. FakeDeviceFonts stands beside the catalog as a
// second source of fonts, and the last test reaches the same data through a memory device context
// instead.
std::u16string NameAt(const IFIMETRICS* ifi, LONG offset) {
  // The cast to unsigned lets one comparison catch negative offsets as well: -2 turns into
  // 4294967294, which is beyond the block.
  EXPECT_LT(ULONG(offset), ifi->cjThis);
  return reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + offset);
}

// The 600 is the same for the whole file, so tests differ only in the LOGFONTW and the device
// fonts. Without device fonts the request can only be met from the catalog or its default.
FontPtr Realize(const LOGFONTW& lf, const platform::gdi::DeviceFonts* device = nullptr) {
  return MakeFont(lf, 600, device);
}

class FontCatalogTest : public ::testing::Test {
 protected:
  // Reloading on both sides keeps a catalog loaded by one test from serving the next, since two
  // tests below replace the catalog file's contents.
  void SetUp() override { platform::gdi::ReloadFontCatalog(); }
  void TearDown() override { platform::gdi::ReloadFontCatalog(); }
};

TEST_F(FontCatalogTest, IfiMetricsOfLiberationSansComeFromItsTables) {
  // Pinned because chFirstChar and chLastChar below are codes of the ANSI code page, not Unicode
  // values.
  platform_testing::ScopedAnsiCodePage cp1252(1252);
  const FontFile file(kLiberationSans);
  // The height has no bearing on the checks that follow: IFIMETRICS holds unscaled font units, so
  // they compare directly with the raw fields of the file.
  FontPtr font = Realize(LogicalFont(u"Arial", -100));
  ASSERT_TRUE(font);
  const IFIMETRICS* ifi = FONTOBJ_pifi(font.get());
  ASSERT_NE(ifi, nullptr);
  EXPECT_EQ(ifi->fwdUnitsPerEm, int(file.UnitsPerEm()));
  EXPECT_EQ(ifi->rclFontBox.left, file.S16("head", 36));
  // The box keeps the font's upward y axis, so bottom is the file's yMin at 38 and top its yMax at
  // 42. On a page, where y runs down, the two would trade places.
  EXPECT_EQ(ifi->rclFontBox.bottom, file.S16("head", 38));
  EXPECT_EQ(ifi->rclFontBox.right, file.S16("head", 40));
  EXPECT_EQ(ifi->rclFontBox.top, file.S16("head", 42));
  EXPECT_EQ(ifi->fwdMacAscender, file.S16("hhea", 4));
  EXPECT_EQ(ifi->fwdMacDescender, file.S16("hhea", 6));
  EXPECT_EQ(ifi->fwdMacLineGap, file.S16("hhea", 8));
  EXPECT_EQ(ifi->fwdMaxCharInc, int(file.U16("hhea", 10)));
  EXPECT_EQ(ifi->fwdAveCharWidth, file.S16("OS/2", 2));
  EXPECT_EQ(ifi->usWinWeight, file.U16("OS/2", 4));
  EXPECT_EQ(ifi->fsType, file.U16("OS/2", 8));
  EXPECT_EQ(ifi->fwdStrikeoutSize, file.S16("OS/2", 26));
  EXPECT_EQ(ifi->fwdStrikeoutPosition, file.S16("OS/2", 28));
  EXPECT_EQ(0, std::memcmp(&ifi->panose, &file.bytes()[file.Table("OS/2").first + 32], 10));
  EXPECT_EQ(0, std::memcmp(ifi->achVendId, &file.bytes()[file.Table("OS/2").first + 58], 4));
  // Only bits 0 to 6 are compared; the higher selection bits of the file are not expected in the
  // metrics.
  EXPECT_EQ(ifi->fsSelection, file.U16("OS/2", 62) & 0x7F);
  EXPECT_EQ(ifi->fwdTypoAscender, file.S16("OS/2", 68));
  EXPECT_EQ(ifi->fwdTypoDescender, file.S16("OS/2", 70));
  EXPECT_EQ(ifi->fwdTypoLineGap, file.S16("OS/2", 72));
  EXPECT_EQ(ifi->fwdWinAscender, int(file.U16("OS/2", 74)));
  // The Windows descent is an unsigned depth below the baseline, unlike the signed typographic
  // descender read from offset 70 above.
  EXPECT_EQ(ifi->fwdWinDescender, int(file.U16("OS/2", 76)));
  EXPECT_EQ(ifi->fwdXHeight, file.S16("OS/2", 86));
  EXPECT_EQ(ifi->fwdCapHeight, file.S16("OS/2", 88));
  EXPECT_EQ(ifi->fwdUnderscorePosition, file.S16("post", 8));
  EXPECT_EQ(ifi->fwdUnderscoreSize, file.S16("post", 10));
  EXPECT_EQ(ifi->jWinCharSet, ANSI_CHARSET);
  EXPECT_EQ(ifi->jWinPitchAndFamily, FF_SWISS | VARIABLE_PITCH);
  // Masking with both flags and comparing with one checks two things at once: the TrueType flag is
  // set and the constant width flag is clear.
  EXPECT_EQ(ifi->flInfo & (FM_INFO_TECH_TRUETYPE | FM_INFO_CONSTANT_WIDTH), FM_INFO_TECH_TRUETYPE);
  // The face maps every printable Windows-1252 code from the space on.
  int first = 0;
  while (first < 0x80 && file.Glyph(char16_t(first)) == 0) ++first;
  // Below 0x80 Windows-1252 and Unicode agree, so the loop can pass the code itself as the
  // character. It stops at the lowest code with a glyph other than 0, the missing glyph.
  EXPECT_EQ(ifi->chFirstChar, first);
  EXPECT_EQ(ifi->chLastChar, 0xFF);
  EXPECT_EQ(NameAt(ifi, ifi->dpwszFaceName), u"Arial");
  EXPECT_EQ(NameAt(ifi, ifi->dpwszFamilyName), u"Arial");
  // The names must start after the fixed structure, or they would overlap its fields.
  EXPECT_GE(ULONG(ifi->dpwszFamilyName), sizeof(IFIMETRICS));
}

TEST_F(FontCatalogTest, FacesAndStylesMapToTheCatalog) {
  const struct {
    std::u16string face;
    LONG weight;
    bool italic;
    // The name of the face that was found, which differs from the request when a style has a file
    // of its own or the default steps in.
    const char16_t* expectedFace;
    // Flags for styles the engine has to imitate; 0 where the file already has the requested
    // weight and slant.
    FLONG simulations;
  } cases[] = {
      {u"Arial", 400, false, u"Arial", 0},
      {u"arial", 700, true, u"Arial Bold Italic", 0},
      {u"Times New Roman", 700, false, u"Times New Roman Bold", 0},
      {u"Courier New", 400, true, u"Courier New Italic", 0},
      {u"DejaVu Sans", 400, true, u"DejaVu Sans", FO_SIM_ITALIC},   // no italic file
      {u"MS Mincho", 700, true, u"MS Mincho Bold", FO_SIM_ITALIC},  // bold file, italic simulated
      {u"Arial Bold", 400, false, u"Arial Bold", 0},                // a catalog key as a face
      {u"No Such Face", 400, false, u"DejaVu Sans", 0},             // the default face
      {u"", 700, false, u"DejaVu Sans Bold", 0},
  };
  for (const auto& c : cases) {
    FontPtr font = Realize(LogicalFont(c.face, -50, c.weight, c.italic));
    ASSERT_TRUE(font);
    const IFIMETRICS* ifi = FONTOBJ_pifi(font.get());
    EXPECT_EQ(NameAt(ifi, ifi->dpwszFaceName), c.expectedFace);
    // Full equality, so an unexpected flag fails too. For bold italic MS Mincho the weight comes
    // from the bold file, so only FO_SIM_ITALIC may be added, not a bold simulation.
    EXPECT_EQ(font->flFontType, FO_TYPE_TRUETYPE | FO_TYPE_RASTER | c.simulations);
  }
  FontPtr gothic = Realize(LogicalFont(u"MS Gothic", -50));
  EXPECT_EQ(FONTOBJ_pifi(gothic.get())->jWinCharSet, SHIFTJIS_CHARSET);
  ULONG size = 0;
  EXPECT_NE(FONTOBJ_pvTrueTypeFontFile(gothic.get(), &size), nullptr);
  // The tag ttcf opens a TrueType collection, so the pointer is to the start of the whole
  // collection and not to one face inside it. The size check below agrees with that.
  EXPECT_EQ(std::string_view(static_cast<const char*>(FONTOBJ_pvTrueTypeFontFile(gothic.get(), &size)), 4), "ttcf");
  EXPECT_EQ(size, std::filesystem::file_size("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"));
}

TEST_F(FontCatalogTest, DamagedOrTruncatedFilesAreRefusedForTheDefaultFace) {
  const auto folder = platform::Root() / "badfonts";
  std::filesystem::create_directories(folder);
  const FontFile good(kLiberationSans);
  // Returns the path so that the call can sit inside the catalog text below. The temporary stream
  // closes at the end of its statement, which leaves the file complete before the catalog is
  // reloaded.
  auto write = [&](const char* name, std::vector<uint8_t> bytes) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return (folder / name).string();
  };
  // 2000 bytes have room for the 12-byte header and 124 directory records of 16 bytes, so the cut
  // falls in the table data: the directory still reads well but points past the end.
  const std::vector<uint8_t> truncated(good.bytes().begin(), good.bytes().begin() + 2000);
  std::vector<uint8_t> badMagic = good.bytes();
  // The magic number of head starts at byte 12. Flipping all bits of its first byte is sure to
  // change it, whatever the byte was.
  badMagic[good.Table("head").first + 12] ^= 0xFF;
  std::vector<uint8_t> outside = good.bytes();
  // A directory record holds its offset at byte 8, high byte first, so 0x7F here gives an offset
  // of at least 0x7F000000, about 2 GB.
  outside[12 + 8] = 0x7F;  // the first table's offset far beyond the end
  std::ofstream(platform::gdi::FontCatalogPath(), std::ios::trunc)
      << "[Fonts]\nArial=" << write("truncated.ttf", truncated) << "\nCourier New=" << write("magic.ttf", badMagic)
      << "\nTimes New Roman=" << write("outside.ttf", outside) << "\nSymbol=" << (folder / "missing.ttf").string()
      << "\nDejaVu Sans=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n[Settings]\nDefault=DejaVu Sans\n";
  // Needed because SetUp loaded the earlier catalog; the new text counts only after this call.
  platform::gdi::ReloadFontCatalog();
  for (const char16_t* face : {u"Arial", u"Courier New", u"Times New Roman", u"Symbol"}) {
    FontPtr font = Realize(LogicalFont(face, -40));
    ASSERT_TRUE(font);
    EXPECT_EQ(NameAt(FONTOBJ_pifi(font.get()), FONTOBJ_pifi(font.get())->dpwszFaceName), u"DejaVu Sans");
  }
  const auto errors = platform::gdi::FontCatalogErrors();
  // One entry for each of the four bad files. The count also shows that the sound default file
  // adds none.
  ASSERT_EQ(errors.size(), 4u);
  const char* reasons[] = {"truncated", "magic", "outside the file", "cannot be read"};
  for (const char* reason : reasons) {
    bool found = false;
    // Looks through all entries for each reason, so the order in which the files were refused does
    // not matter.
    for (const auto& e : errors) found = found || e.find(reason) != std::string::npos;
    EXPECT_TRUE(found) << reason;
  }
}

TEST_F(FontCatalogTest, MissingDefaultFaceComesFromTheSystem) {
  std::ofstream(platform::gdi::FontCatalogPath(), std::ios::trunc)
      << "[Fonts]\nDejaVu Sans=" << (platform::Root() / "gone.ttf").string() << "\n[Settings]\nDefault=DejaVu Sans\n";
  // The reloaded catalog has a single entry, and its file does not exist, so neither the requested
  // face nor the default can be read from it.
  platform::gdi::ReloadFontCatalog();
  FontPtr font = Realize(LogicalFont(u"Arial", -40));  // not in this catalog
  ASSERT_TRUE(font);
  const IFIMETRICS* ifi = FONTOBJ_pifi(font.get());
  EXPECT_EQ(NameAt(ifi, ifi->dpwszFaceName), u"DejaVu Sans");
  ULONG size = 0;
  EXPECT_NE(FONTOBJ_pvTrueTypeFontFile(font.get(), &size), nullptr);
  // Only the missing file counts as an error; asking for Arial, which the catalog does not list,
  // adds nothing.
  EXPECT_EQ(platform::gdi::FontCatalogErrors().size(), 1u);
}

// A driver's own fonts, each record laid out as a driver writes it: the face name at byte 192.
class FakeDeviceFonts : public platform::gdi::DeviceFonts {
 public:
  explicit FakeDeviceFonts(std::vector<std::u16string> names) {
    for (const auto& name : names) {
      // 192 bytes before the name, two for each character and two for the terminator. For Arial
      // that is 204 bytes, with the name in 192 to 201 and zeros in 202 and 203.
      std::vector<BYTE> record(2 * name.size() + 194, 0);
      IFIMETRICS ifi{};
      ifi.cjThis = ULONG(record.size());
      ifi.dpwszFamilyName = ifi.dpwszFaceName = 192;
      // Bytes 190 and 191 stay zero, so the style and unique names read as empty strings that end
      // just before the face name.
      ifi.dpwszStyleName = ifi.dpwszUniqueName = 190;
      ifi.fwdUnitsPerEm = 1000;
      ifi.fwdWinAscender = 800;
      ifi.fwdWinDescender = 200;
      std::memcpy(record.data(), &ifi, sizeof ifi);
      // Copies no terminator; the zero-filled record already supplies it.
      std::memcpy(record.data() + 192, name.c_str(), 2 * name.size());
      records_.push_back(std::move(record));
    }
  }
  // The glyph set is one block of global memory owned by this object, so the fonts and strings
  // that use it must not outlive it.
  ~FakeDeviceFonts() override { GlobalFree(glyphSet_); }
  ULONG Count() const override { return ULONG(records_.size()); }
  const FD_GLYPHSET* GlyphSet(ULONG) const override { return glyphSet_; }
  // Every glyph 500 units of the 1000-unit em wide, as the font's transform scales it.
  bool GlyphData(FONTOBJ* pfo, HGLYPH hg, GLYPHDATA& data) const override {
    XFORML m{};
    // Handles are codes 0 to 255, so a larger one has no glyph. A transform that cannot be read
    // gives no width either.
    if (hg > 0xFF || XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(pfo), &m) == DDI_ERROR) return false;
    // Clearing the record leaves the glyph definition null, which the string test below sees as a
    // null pgdf.
    data = {};
    data.hg = hg;
    // The advance is in 28.4 fixed point. At 50 pixels to an em of 1000 units eM11 is 0.05, so 500
    // units become 25 pixels, stored as 400.
    data.fxD = FIX(std::lround(500 * m.eM11 * 16));
    return true;
  }
  IFIMETRICS* Metrics(ULONG iFace) const override {
    // Faces count from 1, so face 1 is records_[0]; 0 and numbers past the last face give null.
    return iFace >= 1 && iFace <= records_.size()
               ? reinterpret_cast<IFIMETRICS*>(const_cast<BYTE*>(records_[iFace - 1].data()))
               : nullptr;
  }

 private:
  // Filled only in the constructor, which keeps the pointers from Metrics valid for the object's
  // life.
  std::vector<std::vector<BYTE>> records_;
  FD_GLYPHSET* glyphSet_ = EngComputeGlyphSet(0, 0, 256);  // handle = code, as the PCL drivers' set
};

TEST_F(FontCatalogTest, DeviceFontsByNameOrPrecisionAfterTheCatalog) {
  static_assert(sizeof(IFIMETRICS) <= 190, "a driver's names from byte 190 lie after the fixed part");
  const FakeDeviceFonts device({u"Coronet", u"Albertus Medium", u"Arial"});
  FontPtr albertus = Realize(LogicalFont(u"albertus medium", -50), &device);
  ASSERT_TRUE(albertus);
  EXPECT_EQ(albertus->flFontType, FO_TYPE_DEVICE);
  EXPECT_EQ(albertus->iFace, 2u);
  // Compares addresses, not contents: the font must hand out the driver's own record.
  EXPECT_EQ(FONTOBJ_pifi(albertus.get()), device.Metrics(2));
  EXPECT_EQ(FONTOBJ_pvTrueTypeFontFile(albertus.get(), nullptr), nullptr);

  // The driver's handles and advances place the glyphs; the engine has no definitions and never
  // draws them.
  StringPtr run = MakeString(albertus.get(), {100, 100}, u"ABA");
  ASSERT_TRUE(run);
  ULONG count = 0;
  GLYPHPOS* gp = nullptr;
  STROBJ_vEnumStart(run.get());
  // FALSE means that no further batch follows, not that the call failed; the three glyphs are
  // already in this one.
  EXPECT_EQ(STROBJ_bEnum(run.get(), &count, &gp), FALSE);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(gp[0].hg, HGLYPH('A'));
  EXPECT_EQ(gp[1].hg, HGLYPH('B'));
  EXPECT_EQ(gp[1].ptl.x, 125);  // 500 units of a 50-pixel em of 1000 units
  EXPECT_EQ(gp[2].ptl.x, 150);
  EXPECT_EQ(gp[1].pgdf, nullptr);
  EXPECT_EQ(FONTOBJ_cGetAllGlyphHandles(albertus.get(), nullptr), device.GlyphSet(2)->cGlyphsSupported);
  TestBitmap page(8, 8, BMF_1BPP);
  BrushPtr black = SolidBrush(0, page.so());
  // Must fail, since the run carries handles and positions but no bits or outlines to draw.
  EXPECT_FALSE(EngTextOut(page.so(), run.get(), albertus.get(), nullptr, nullptr, nullptr, black.get(), nullptr,
                          nullptr, R2_COPYPEN));

  FontPtr arial = Realize(LogicalFont(u"Arial", -50), &device);  // the catalog's face comes first
  EXPECT_EQ(arial->flFontType & FO_TYPE_DEVICE, 0u);

  LOGFONTW precise = LogicalFont(u"Unknown", -50);
  precise.lfOutPrecision = 5;  // device precision
  // No source has a face of this name. Device precision then prefers the driver's fonts and takes
  // the first, while precision 0 below leaves the same request to the catalog.
  FontPtr first = Realize(precise, &device);
  EXPECT_EQ(first->flFontType, FO_TYPE_DEVICE);
  EXPECT_EQ(first->iFace, 1u);
  precise.lfOutPrecision = 0;
  EXPECT_EQ(Realize(precise, &device)->flFontType & FO_TYPE_DEVICE, 0u);
}

TEST_F(FontCatalogTest, MemoryDcMetricsAndFontData) {
  const FontFile file(kLiberationSans);
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  const LOGFONTW lf = LogicalFont(u"Arial", -2048 / 16);  // 128 pixels to the em: 16 font units a pixel
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ previous = SelectObject(dc, font);
  EXPECT_NE(previous, nullptr);  // the context's default font

  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_EQ(tm.tmAscent, std::lround(file.U16("OS/2", 74) / 16.0));
  EXPECT_EQ(tm.tmDescent, std::lround(file.U16("OS/2", 76) / 16.0));
  // Ascent and descent are rounded one by one and then added. With 100.5 and 20.5 that gives 101 +
  // 21 = 122, where rounding the sum would give 121.
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 128);
  EXPECT_EQ(tm.tmAveCharWidth, std::lround(file.S16("OS/2", 2) / 16.0));
  EXPECT_EQ(tm.tmWeight, 400);
  // TMPF_FIXED_PITCH has the reverse of its name's meaning: when set, the font has variable pitch.
  EXPECT_EQ(tm.tmPitchAndFamily, FF_SWISS | TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE);

  // A null buffer asks for the size needed. It exceeds the structure because the name strings
  // follow it in the same block.
  const UINT size = GetOutlineTextMetricsW(dc, 0, nullptr);
  ASSERT_GT(size, sizeof(OUTLINETEXTMETRICW));
  std::vector<BYTE> otmBytes(size);
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(otmBytes.data());
  ASSERT_EQ(GetOutlineTextMetricsW(dc, size, otm), size);
  EXPECT_EQ(otm->otmEMSquare, file.UnitsPerEm());
  EXPECT_EQ(0, std::memcmp(&otm->otmPanoseNumber, &file.bytes()[file.Table("OS/2").first + 32], 10));
  EXPECT_EQ(otm->otmfsSelection, file.U16("OS/2", 62) & 0x7Fu);
  // otmpFaceName is declared as a pointer but holds a byte offset from the start of the structure,
  // so it is added to the buffer's address.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(otmBytes.data() +
                                                             reinterpret_cast<std::uintptr_t>(otm->otmpFaceName))),
            u"Arial");
  EXPECT_EQ(GetOutlineTextMetricsW(dc, 16, otm), 0u);

  // Table 0 is the whole file; a tag as Windows passes it, its first character in the low byte.
  EXPECT_EQ(GetFontData(dc, 0, 0, nullptr, 0), file.bytes().size());
  const DWORD head = 'h' | 'e' << 8 | 'a' << 16 | DWORD('d') << 24;
  const auto [headAt, headLength] = file.Table("head");
  std::vector<BYTE> table(headLength);
  EXPECT_EQ(GetFontData(dc, head, 0, table.data(), DWORD(table.size())), headLength);
  EXPECT_TRUE(std::equal(table.begin(), table.end(), file.bytes().begin() + long(headAt)));
  BYTE units[2] = {};
  EXPECT_EQ(GetFontData(dc, head, 18, units, 2), 2u);
  // Font data arrives in the file's byte order, high byte first: 0x08 and 0x00 make 2048.
  EXPECT_EQ(units[0] << 8 | units[1], int(file.UnitsPerEm()));
  // Starting beyond the table's end is an error, not a read of zero bytes.
  EXPECT_EQ(GetFontData(dc, head, DWORD(headLength) + 1, units, 2), GDI_ERROR);
  EXPECT_EQ(GetFontData(dc, 'x' | 'x' << 8 | 'x' << 16 | DWORD('x') << 24, 0, nullptr, 0), GDI_ERROR);

  EXPECT_FALSE(DeleteObject(font));  // still selected
  // Selecting the previous font hands this one back and releases it, which is why the same
  // DeleteObject that failed above now succeeds, and only once.
  EXPECT_EQ(SelectObject(dc, previous), font);
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_FALSE(DeleteObject(font));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(GetFontData(dc, 0, 0, nullptr, 0), GDI_ERROR);
}

}  // namespace
