// The converters: which one a document gets, their output names, and conversions through the
// real encoder libraries beside the program.
#include "pagemill/convertor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <fstream>

#include "pagecodec_testing/page_fixtures.h"
#include "platform/error.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;
using pagecodec_testing::PageName;

// The type number and the colour together pick the converter: 0 is PDF for both colours, 1 is TIFF
// for black and white only, and 2 is JPEG for colour only. The unknown types 3 and -1 must give a
// null pointer, not a default converter.
TEST(ConvertorTest, ChoosesByColourAndType) {
  struct Case {
    bool blackAndWhite;
    int type;
    std::string extension;  // "" for none
  };
  const Case cases[] = {{true, 0, ".pdf"}, {false, 0, ".pdf"}, {true, 1, ".tif"}, {false, 1, ""},
                        {true, 2, ""},     {false, 2, ".jpg"}, {true, 3, ""},     {false, -1, ""}};
  for (const Case& c : cases) {
    std::unique_ptr<pagemill::IConvertor> convertor;
    pagemill::IConvertor* made = pagemill::CreateConvertor(c.blackAndWhite, c.type, convertor);
    EXPECT_EQ(made != nullptr, !c.extension.empty()) << c.blackAndWhite << " " << c.type;
    if (made != nullptr) {
      // The extension is compared only when a converter was made, since the pairs with an empty
      // extension return null.
      EXPECT_EQ(made->GetExtension(), c.extension) << c.blackAndWhite << " " << c.type;
    }
  }
  std::unique_ptr<pagemill::IConvertor> mono;
  pagemill::CreateConvertor(true, 0, mono);
  // Both PDF converters report ".pdf", so the table above can't tell them apart; only the dynamic
  // type shows that black and white got the mono one.
  EXPECT_NE(dynamic_cast<pagemill::CMonoPdfConvertor*>(mono.get()), nullptr);

  // Case is ignored and only the last extension counts, so "a.b.TIFF" is type 1. The dot in
  // "dir.v2/noext" belongs to the folder and must not be taken for an extension, hence -1.
  for (const auto& [name, type] : std::vector<std::pair<std::string, int>>{{"scan.PDF", 0},
                                                                           {"a.b.TIFF", 1},
                                                                           {"x.tif", 1},
                                                                           {"x.Jpeg", 2},
                                                                           {"x.jpg", 2},
                                                                           {"noext", -1},
                                                                           {"x.png", -1},
                                                                           {"dir.v2/noext", -1}})
    EXPECT_EQ(pagemill::ConvertorTypeFromFileName(name), type) << name;
  // The answer depends on the type read from the name and on the colour: ".tif" is type 1, which
  // exists for black and white but not for colour.
  EXPECT_TRUE(pagemill::CanConvert("out.tif", true));
  EXPECT_FALSE(pagemill::CanConvert("out.tif", false));
}

