// Page scripts printed through the host to a kodoxl queue on the device simulator: what the device
// received, listed by the independent reader, equals the golden listing a person checked
// (tests/goldens/<name>.txt; KODOXL_WRITE_GOLDENS=1 writes them anew for review).
#include <gtest/gtest.h>

#include <string>

#include "page_script_queue.h"

namespace {

using pcl::PclDevmode;
using pcl_testing::WritePicture;

class KodoxlPages : public pcl_testing::PageScriptQueue {
 protected:
  KodoxlPages()
      : PageScriptQueue({u"PCL XL Queue",
                         u"PCL XL Driver",
                         u"kodoxl",
                         u"kodoxl.ini",
                         {"kodo5e.ini", "kodoxl.ini"},
                         KODOXL_GOLDENS,
                         "KODOXL_WRITE_GOLDENS"}) {}
};

constexpr char kShapes[] =
    "pen solid 3 000000\nbrush solid FF0000\nrect 100 100 700 500\n"
    "brush hatch 4 000000\nfillrect 800 100 1400 500\n"
    "pen solid 1 0000FF\nbrush null\npolygon stroke 800 600 1400 600 1100 1000\n"
    "brush solid 808080\nfillmode winding\npolygon both 100 1100 700 1100 400 1500\n"
    "brush hatch 2 00FF00\npatblt 800 1100 600 400 F0\npatblt 800 1600 600 400 55\npatblt 800 1600 600 400 AA\n"
    "clip 100 1600 500 2000\nbrush solid 000000\nfillrect 0 1500 700 2100\nclip none\n"
    "moveto 100 2200\nlineto 1400 2300\n";

TEST_F(KodoxlPages, ShapesHatchesPatternsAndImages) {
  StoreSettings(nullptr);
  WritePicture();
  ExpectGolden("shapes", std::string("document shapes\npage\n") + kShapes +
                             "image 100 2400 640 320 checks.png\nendpage\nenddoc\n");
}

// The same drawing in bands of 1100 lines: images and strokes land in the band's place.
TEST_F(KodoxlPages, BandedPage) {
  StoreSettings([](PclDevmode& d) { d.banding = 1; });
  WritePicture();
  ExpectGolden("banded", std::string("document banded\npage\n") + kShapes +
                             "image 100 2400 640 320 checks.png\nendpage\nenddoc\n");
}

// Two pages a sheet with separator lines; a booklet; three pages in reverse order.
TEST_F(KodoxlPages, NupBookletAndReverseOrder) { ExpectPageOrderGoldens(""); }

// Text in a resident face, in TrueType faces downloaded as outlines (one in colour), as glyph
// images when device fonts are off, and as outlines again when such a page is scaled 2-up.
TEST_F(KodoxlPages, TextInResidentAndTrueTypeFaces) {
  const std::string text =
      "page\nfont \"CG Times\" -100\ntext 100 100 Hello\n"
      "font \"DejaVu Sans\" -100\ntext 100 300 Hello\n"
      "textcolor FF0000\nfont \"DejaVu Sans\" -100 bold\ntext 100 500 Hi!\nendpage\nenddoc\n";
  StoreSettings(nullptr);
  ExpectGolden("text", "document text\n" + text);
  StoreSettings([](PclDevmode& d) { d.noDeviceFonts = 3; });
  ExpectGolden("text_images", "document text_images\n" + text);
  StoreSettings([](PclDevmode& d) {
    d.noDeviceFonts = 3;
    d.pagesPerSheet = 2;
    d.pageOrder = 1;
  });
  ExpectGolden("text_two_up", "document text_two_up\n" + text);
}

}  // namespace
