/*
 * Checks how CDrawDoc reads and writes template files, against bytes put together with CptBytes.
 * Most tests build a file, read it with Serialize, look at the objects and then compare the bytes
 * written back with the input. Others patch single bytes at computed offsets and expect
 * CptFormatError and an empty document. Pictures pass through PictureMemory where a test needs no
 * disk, and through temporary files where the files themselves are tested. The page setup test
 * works without a file and sets the page fields directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "cpt_bytes.h"
#include "leafwright/draw_doc.h"

namespace leafwright {
namespace {

using testing::AppendCommon;
using testing::Common;
using testing::CptBytes;

// Pictures kept in memory, so that the tests see exactly what the reader handed over.
struct PictureMemory {
  // Both callbacks below capture this, so the object has to outlive each Serialize call that uses
  // them.
  std::map<std::filesystem::path, std::vector<std::uint8_t>> files;
  PictureSink Sink() {
    return [this](std::span<const std::uint8_t> bytes) {
      // The number is taken before the insertion, so the names run picture0, picture1 and do not
      // collide.
      std::filesystem::path path = "picture" + std::to_string(files.size());
      files[path].assign(bytes.begin(), bytes.end());
      return path;
    };
  }
  PictureSource Source() {
    return [this](const std::filesystem::path& path, std::size_t count) {
      std::vector<std::uint8_t> bytes = files[path];
      // Returns exactly the count asked for: a shorter picture is filled up with zeros, and an
      // unknown path yields zeros alone.
      bytes.resize(count, 0);
      return bytes;
    };
  }
};

// Reads the file into doc and expects the same bytes back. The document belongs to the caller, who
// can go on to inspect the objects that were read.
void ExpectRoundTrip(const std::vector<std::uint8_t>& file, CDrawDoc& doc) {
  PictureMemory pictures;
  doc.Serialize(file, pictures.Sink());
  EXPECT_EQ(doc.Serialize(pictures.Source()), file);
}

TEST(CptFile, EmptyTemplateIsThirtyBytesAndReadsBack) {
  CptBytes b;
  b.Header(-2, 2, 1).Count(0);
  // 28 bytes of header and the two of the count.
  ASSERT_EQ(b.bytes.size(), 30u);
  EXPECT_EQ((std::vector<std::uint8_t>(b.bytes.begin(), b.bytes.begin() + 4)),
            (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
  CDrawDoc doc;
  testing::RecordingPrinter printer;
  // Has to come before the round trip, because the test makes no ApplyPageSetup call of its own
  // and the recorder would otherwise miss the values.
  doc.SetPrinterDefaults(&printer);
  ExpectRoundTrip(b.bytes, doc);
  EXPECT_TRUE(doc.Objects().empty());
  EXPECT_EQ(doc.Page().paperIndex, 2);
  EXPECT_EQ(doc.Page().orientation, 1);
  // The stored rectangle stays upright in landscape; only PageWidth and PageHeight change places,
  // 1728 by 2332 becoming 2332 by 1728.
  EXPECT_EQ(doc.Page().pageRect, (DocRect{-864, -1166, 864, 1166}));
  EXPECT_EQ(doc.PageWidth(), 2332);
  EXPECT_EQ(doc.PageHeight(), 1728);
  EXPECT_EQ(printer.paperCode, 8) << "A3";
  EXPECT_EQ(printer.orientation, 2);

  CDrawDoc fresh;
  EXPECT_EQ(fresh.Serialize(), CptBytes().Header().Count(0).bytes) << "a new document saves an empty page";
}

TEST(PageSetup, PrinterPaperAndPageSizeFollowTheTemplate) {
  // Paper index 7 is outside the known ones: the expected result is the code of index 0 for the
  // locale, and portrait even though orientation 1 was asked for. Rows without a printer expect 0,
  // the recorder's untouched state.
  const struct {
    std::int32_t paper, orientation;
    bool letter, printer;
    std::int16_t code, printerOrientation;
    std::int32_t width;
  } cases[] = {
      {0, 0, false, true, 9, 1, 1728},
      {1, 1, false, true, 12, 2, 2332},
      {0, 1, true, true, 1, 2, 2332},
      {1, 0, true, true, 5, 1, 1728},
      {2, 0, true, true, 4, 1, 1728},
      {7, 1, true, true, 1, 1, 1728},
      {7, 1, false, true, 9, 1, 1728},
      // Without printer settings the template's orientation still decides the page.
      {1, 1, false, false, 0, 0, 2332},
      {0, 0, true, false, 0, 0, 1728},
      {7, 1, false, false, 0, 0, 1728},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::make_tuple(test.paper, test.orientation, test.letter, test.printer)));
    CDrawDoc doc;
    testing::RecordingPrinter printer;
    if (test.printer) doc.SetPrinterDefaults(&printer);
    doc.SetLetterLocale(test.letter);
    // The fields are set by hand, so nothing takes effect until ApplyPageSetup runs.
    doc.Page().paperIndex = test.paper;
    doc.Page().orientation = test.orientation;
    doc.ApplyPageSetup();
    EXPECT_EQ(printer.paperCode, test.code);
    EXPECT_EQ(printer.orientation, test.printerOrientation);
    EXPECT_EQ(doc.PageWidth(), test.width);
    EXPECT_EQ(doc.PageHeight(), test.width == 1728 ? 2332 : 1728);
  }
  for (const auto& [country, letter] : std::initializer_list<std::pair<const char*, bool>>{{"1", true},
                                                                                           {"2", true},
                                                                                           {"52", true},
                                                                                           {"591", true},
                                                                                           {"81", false},
                                                                                           {"49", false},
                                                                                           {"1a", false},
                                                                                           {"", false},
                                                                                           {"600", false}}) {
    // The whole string has to match: 1a is refused although it begins with the listed 1.
    EXPECT_EQ(IsLetterCountry(country), letter) << country;
  }
}

TEST(CptFile, EveryShapeFieldAndPictureReadsAndWritesBackByteForByte) {
  CptBytes b;
  b.Header().Count(7);
  Common rect;
  // The word after the class tag is the shape: 0 rectangle, 1 ellipse, 2 line, 3 freehand. Objects
  // of class CDrawImage have no such word.
  b.NewClass("CDrawRect").U16(0);
  AppendCommon(b, rect);
  Common ellipse;
  ellipse.objectType = 2;
  ellipse.brushStyle = 2;
  ellipse.hatch = 3;
  ellipse.semitransparent = 1;
  // CDrawRect was the first thing numbered in the file, so it keeps index 1 for all later
  // references, however many objects come between.
  b.ClassRef(1).U16(1);
  AppendCommon(b, ellipse);
  Common line;
  line.objectType = 3;
  line.rect[3] = 200;  // horizontal
  line.penStyle = 2;
  line.weight = 2.25f;
  line.vswap = 1;
  line.hswap = 1;
  b.ClassRef(1).U16(2);
  AppendCommon(b, line);
  Common freehand;
  freehand.objectType = 4;
  // Only shape 3 carries points: the count 3, the capacity 10, then three x, y pairs. The capacity
  // must be kept apart from the count, or the file would not come back byte for byte.
  b.ClassRef(1).U16(3).I32(3).I32(10).I32(1).I32(2).I32(-3).I32(4).I32(5).I32(-6);
  AppendCommon(b, freehand);
  Common label;
  label.textBox = 1;
  label.kind = 1;
  label.objectType = 0;
  label.text = "Recipient :";
  b.ClassRef(1).U16(0);
  AppendCommon(b, label);
  Common field;
  field.textBox = 1;
  field.kind = 14;
  field.objectType = 0;
  field.alignment = 3;
  field.text = "{Recipient's Name}";
  field.vmag = 2;
  field.hmag = 4;
  field.line = "Black";
  b.ClassRef(1).U16(0);
  AppendCommon(b, field);
  Common picture;
  picture.pictureFlag = 1;
  picture.objectType = 0;
  picture.penWidth = 0;
  // Zeros in the middle and a nonzero last byte would show up a reader that stops at a zero or
  // trims the end.
  picture.picture = {'B', 'M', 1, 2, 3, 0, 0, 9};
  b.NewClass("CDrawImage");
  AppendCommon(b, picture);

  CDrawDoc doc;
  ExpectRoundTrip(b.bytes, doc);
  ASSERT_EQ(doc.Objects().size(), 7u);
  const auto& objects = doc.Objects();
  EXPECT_EQ(static_cast<const CDrawRect&>(*objects[1]).shape, CDrawRect::kEllipse);
  const auto& curve = static_cast<const CDrawRect&>(*objects[3]);
  // The negative coordinates check that points are read as signed values.
  EXPECT_EQ(curve.points, (std::vector<DocPoint>{{1, 2}, {-3, 4}, {5, -6}}));
  EXPECT_EQ(curve.pointCapacity, 10);
  EXPECT_EQ(objects[5]->fieldKind, 14);
  EXPECT_EQ(objects[5]->text, "{Recipient's Name}");
  EXPECT_EQ(objects[5]->verticalMagnification, 2);
  EXPECT_EQ(objects[5]->horizontalMagnification, 4);
  EXPECT_STREQ(objects[6]->ClassName(), "CDrawImage");
  EXPECT_EQ(objects[6]->pictureByteCount, 8);
  EXPECT_STREQ(objects[6]->font.faceName, "Gothic");
  EXPECT_EQ(objects[6]->font.charSet, 128);
  for (const auto& object : objects) EXPECT_EQ(object->document, &doc);
}

TEST(CptFile, TextLengthPrefixesAtTheirBoundaries) {
  // The pairs sit on both sides of each change of form: 254 and 255, then 65533 and 65534. The
  // last row shows the byte order, 70000 being 0x11170 and so 70 11 01 00.
  const struct {
    std::size_t length;
    std::vector<std::uint8_t> prefix;
  } cases[] = {
      {0, {0}},
      {254, {254}},
      {255, {0xFF, 0xFF, 0x00}},
      {65533, {0xFF, 0xFD, 0xFF}},
      {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.length);
    Common c;
    c.text = std::string(test.length, 'x');
    CptBytes b;
    b.Header().Count(1).NewClass("CDrawRect").U16(0);
    // Adds up the fields before the text: picture flag, rectangle, corner, pen flag, pen, brush
    // flag, brush and hatch, text box, semitransparent. That makes 76 bytes.
    const std::size_t textAt = b.bytes.size() + 4 + 16 + 16 + 2 + 16 + 2 + 12 + 4 + 4;
    AppendCommon(b, c);
    EXPECT_EQ(std::vector<std::uint8_t>(b.bytes.begin() + static_cast<std::ptrdiff_t>(textAt),
                                        b.bytes.begin() + static_cast<std::ptrdiff_t>(textAt + test.prefix.size())),
              test.prefix);
    CDrawDoc doc;
    ExpectRoundTrip(b.bytes, doc);
    EXPECT_EQ(doc.Objects().at(0)->text.size(), test.length);
  }
}

TEST(CptFile, WideTextIsReadInTheAnsiCodePageAndWrittenNarrow) {
  Common narrow;
  narrow.text = "Caf\xC3\xA9";  // UTF-8, the default ANSI code page
  CptBytes expected;
  expected.Header().Count(1).NewClass("CDrawRect").U16(0);
  AppendCommon(expected, narrow);

  // The same object with its text in the wide form: FF FFFE, the length in characters, UTF-16.
  Common wide;
  // An empty text is written as a single zero byte, which is then the only byte to cut out for the
  // wide form.
  wide.text = "";
  CptBytes b;
  b.Header().Count(1).NewClass("CDrawRect").U16(0);
  const std::size_t textAt = b.bytes.size() + 4 + 16 + 16 + 2 + 16 + 2 + 12 + 4 + 4;
  AppendCommon(b, wide);
  // The length is 4 characters, but the narrow form takes 5 bytes, because E9 becomes C3 A9 in
  // UTF-8.
  const std::vector<std::uint8_t> wideText{0xFF, 0xFE, 0xFF, 4, 'C', 0, 'a', 0, 'f', 0, 0xE9, 0};
  b.bytes.erase(b.bytes.begin() + static_cast<std::ptrdiff_t>(textAt));
  b.bytes.insert(b.bytes.begin() + static_cast<std::ptrdiff_t>(textAt), wideText.begin(), wideText.end());

  CDrawDoc doc;
  doc.Serialize(b.bytes);
  EXPECT_EQ(doc.Objects().at(0)->text, "Caf\xC3\xA9");
  // The file written differs from the one read: wide text is not kept as wide, so a byte round
  // trip would fail here.
  EXPECT_EQ(doc.Serialize(), expected.bytes);
}

// `rects` rectangles, then two pictures: the picture class is first named at index rects + 2.
std::vector<std::uint8_t> LongList(std::uint32_t rects, std::vector<std::uint8_t>& pictureTag) {
  // One record is built once and copied, since the lists run to 65536 objects.
  Common c;
  CptBytes record;
  AppendCommon(record, c);
  CptBytes b;
  // Needs at least one rectangle, as the first is written before the loop. Class 1 and objects 2
  // to rects + 1 come before the picture class, hence its index rects + 2.
  b.Header().Count(rects + 2).NewClass("CDrawRect").U16(0);
  b.bytes.insert(b.bytes.end(), record.bytes.begin(), record.bytes.end());
  for (std::uint32_t i = 1; i < rects; ++i) {
    b.ClassRef(1).U16(0);
    b.bytes.insert(b.bytes.end(), record.bytes.begin(), record.bytes.end());
  }
  b.NewClass("CDrawImage");
  b.bytes.insert(b.bytes.end(), record.bytes.begin(), record.bytes.end());
  const std::size_t tagAt = b.bytes.size();
  // The second picture refers back to the class by its index; these tag bytes are what the caller
  // compares.
  b.ClassRef(rects + 2);
  pictureTag.assign(b.bytes.begin() + static_cast<std::ptrdiff_t>(tagAt), b.bytes.end());
  b.bytes.insert(b.bytes.end(), record.bytes.begin(), record.bytes.end());
  return b.bytes;
}

TEST(CptFile, ListsPastTheShortCountAndIndexesReadBack) {
  // The total is rects + 2, so only the last row, with 65536 objects, passes the limit of the
  // short count at 65535.
  const struct {
    std::uint32_t rects;
    std::vector<std::uint8_t> pictureTag;
  } cases[] = {
      {32764, {0xFE, 0xFF}},                          // index 32766: the last short class tag
      {32765, {0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x80}},  // index 32767: the long class tag
      {65534, {0xFF, 0x7F, 0x00, 0x00, 0x01, 0x80}},  // 65536 objects: the long count too
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.rects);
    std::vector<std::uint8_t> pictureTag;
    const std::vector<std::uint8_t> file = LongList(test.rects, pictureTag);
    EXPECT_EQ(pictureTag, test.pictureTag);
    CDrawDoc doc;
    ExpectRoundTrip(file, doc);
    ASSERT_EQ(doc.Objects().size(), test.rects + 2);
    EXPECT_STREQ(doc.Objects().back()->ClassName(), "CDrawImage");
  }
}

TEST(CptFile, PicturesGoToTemporaryFilesThatDeletingContentsRemoves) {
  Common picture;
  picture.pictureFlag = 1;
  picture.picture = {1, 2, 3, 4, 5};
  CptBytes b;
  b.Header().Count(1).NewClass("CDrawImage");
  AppendCommon(b, picture);
  CDrawDoc doc;
  // Without a sink the document puts the picture into a file of its own and records the path in
  // the object.
  doc.Serialize(b.bytes);
  const std::filesystem::path path = doc.Objects().at(0)->picturePath;
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 5u);
  EXPECT_EQ(doc.Serialize(), b.bytes);

  // A shorter file is written out to the recorded length with zeros.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "\x01\x02";
  auto written = doc.Serialize();
  // The file ends with the two magnifications, 8 bytes, and the five picture bytes stand just
  // before them.
  EXPECT_EQ((std::vector<std::uint8_t>(written.end() - 13, written.end() - 8)),
            (std::vector<std::uint8_t>{1, 2, 0, 0, 0}));
  doc.DeleteContents();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(CptFile, MalformedFilesAreRefusedWithNothingKept) {
  Common c;
  CptBytes valid;
  // Shape 3 with one point gives the cases a point count to damage, and the second object gives
  // them a class reference.
  valid.Header().Count(2).NewClass("CDrawRect").U16(3).I32(1).I32(1).I32(7).I32(8);
  AppendCommon(valid, c);
  valid.ClassRef(1).U16(0);
  AppendCommon(valid, c);
  {
    CDrawDoc doc;
    doc.Serialize(valid.bytes);  // the base of the cases below is sound
  }
  const auto headerEnd = CptBytes().Header().bytes.size();
  // Each case starts from a fresh copy of the sound file, so the changes do not add up.
  auto with = [&](auto change) {
    std::vector<std::uint8_t> bytes = valid.bytes;
    change(bytes);
    return bytes;
  };
  auto put32 = [](std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  const std::size_t classAt = headerEnd + 2;
  // Six bytes of tag, schema and name length, nine of the name CDrawRect, two of the shape.
  const std::size_t pointCountAt = classAt + 6 + 9 + 2;
  CptBytes common;
  AppendCommon(common, c);
  // The 16 bytes are the point count, the capacity and one point.
  const std::size_t secondTagAt = pointCountAt + 16 + common.bytes.size();
  // Guards the offset sums: the second tag is 0x8001, so its high byte is 0x80. If the layout
  // changes, the test stops here instead of patching the wrong bytes.
  ASSERT_EQ(valid.bytes[secondTagAt + 1], 0x80);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"huge count", with([&](auto& b) {
         b[headerEnd] = 0xFF;
         b[headerEnd + 1] = 0xFF;
         // The short count becomes the FFFF escape, and the inserted u32 reads 0x7FFFFFFF.
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(headerEnd + 2), {0xFF, 0xFF, 0xFF, 0x7F});
       })},
      {"foreign class", with([&](auto& b) { b[classAt + 6] = 'X'; })},
      {"foreign schema", with([&](auto& b) { b[classAt + 2] = 1; })},
      {"huge point count", with([&](auto& b) { put32(b, pointCountAt, 0x10000000); })},
      {"negative point count", with([&](auto& b) { put32(b, pointCountAt, 0xFFFFFFFF); })},
      {"reference to an object already read", with([&](auto& b) {
         // Tag 0x0002 lacks the class bit and so names object 2, the first rectangle.
         b[secondTagAt] = 2;
         b[secondTagAt + 1] = 0;
       })},
      {"null reference", with([&](auto& b) { b[secondTagAt] = b[secondTagAt + 1] = 0; })},
      {"unknown class index", with([&](auto& b) { b[secondTagAt] = 9; })},
      {"object index as class", with([&](auto& b) { b[secondTagAt] = 2; })},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    ASSERT_NE(test.bytes, valid.bytes);
    CDrawDoc doc;
    // An object from before the failed read must be gone as well, not just those read from the bad
    // file.
    doc.AddObject(std::make_unique<CDrawRect>());
    EXPECT_THROW(doc.Serialize(test.bytes), CptFormatError);
    EXPECT_TRUE(doc.Objects().empty());
  }
  // Cuts the file at each length from 0 to one byte short, so an end inside any field has to raise
  // the same error.
  for (std::size_t length = 0; length < valid.bytes.size(); ++length) {
    CDrawDoc doc;
    EXPECT_THROW(doc.Serialize(std::span(valid.bytes.data(), length)), CptFormatError) << length;
  }
}

TEST(CptFile, LengthsPastTheEndAreRefusedBeforeAllocating) {
  auto build = [](auto tweak) {
    Common c;
    tweak(c);
    CptBytes b;
    b.Header().Count(1).NewClass("CDrawRect").U16(0);
    AppendCommon(b, c);
    return b.bytes;
  };
  // A picture that claims 2 GB, and a text that claims 4 GB, in a small file.
  auto picture = build([](Common& c) {
    c.pictureFlag = 1;
    c.picture = {1};
  });
  // Counts back from the end: 8 bytes of magnifications, one picture byte, 4 of the count. The
  // patched count reads 0x7FFF0001.
  const std::size_t countAt = picture.size() - 8 - 1 - 4;
  picture[countAt + 3] = 0x7F;
  picture[countAt + 2] = 0xFF;
  auto text = build([](Common& c) { c.text = std::string(300, 'a'); });
  const std::size_t textAt = CptBytes().Header().Count(1).NewClass("CDrawRect").U16(0).bytes.size() + 76;
  text[textAt + 1] = 0xFF;
  // 300 characters have the prefix FF 2C 01. Turning the u16 into FFFF and inserting four FF bytes
  // after it claims a length of 0xFFFFFFFF.
  text[textAt + 2] = 0xFF;
  text.insert(text.begin() + static_cast<std::ptrdiff_t>(textAt + 3), {0xFF, 0xFF, 0xFF, 0xFF});
  auto negativePicture = picture;
  // The same count with its top bit set, -65535 as a signed value.
  negativePicture[countAt + 3] = 0xFF;
  for (const auto& bytes : {picture, text, negativePicture}) {
    CDrawDoc doc;
    // Only CptFormatError passes; a failed allocation would throw another type and fail the test.
    EXPECT_THROW(doc.Serialize(bytes), CptFormatError);
  }
}

TEST(CptFile, FaceNameWithoutTerminatorKeepsThirtyOneBytes) {
  Common c;
  c.face = std::string(32, 'F');
  CptBytes b;
  b.Header().Count(1).NewClass("CDrawRect").U16(0);
  AppendCommon(b, c);
  CDrawDoc doc;
  doc.Serialize(b.bytes);
  // The name has to fit 32 bytes with its terminator, so the last F is given up.
  EXPECT_EQ(std::string(doc.Objects().at(0)->font.faceName), std::string(31, 'F'));
}

TEST(CptFile, ColoursBecomeBlackAndWhiteOnReading) {
  struct Case {
    const char* name;
    Common object;
  };
  // A plain shape: pen, brush and text colours all turn to 0, their names to Black, and the two
  // editing states are reset. Since reading changes the values, the test looks at the fields and
  // does not compare files.
  Common redShape;
  redShape.penColour = 0x0000FF;
  redShape.brushColour = 0x00FF00;
  redShape.textColour = 0xFF0000;
  redShape.editing = 1;
  redShape.selectionEdit = 1;
  Common redAutoTextBox;
  redAutoTextBox.kind = 1;
  redAutoTextBox.textBox = 1;
  redAutoTextBox.penColour = 0x0000FF;
  redAutoTextBox.line = "\x8E\xA9\x93\xAE";  // "自動" in Shift-JIS, as older files hold it
  CptBytes b;
  b.Header().Count(2).NewClass("CDrawRect").U16(0);
  AppendCommon(b, redShape);
  b.ClassRef(1).U16(0);
  AppendCommon(b, redAutoTextBox);
  CDrawDoc doc;
  doc.Serialize(b.bytes);
  const CDrawObj& shape = *doc.Objects().at(0);
  EXPECT_EQ(shape.pen.colour, 0u);
  EXPECT_EQ(shape.lineColourName, "Black");
  EXPECT_EQ(shape.brush.colour, 0u);
  EXPECT_EQ(shape.fillColourName, "Black");
  EXPECT_EQ(shape.textColour, 0u);
  EXPECT_EQ(shape.fontColourName, "Black");
  EXPECT_EQ(shape.editing, 0);
  EXPECT_EQ(shape.selectionEdit, 0);
  const CDrawObj& box = *doc.Objects().at(1);
  // Here the automatic line of a text box means no frame: the pen flag goes from 1 to 0 and the
  // widths to 0, while the red pen colour stays as it was read.
  EXPECT_EQ(box.penFlag, 0);
  EXPECT_EQ(box.pen.style, kPenInsideFrame);
  EXPECT_EQ(box.pen.widthX, 0);
  EXPECT_EQ(box.lineWeight, 0.0f);
  EXPECT_EQ(box.pen.colour, 0x0000FFu);
}

}  // namespace
}  // namespace leafwright