TEST(ConvertorTest, OpenFormsTheOutputAndChecksTheFolders) {
  const fs::path root = platform_testing::CurrentRoot();
  fs::create_directories(root / "dest");
  std::ofstream(root / "file") << "x";
  pagemill::CJpgPassthruConvertor jpeg;
  EXPECT_EQ(jpeg.Open(std::nullopt, std::nullopt), E_INVALIDARG);
  // A plain file in place of the folder and a missing folder are refused with the same code,
  // different from the one for no folder at all.
  EXPECT_EQ(jpeg.Open(root / "file", std::nullopt), static_cast<HRESULT>(0x8007010B));
  EXPECT_EQ(jpeg.Open(root / "missing", std::nullopt), static_cast<HRESULT>(0x8007010B));

  pagemill::CMonoPdfConvertor pdf;
  ASSERT_EQ(pdf.Open(root / "dest", std::nullopt), 0);
  ASSERT_EQ(pdf.Outputs().size(), 1u);
  // Without a name Open makes one itself: 14 characters of time stamp and 4 of extension, which is
  // the 18 that LongestOutputNameLength reports below.
  const std::string name = pdf.Outputs()[0].filename().string();
  EXPECT_EQ(name.size(), 14u + 4u) << name;  // a time stamp and ".pdf"
  EXPECT_TRUE(name.ends_with(".pdf"));
  EXPECT_EQ(pagemill::LongestOutputNameLength(pdf), 18);

  // Until SetDestinationFolder accepts a folder, the pages are looked for in TEMP, or under an
  // empty path if that variable is unset. The refused "missing" folder must leave this unchanged;
  // only the existing "dest" replaces it.
  const char* temp = std::getenv("TEMP");
  EXPECT_EQ(pdf.PageFolder(), fs::path(temp != nullptr ? temp : ""));
  EXPECT_EQ(pdf.SetDestinationFolder(root / "missing"), E_FAIL);
  EXPECT_EQ(pdf.PageFolder(), fs::path(temp != nullptr ? temp : ""));
  EXPECT_EQ(pdf.SetDestinationFolder(root / "dest"), 0);
  EXPECT_EQ(pdf.PageFolder(), root / "dest");
  pdf.Close();
  EXPECT_TRUE(pdf.Outputs().empty());
  // After Close both calls fail, but with different codes: null page information is reported as
  // E_POINTER even though the converter is closed, while valid information reaches the E_FAIL of a
  // converter without an output.
  EXPECT_EQ(pdf.Convert(nullptr, 1), E_POINTER);
  const PageImageInfo none[2] = {};
  EXPECT_EQ(pdf.Convert(none, 1), E_FAIL);
}

