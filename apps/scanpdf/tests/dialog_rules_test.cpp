// The dialogs' decisions without windows: page ranges, Save As names and types, preview fitting,
// mode sizes, simple mode's walk, box error texts and typed addresses, as tables of cases.
#include "pagemill/dialog_rules.h"

#include <gtest/gtest.h>

#include "pagemill/texts.h"
#include "platform/text.h"

namespace pagemill {
namespace {

// The choice decides which inputs matter: all pages uses the count, the current page uses the page
// shown, and only kRangePages reads the two typed fields. Pages count from 1 and both ends are
// included, so "5" to "5" of 5 is valid.
TEST(SavePageRangeTest, TakesOnlyRangesInsideTheDocument) {
  struct Case {
    int choice;
    int current;
    const char16_t* first;
    const char16_t* last;
    int count;
    std::optional<PageRange> expected;
  };
  const Case cases[] = {
      {kRangeAll, 3, u"", u"", 5, PageRange{1, 5}},
      {kRangeCurrentPage, 3, u"", u"", 5, PageRange{3, 3}},
      {kRangePages, 1, u"2", u"4", 5, PageRange{2, 4}},
      {kRangePages, 1, u"5", u"5", 5, PageRange{5, 5}},
      {kRangePages, 1, u"2", u"1", 5, std::nullopt},  // last before first
      {kRangePages, 1, u"1", u"6", 5, std::nullopt},  // past the count
      {kRangePages, 1, u"0", u"3", 5, std::nullopt},
      {kRangePages, 1, u"", u"3", 5, std::nullopt},  // an empty field is 0
      {kRangeAll, 1, u"", u"", 0, std::nullopt},     // a document without pages
  };
  for (const Case& c : cases)
    EXPECT_EQ(SavePageRange(c.choice, c.current, c.first, c.last, c.count), c.expected)
        << c.choice << " " << platform::WideToUtf8(c.first) << ".." << platform::WideToUtf8(c.last);
}

TEST(SaveAsTest, AppendsTheChosenTypesExtensionUnlessTheNameHasOneOfTheDocuments) {
  struct Case {
    const char* chosen;
    bool blackAndWhite;
    // This is the position in the dialog's type list, counted from 1: 1 is PDF, 2 is TIFF for
    // black and white or JPEG for colour. It is not the converter's type number, which starts at
    // 0.
    int type;
    const char* expected;
  };
  // A known extension is kept only if it suits the document's colour, even when another type is
  // chosen: "scan.TIFF" stays with PDF selected. JPEG does not suit black and white, so "scan.jpg"
  // becomes "scan.jpg.tif".
  const Case cases[] = {
      {"scan", true, 2, "scan.tif"},          {"scan.jpg", true, 2, "scan.jpg.tif"},
      {"scan.jpg", true, 1, "scan.jpg.pdf"},  {"scan.TIFF", true, 1, "scan.TIFF"},
      {"scan.tif", false, 2, "scan.tif.jpg"}, {"scan.jpeg", false, 1, "scan.jpeg"},
      {"scan", false, 1, "scan.pdf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SaveFileName(c.chosen, c.blackAndWhite, c.type), c.expected) << c.chosen << " " << c.type;

  SettingInfo settings;
  // The setting counts from 0 and the list from 1, so format 1 preselects entry 2. Only the black
  // and white document follows monoFormat; the colour one stays at entry 1.
  settings.monoFormat = 1;
  EXPECT_EQ(PreselectedSaveType(true, settings), 2);
  EXPECT_EQ(PreselectedSaveType(false, settings), 1);
  EXPECT_EQ(SaveTypes(true)[1].globs, (std::vector<std::u16string>{u"*.tif", u"*.tiff"}));
  EXPECT_EQ(SaveTypes(false)[1].globs, (std::vector<std::u16string>{u"*.jpg", u"*.jpeg"}));
}

TEST(FitPreviewTest, FillsOneDirectionAndCentresTheOther) {
  struct Case {
    int imageWidth, imageHeight, clientWidth, clientHeight;
    DrawRect expected;
  };
  // One pixel is left free on each side, and sizes are rounded down. For the first page the width
  // is 1654 * 400 / 2339 = 282 and the left edge 150 - 141 + 1 = 10. An image without width, or a
  // picture of 2 x 2 with nothing inside the border, gives an empty rectangle instead of a
  // division by zero.
  const Case cases[] = {
      // A4 portrait at 200 dpi in a 302 x 402 picture: the inner 300 x 400 is filled in height.
      {1654, 2339, 302, 402, {300 / 2 - 282 / 2 + 1, 1, 282, 400}},
      // A wide page fills the width and is centred vertically.
      {2339, 1654, 302, 402, {1, 400 / 2 - 212 / 2 + 1, 300, 212}},
      {100, 100, 52, 52, {1, 1, 50, 50}},
      {0, 100, 52, 52, {}},
      {100, 100, 2, 2, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitPreview(c.imageWidth, c.imageHeight, c.clientWidth, c.clientHeight), c.expected)
        << c.imageWidth << "x" << c.imageHeight;
}

TEST(ModeSizeTest, MeasuresOnceAndFallsBackToTheFixedSizes) {
  // From the first rectangle's left top corner to the second's right bottom corner it is 310 by
  // 250; the result is 10 larger each way.
  EXPECT_EQ(MeasureModeSize({100, 50, 900, 600}, {110, 80, 410, 300}), (WindowSize{320, 260}));
  EXPECT_EQ(ModeSize(kSimpleMode, std::nullopt), (WindowSize{336, 287}));
  EXPECT_EQ(ModeSize(kAdvancedMode, std::nullopt), (WindowSize{729, 445}));
  // A stored size with a zero side counts as not measured, so the fixed size is used whole, not
  // just for the missing side.
  EXPECT_EQ(ModeSize(kAdvancedMode, WindowSize{0, 300}), (WindowSize{729, 445}));
  EXPECT_EQ(ModeSize(kSimpleMode, WindowSize{320, 260}), (WindowSize{320, 260}));

  const Rect work{0, 0, 1024, 768};
  // The window keeps its centre when resized: that is (468, 343) here, and half of 729 x 445 is
  // 364 x 222 in whole numbers, so the corner goes to (104, 121).
  const Rect centred = PlaceResized({300, 200, 636, 487}, {729, 445}, work);
  EXPECT_EQ(centred.left, 468 - 364);
  EXPECT_EQ(centred.top, 343 - 222);
  // Around the centre (900, 680) the new window would reach to 1265 and 903, so it is moved back
  // until it ends at the work area's edges.
  const Rect clamped = PlaceResized({800, 600, 1000, 760}, {729, 445}, work);
  EXPECT_EQ(clamped.right, 1024);
  EXPECT_EQ(clamped.bottom, 768);
  // Windows parks minimised windows near -32000. Such a position says nothing about where the
  // window belongs, so it is centred in the work area, at (344, 240).
  const Rect minimised = PlaceResized({-32000, -32000, -31800, -31900}, {336, 287}, work);
  EXPECT_EQ(minimised.left, (1024 - 336) / 2);
  EXPECT_EQ(minimised.top, (768 - 287) / 2);
}

TEST(SimpleModeCursorTest, StepsFromTheNewestToNone) {
  SimpleModeCursor cursor;
  EXPECT_EQ(cursor.Current(), -1);
  cursor.Listed(3);
  std::vector<int> shown;
  // One save more than there are documents: the cursor goes 2, 1, 0 and then stays at -1, the mark
  // for nothing left.
  for (int save = 0; save < 4; ++save) {
    shown.push_back(cursor.Current());
    cursor.Saved();
  }
  EXPECT_EQ(shown, (std::vector<int>{2, 1, 0, -1}));
  cursor.Listed(0);
  EXPECT_EQ(cursor.Current(), -1);
}

TEST(BoxErrorTest, MapsTheDevicesCodesToTexts) {
  // 333 and 338 are tested with their outer neighbours 332 and 339, which fall back to the general
  // text 21001. Among these codes only 807 has its own text and makes the password be forgotten.
  const std::pair<int, UINT> cases[] = {{0, 21001},   {332, 21001}, {333, 21004}, {338, 21004},
                                        {339, 21001}, {807, 807},   {808, 21001}, {-1, 21001}};
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(BoxErrorOf(code).text, text) << code;
    EXPECT_EQ(BoxErrorOf(code).forgetsPassword, code == 807) << code;
  }
}

TEST(TypedAddressTest, TellsAddressesFromHostNamesAndChecksPorts) {
  // Empty parts between dots are skipped, so doubled, leading and trailing dots do no harm. What
  // remains must be four parts of digits up to 255; a sign, a letter or a number too long for an
  // integer makes the text a host name.
  const std::pair<const char16_t*, bool> addresses[] = {
      {u"192.168.1.20", true},
      {u"192..168.1.20", true},
      {u"..10.0.0.1", true},
      {u"10.0.0.1.", true},
      {u"192.168.1.256", false},
      {u"192.168.1", false},
      {u"192.168.1.2.3", false},
      {u"192.168.1.2a", false},
      {u"host.local", false},
      {u"", false},
      {u"1.2.3.-4", false},
      {u"001.002.003.255", true},
      {u"1.2.3.99999999999999999999", false},
  };
  for (const auto& [text, isAddress] : addresses)
    EXPECT_EQ(IsDottedIPv4(text), isAddress) << platform::WideToUtf8(text);

  // Port 0 is a value and differs from no port, which is what an empty field gives. The last case
  // is too large even for 32 bits, so it must not wrap round into the valid range.
  EXPECT_EQ(PortOf(u"0"), WORD{0});
  EXPECT_EQ(PortOf(u"65535"), WORD{65535});
  EXPECT_EQ(PortOf(u"65536"), std::nullopt);
  EXPECT_EQ(PortOf(u""), std::nullopt);
  EXPECT_EQ(PortOf(u"99999999999"), std::nullopt);
}

TEST(FillFormatTest, ReplacesOnlyTheExpectedConversion) {
  struct Case {
    const char16_t* format;
    const char16_t* conversion;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"Path/File access error(%d)", u"%d", u"Path/File access error(5)"},
      {u"Failed to save page %2d of the file.", u"%2d", u"Failed to save page  5 of the file."},
      // A translation with stray conversions keeps them as text.
      {u"%n%s cannot be loaded: %s %x", u"%s", u"%n5 cannot be loaded: %s %x"},
      {u"no conversion", u"%s", u"no conversion"},
  };
  // The value is inserted as given, so the caller pads it: " 5" for "%2d". Only the first match is
  // replaced, and a format without the conversion comes back unchanged.
  for (const Case& c : cases)
    EXPECT_EQ(FillFormat(c.format, c.conversion, std::u16string_view(c.conversion) == u"%2d" ? u" 5" : u"5"),
              c.expected)
        << platform::WideToUtf8(c.format);
}

}  // namespace
}  // namespace pagemill
