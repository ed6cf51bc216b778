/*
 * Builds template files of earlier formats byte by byte and checks that loading turns them into
 * current objects. The first number of the header tells the formats apart: -2 marks a current
 * file, -1 marks format 2, and a file of format 1 has no marker. CDrawDoc::Serialize reads when
 * given bytes and returns the written file when called without arguments. The last argument of
 * AppendCommon chooses the record layout and has to agree with the header.
 */
#include <gtest/gtest.h>

#include "cpt_bytes.h"
#include "leafwright/colour_names.h"
#include "leafwright/draw_doc.h"
#include "platform/text.h"

namespace leafwright {
namespace {

using testing::AppendCommon;
using testing::Common;
using testing::CptBytes;

TEST(OldCptFiles, WithoutMarkerTheFileIsReadFromItsFirstByte) {
  Common c;
  c.vmag = 3;  // not in the file: format 1 has no magnifications
  CptBytes b;
  b.Header(0, 1, 0).Count(1).NewClass("CDrawRect").U16(1);
  AppendCommon(b, c, 1);
  CDrawDoc doc;
  doc.Serialize(b.bytes);
  ASSERT_EQ(doc.Objects().size(), 1u);
  EXPECT_EQ(doc.Page().pageRect, (DocRect{-864, -1166, 864, 1166}));
  EXPECT_EQ(doc.Page().paperIndex, 1);
  const CDrawObj& object = *doc.Objects()[0];
  EXPECT_EQ(object.position, (DocRect{-100, 200, 300, -50}));
  EXPECT_EQ(object.verticalMagnification, 1);
  EXPECT_EQ(object.horizontalMagnification, 1);

  // Written again, it is a current file: the marker first, the magnifications at the end.
  CptBytes current;
  current.Header(-2, 1, 0).Count(1).NewClass("CDrawRect").U16(1);
  // Loading filled in a magnification of 1, so the expected bytes need 1 as well, not the 3 set
  // above.
  c.vmag = 1;
  AppendCommon(current, c);
  EXPECT_EQ(doc.Serialize(), current.bytes);
}

TEST(OldCptFiles, Format2IsConvertedToTodaysUnits) {
  Common shape;
  // Positions grow about 2.1 times: 100 becomes 210 and -101 becomes -212. The font height is
  // doubled instead, from -21 to -42.
  shape.rect[0] = 100;
  shape.rect[1] = -101;
  shape.rect[2] = 2000000000;  // past the range once scaled: held at the largest value
  shape.rect[3] = 0;
  shape.fontHeight = -21;
  Common name;
  name.kind = 14;
  name.textBox = 1;
  // The reader has to step over exactly these five bytes, or everything after them is misread.
  name.format2Blob = {9, 9, 9, 9, 9};
  name.text = "{Recipient's Name}";
  name.line = "\x90\x85\x90\x46";  // "水色" in Shift-JIS
  Common department;
  department.kind = 16;
  department.textBox = 1;
  department.line = AnsiText(u"水色");  // and in the writer's own code page
  Common company;                       // a zero-length blob: nothing more to skip
  company.kind = 15;
  company.textBox = 1;
  CptBytes b;
  b.Header(-1).Count(4).NewClass("CDrawRect").U16(0);
  AppendCommon(b, shape, 2);
  for (const Common* c : {&name, &department, &company}) {
    // The class name is written once by NewClass; later objects refer back to it by number.
    b.ClassRef(1).U16(0);
    AppendCommon(b, *c, 2);
  }
  CDrawDoc doc;
  doc.Serialize(b.bytes);
  ASSERT_EQ(doc.Objects().size(), 4u);
  const CDrawObj& scaled = *doc.Objects()[0];
  EXPECT_EQ(scaled.position, (DocRect{210, -212, 2147483647, 0}));
  EXPECT_EQ(scaled.font.height, -42);
  // Objects 1 and 2 hold the same colour name in two encodings, and both must come out as the
  // automatic colour.
  for (int i = 1; i <= 2; ++i) {
    const CDrawObj& field = *doc.Objects()[static_cast<std::size_t>(i)];
    EXPECT_TRUE(IsColourName(field.lineColourName, u"自動")) << i;
    EXPECT_EQ(field.pen.colour, 0xFFFF00u) << i;
    EXPECT_EQ(field.penFlag, 0) << "an automatic frame has no outline";
    EXPECT_EQ(field.verticalMagnification, 1);
    EXPECT_EQ(field.horizontalMagnification, 1);
  }
  EXPECT_EQ(doc.Objects()[1]->text, "{Recipient's Name}");
  EXPECT_EQ(doc.Objects()[3]->fieldKind, 15);
  EXPECT_EQ(doc.Objects()[3]->lineColourName, "Auto");
}

TEST(OldCptFiles, Format2BlobPastTheEndIsRefused) {
  Common name;
  name.kind = 14;
  name.format2Blob = {1, 2, 3};
  CptBytes b;
  b.Header(-1).Count(1).NewClass("CDrawRect").U16(0);
  AppendCommon(b, name, 2);
  // Counts back from the end: 3 blob bytes, 35 bytes of other fields, then the 4 bytes of the
  // count itself. The assertion below catches a changed layout.
  const std::size_t blobCountAt = b.bytes.size() - 3 - (4 * 3 + 3 * 5 + 4 + 4) - 4;
  ASSERT_EQ(b.bytes[blobCountAt], 3);
  // This is the top byte of a little-endian count, so 3 becomes 0x7F000003, far more than the file
  // holds.
  b.bytes[blobCountAt + 3] = 0x7F;
  CDrawDoc doc;
  EXPECT_THROW(doc.Serialize(b.bytes), CptFormatError);
}

TEST(OldCptFiles, JapaneseColourNamesAreRecognisedInShiftJisAndTheAnsiCodePage) {
  EXPECT_TRUE(IsAutoColourName("\x8E\xA9\x93\xAE"));
  EXPECT_TRUE(IsAutoColourName("\xE8\x87\xAA\xE5\x8B\x95"));  // UTF-8, the default ANSI code page
  EXPECT_TRUE(IsAutoColourName("Auto"));
  EXPECT_FALSE(IsAutoColourName("Black"));
  EXPECT_FALSE(IsAutoColourName(""));
  // The code page is shared by the whole process. The checks that follow do not stop the test when
  // they fail, so the reset to UTF-8 at the end is still reached for later tests.
  ASSERT_TRUE(platform::SetAnsiCodePage(932));
  EXPECT_EQ(AnsiText(u"自動"), "\x8E\xA9\x93\xAE");
  EXPECT_TRUE(IsAutoColourName("\x8E\xA9\x93\xAE"));
  ASSERT_TRUE(platform::SetAnsiCodePage(65001));
}

}  // namespace
}  // namespace leafwright