TEST(ConvertorTest, JpegPagesAreCopiedPerPage) {
  const fs::path root = platform_testing::CurrentRoot();
  const fs::path save = root / "save", out = root / "out";
  fs::create_directories(save);
  fs::create_directories(out);
  // Each page holds its own number, so a page copied to the wrong output shows in the comparison.
  // Pages 1 and 5 lie outside the range 2 to 4 chosen below.
  for (int page = 1; page <= 5; ++page) std::ofstream(save / PageName(0x2A, page, "jpg")) << "page " << page;
  // This text is longer than "page 3". If the copy overwrote the file without truncating it, the
  // old tail would remain and the comparison for page 3 would fail.
  std::ofstream(out / "x-3.jpg") << "an old file, longer than the page";

  pagemill::CJpgPassthruConvertor jpeg;
  EXPECT_EQ(jpeg.SetOptions(1, 1), E_FAIL);  // not open: no base path
  ASSERT_EQ(jpeg.Open(out, "x.jpg"), 0);
  ASSERT_EQ(jpeg.SetDestinationFolder(save), 0);
  // The outputs are formed from the base path and the range: "x.jpg" with 2 to 4 gives x-2.jpg,
  // x-3.jpg and x-4.jpg.
  ASSERT_EQ(jpeg.SetOptions(2, 4), 0);
  EXPECT_EQ(jpeg.Outputs(), (std::vector<fs::path>{out / "x-2.jpg", out / "x-3.jpg", out / "x-4.jpg"}));
  // Null page information is accepted here, unlike in the PDF converter, because the pages are
  // copied byte for byte. The second argument is the file id that also forms the page names.
  ASSERT_EQ(jpeg.Convert(nullptr, 0x2A), 0);
  for (int page = 2; page <= 4; ++page) {
    std::ifstream in(out / ("x-" + std::to_string(page) + ".jpg"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "page " + std::to_string(page));
  }
  // Page 3 is in the middle of the range, so the call must report a gap there even though pages 2
  // and 4 can still be copied.
  fs::remove(save / PageName(0x2A, 3, "jpg"));
  EXPECT_EQ(jpeg.Convert(nullptr, 0x2A), static_cast<HRESULT>(0x80070002));  // file not found

  // A name without extension in a folder with a dot: the number goes at the name's end.
  fs::create_directories(root / "v1.2");
  // The same object is opened again without Close. SetOptions has to follow Open, as it builds the
  // outputs from the new base path.
  ASSERT_EQ(jpeg.Open(root / "v1.2", "scan"), 0);
  ASSERT_EQ(jpeg.SetOptions(1, 1), 0);
  EXPECT_EQ(jpeg.Outputs(), (std::vector<fs::path>{root / "v1.2" / "scan-1"}));
}

// The PDF and TIFF converters bind the encoders beside the program and pass them their arguments.
TEST(ConvertorTest, EncodersBindAndConvert) {
  const fs::path root = platform_testing::CurrentRoot();
  const fs::path save = root / "save", out = root / "out";
  fs::create_directories(save);
  fs::create_directories(out);
  // The array is indexed by page number, which starts at 1, so three pages need four elements and
  // element 0 stays zero.
  PageImageInfo info[4] = {};
  for (int page = 1; page <= 3; ++page) {
    pagecodec_testing::Bitmap bitmap = pagecodec_testing::TextLikeBitmap(120, 80, page);
    bitmap.xDpi = bitmap.yDpi = 200;
    pagecodec_testing::WriteTiff(save / PageName(0x2A, page, "tif"), bitmap, COMPRESSION_CCITTFAX4);
    // Width, height and both resolutions repeat what was written into the page file, so the
    // description given to the PDF converter agrees with the image.
    info[page] = {120, 80, 200, 200};
  }

  pagemill::CTiffConvertor tiff;
  ASSERT_EQ(tiff.Open(out, "scan.tif"), 0);
  ASSERT_EQ(tiff.SetDestinationFolder(save), 0);
  ASSERT_EQ(tiff.SetOptions(2, 3), 0);
  // The TIFF converter also takes null page information. The range 2 to 3 must give exactly two
  // pages although three are in the folder.
  ASSERT_EQ(tiff.Convert(nullptr, 0x2A), 0);
  EXPECT_EQ(pagecodec_testing::ReadTiffPages(out / "scan.tif").size(), 2u);
  EXPECT_EQ(tiff.Convert(nullptr, 0x2B), E_FAIL);  // no such pages

  pagemill::CMonoPdfConvertor pdf;
  ASSERT_EQ(pdf.Open(out, "scan.pdf"), 0);
  ASSERT_EQ(pdf.SetDestinationFolder(save), 0);
  ASSERT_EQ(pdf.SetOptions(1, 3), 0);
  ASSERT_EQ(pdf.Convert(info, 0x2A), 0);
  std::ifstream in(out / "scan.pdf");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 5), "%PDF-");
  pagemill::CColorPdfConvertor colour;  // the same pages are no JPEG pages
  ASSERT_EQ(colour.Open(out, "colour.pdf"), 0);
  colour.SetDestinationFolder(save);
  colour.SetOptions(1, 1);
  EXPECT_EQ(colour.Convert(info, 0x2A), E_FAIL);
}

TEST(ConvertorTest, WriteTestsTouchNoExistingFile) {
  const fs::path folder = platform_testing::CurrentRoot() / "dest";
  fs::create_directories(folder);
  EXPECT_TRUE(pagemill::TestFileWritable(folder / "new.pdf"));
  // The check may create the file to find out whether it can, but nothing may be left behind under
  // the new name.
  EXPECT_FALSE(fs::exists(folder / "new.pdf"));
  std::ofstream(folder / "old.pdf") << "keep me";
  EXPECT_TRUE(pagemill::TestFileWritable(folder / "old.pdf"));
  // Taking the write permission away turns the answer to false for a file that passed a moment
  // ago. Reading stays allowed, so the contents can still be compared below.
  fs::permissions(folder / "old.pdf", fs::perms::owner_read);
  EXPECT_FALSE(pagemill::TestFileWritable(folder / "old.pdf"));
  std::ifstream in(folder / "old.pdf");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");

  // The second argument is the length of the longest name to be written, so a folder can fail for
  // the name's length alone: 40 fits, 300 does not.
  EXPECT_TRUE(pagemill::TestFolderWritable(folder, 40));
  EXPECT_FALSE(pagemill::TestFolderWritable(folder, 300));  // longer than a file name may be
  // Only "old.pdf" may remain. A count above 1 would mean that a folder or file check left its
  // trial file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
