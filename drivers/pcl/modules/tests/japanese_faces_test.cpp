// The printer's Japanese faces on an older and a newer Windows, and the resident face a TrueType
// run may take instead of being downloaded: page scripts printed through the host to kodo5e and
// kodoxl queues on the device simulator, the jobs listed by the independent reader.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "page_script_queue.h"

namespace {

using pcl::PclDevmode;
using pcl_testing::kWindowsXp;
using pcl_testing::PclQueue;

PclQueue Kodo5eQueue(std::optional<platform::VersionInfo> windows) {
  return {u"PCL5e Queue", u"PCL5e Driver", u"kodo5e", u"kodo5e.ini", {"kodo5e.ini"}, "", "", windows};
}

PclQueue KodoxlQueue(std::optional<platform::VersionInfo> windows) {
  return {u"PCL XL Queue", u"PCL XL Driver", u"kodoxl", u"kodoxl.ini", {"kodoxl.ini"}, "", "", windows};
}

class Kodo5eOnWindowsXp : public pcl_testing::PageScriptQueue {
 protected:
  Kodo5eOnWindowsXp() : PageScriptQueue(Kodo5eQueue(kWindowsXp)) {}
};

class KodoxlOnWindowsXp : public pcl_testing::PageScriptQueue {
 protected:
  KodoxlOnWindowsXp() : PageScriptQueue(KodoxlQueue(kWindowsXp)) {}
};

// The platform's default Windows, 6.1.
class KodoxlOnWindows7 : public pcl_testing::PageScriptQueue {
 protected:
  KodoxlOnWindows7() : PageScriptQueue(KodoxlQueue(std::nullopt)) {}
};

// One run of `text` (UTF-8) in `face` at 100 pixels a line.
std::string TextPage(const std::string& face, const std::string& text) {
  return "document text\npage\nfont \"" + face + "\" -100\ntext 100 100 \"" + text + "\"\nendpage\nenddoc\n";
}

bool Has(const std::string& listing, const std::string& part) { return listing.find(part) != std::string::npos; }

void SubstituteFonts(PclDevmode& d) {
  d.fontSubstitution = 1;
  d.noDeviceFonts = 0;
}

// "日本" in code page 932: 93 FA, 96 7B.
constexpr char kNihon[] = "\u65e5\u672c";
constexpr char kNihonCodes[] = "TextData=[37882 38523]";

TEST_F(KodoxlOnWindows7, AJapaneseFaceIsDownloaded) {
  StoreSettings(SubstituteFonts);
  const std::string listing = Listing(TextPage("MS Gothic", kNihon));
  EXPECT_TRUE(Has(listing, "BeginFontHeader FontName=\"OT:")) << listing;
  EXPECT_FALSE(Has(listing, "MS Gothic       ")) << listing;
}

// Before Windows 6.0 the printer's own Japanese font prints the run, in code page 932 codes.
TEST_F(KodoxlOnWindowsXp, AJapaneseFaceIsThePrintersOwnFont) {
  StoreSettings(SubstituteFonts);
  const std::string listing = Listing(TextPage("MS Gothic", kNihon));
  EXPECT_TRUE(Has(listing, "SetFont FontName=\"MS Gothic       \" CharSize=100 SymbolSet=619\n")) << listing;
  EXPECT_TRUE(Has(listing, kNihonCodes)) << listing;
  EXPECT_FALSE(Has(listing, "BeginFontHeader")) << listing;
  // Without substitution the face is downloaded there too.
  StoreSettings([](PclDevmode& d) { d.fontSubstitution = 0; });
  const std::string downloaded = Listing(TextPage("MS Gothic", kNihon));
  EXPECT_TRUE(Has(downloaded, "BeginFontHeader FontName=\"OT:")) << downloaded;
  EXPECT_FALSE(Has(downloaded, "MS Gothic       ")) << downloaded;
}

// A TrueType run in a resident face's name takes the resident font only when the font has every
// one of its characters.
TEST_F(KodoxlOnWindows7, AResidentFaceTakesOnlyRunsInItsRange) {
  const struct {
    const char* text;
    bool resident;
  } cases[] = {{"AB", true}, {"A\u0100", false}};
  StoreSettings(SubstituteFonts);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string listing = Listing(TextPage("Arial", c.text));
    EXPECT_EQ(Has(listing, "SetFont FontName=\"Arial           \""), c.resident) << listing;
    EXPECT_EQ(Has(listing, "BeginFontHeader"), !c.resident) << listing;
  }
}

// Before Windows 6.0, with the Japanese mapping on, a run whose characters all have a code page
// 932 form prints in the printer's Japanese font; one with a character that has none ("한") is
// downloaded as glyph bitmaps.
TEST_F(Kodo5eOnWindowsXp, AJapaneseFaceIsMappedUnlessACharacterHasNoCp932Form) {
  const struct {
    const char* text;
    bool mapped;
  } cases[] = {{kNihon, true}, {"\u65e5\ud55c", false}};
  StoreSettings([](PclDevmode& d) {
    SubstituteFonts(d);
    d.japaneseMapping = 1;
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string listing = Listing(TextPage("MS Gothic", c.text));
    EXPECT_EQ(Has(listing, "ESC (19K\nESC (s1P\nESC (s0S\nESC (s0B\nESC (s28825T\n"), c.mapped) << listing;
    EXPECT_EQ(Has(listing, "ESC &t38P\ntext \"\\x93\\xFA\"\n"), c.mapped) << listing;
    EXPECT_EQ(Has(listing, "ESC )s68W"), !c.mapped) << listing;
  }
}

}  // namespace
