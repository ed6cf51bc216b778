// The page image: pictures loaded within bounds, the work bitmap saved as drawn, and the upload
// page drawn from a template and written as the fax page file, judged by Qt's BMP reader and
// libtiff.
#include <gtest/gtest.h>

#include <QPainter>
#include <cstring>
#include <fstream>

#include "cpt_bytes.h"
#include "fax_decode.h"
#include "leafwright_testing/fax_pages.h"
#include "leafwright/draw_doc.h"
#include "leafwright/page_image.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "temp_files.h"

namespace leafwright {
namespace {

using testing::ReadAll;
using testing::Temp;

TEST(PageImage, LoadTakesPathsUpTo260CharactersAndTellsUnknownFormats) {
  const auto bmp = testing::BmpFile(testing::Filled(40, 30, false));
  std::vector<std::string> told;
  CPageImage image([&](const std::string& text) { told.push_back(text); });
  // The name is padded with 'p' so that folder, padding and the four characters of ".bmp" add up
  // to exactly the wanted length: 260 loads, 261 is refused.
  for (const std::size_t length : {std::size_t{260}, std::size_t{261}}) {
    const std::string folder = Temp().string() + "/";
    const auto path = testing::WriteFile(folder + std::string(length - folder.size() - 4, 'p') + ".bmp", bmp);
    ASSERT_EQ(path.string().size(), length);
    EXPECT_EQ(image.Load(path), length == 260 ? 1 : 0) << length;
  }
  // The refused path neither drops the picture already loaded nor tells the user anything; the
  // message belongs to files of an unknown format.
  EXPECT_EQ(image.GetWidth(), 40);
  EXPECT_EQ(image.GetHeight(), 30);
  EXPECT_TRUE(told.empty());
  const std::string text = "not a picture\n";
  EXPECT_EQ(image.Load(testing::WriteFile(Temp() / "note.txt", text)), 0);
  EXPECT_EQ(told, std::vector<std::string>{"File Format UnKnown!"});
}

TEST(PageImage, UnknownFormatReachesTheMessageBoxHookByDefault) {
  std::u16string shown;
  platform::SetMessageBoxHook([&](const platform::MessageBoxRequest& request) {
    shown = request.text;
    return IDOK;
  });
  CPageImage image;
  EXPECT_EQ(image.Load(testing::WriteFile(Temp() / "note.txt", std::string("x"))), 0);
  // The hook writes to a local variable, so it is removed before that variable goes out of scope.
  platform::SetMessageBoxHook({});
  EXPECT_EQ(shown, u"File Format UnKnown!");
}

TEST(PageImage, ColourWorkBitmapKeepsEveryPixelDrawn) {
  testing::EnsureGuiApplication();
  CPageImage image;
  ASSERT_EQ(image.CreateColor(5, 4), 1);
  // Each channel depends on x or y in its own way and stays within 0 to 255 (at most 170, 185 and
  // 200), so a swapped axis, a flipped row or exchanged channels would show.
  auto colour = [](int x, int y) { return QColor(40 * x + 10, 60 * y + 5, 200 - 30 * x); };
  {
    // The painter lives only inside this block, so drawing has ended before the bitmap is saved.
    const auto painter = image.CreateDrawingDC();
    ASSERT_TRUE(painter);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) painter->fillRect(x, y, 1, 1, colour(x, y));
  }
  const auto path = Temp() / "work.bmp";
  image.SaveWork(path);
  // Five pixels of 3 bytes make 15, padded to 16 because BMP rows end on a multiple of four; there
  // are four rows.
  EXPECT_EQ(image.GetPixelBytes(), 16 * 4);
  const QImage saved(QString::fromStdString(path.string()), "BMP");
  ASSERT_EQ(saved.size(), QSize(5, 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(saved.pixelColor(x, y), colour(x, y)) << x << "," << y;
}

// With the "Auto" line colour the frame is a guide for the screen and is left out of the upload,
// so ink found on the page comes from text alone.
std::unique_ptr<CDrawRect> Box(std::int32_t kind, DocRect rect, const char* text) {
  auto box = std::make_unique<CDrawRect>(rect);
  box->fieldKind = kind;
  box->alignment = 1;
  box->text = text;
  box->lineColourName = "Auto";
  box->penFlag = 0;
  box->font.height = -40;
  std::strcpy(box->font.faceName, "Arial");
  return box;
}

// Gives the bounding box of the black pixels, or a null rectangle when there are none. The area
// must lie inside the page, since a negative coordinate would wrap to a huge one when made
// unsigned.
QRect InkIn(const testing::Picture& page, QRect area) {
  QRect ink;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (page.At(std::uint32_t(x), std::uint32_t(y))) ink |= QRect(x, y, 1, 1);
  return ink;
}

TEST(PageImage, UploadPageIsTheDrawnTemplateWithoutFieldTexts) {
  testing::EnsureGuiApplication();
  for (const int orientation : {0, 1}) {
    CDrawDoc doc;
    doc.Page().orientation = orientation;
    // The orientation is applied before objects are placed, so drawing and field layout both work
    // with the same page.
    doc.ApplyPageSetup();
    // A caption over its field's box, and a field elsewhere whose text the device fills in.
    const DocRect captionBox{-600, 800, -100, 600};
    doc.AddObject(Box(kKindLabel, captionBox, "Recipient Name"));
    doc.AddObject(Box(14, captionBox, "FIELD TEXT"));
    doc.AddObject(Box(2, DocRect{100, -200, 700, -400}, "SENDER FIELD"));
    // Kind 14 lands among the recipient fields and kind 2 among the sender fields. The label
    // shares its box with the recipient field, so that entry also tells where on the fax page the
    // caption's ink must be.
    const FieldLayout layout = doc.BuildFieldLayout();
    ASSERT_EQ(layout.recipient.size(), 1u);
    ASSERT_EQ(layout.sender.size(), 1u);

    CPageImage image;
    ASSERT_TRUE(DrawUploadPage(doc, image));
    const auto bmp = Temp() / "upload.bmp";
    // Writes the BMP to the given path and returns the path of the fax page, which is empty on
    // failure. It needs the page drawn by DrawUploadPage first.
    const auto upload = image.MakeUploadFile(bmp);
    ASSERT_FALSE(upload.empty()) << orientation;

    // The BMP: 1728 x 2332, one bit, black at entry 0, white at entry 1, 2880 pixels a metre.
    const auto file = ReadAll(bmp);
    // 62 bytes are the 14-byte file header, the 40-byte info header and two palette entries of 4
    // bytes, enough for the offsets read below.
    ASSERT_GE(file.size(), 62u);
    auto u32 = [&](std::size_t at) {
      return std::uint32_t(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24);
    };
    EXPECT_EQ(u32(18), 1728u);
    EXPECT_EQ(u32(22), 2332u);
    EXPECT_EQ(file[28], 1);
    EXPECT_EQ(u32(38), 2880u);
    EXPECT_EQ(u32(42), 2880u);
    // The mask leaves out the reserved fourth byte of a palette entry.
    EXPECT_EQ(u32(54) & 0xFFFFFF, 0u);
    EXPECT_EQ(u32(58) & 0xFFFFFF, 0xFFFFFFu);

    // The fax page decodes to the same bits.
    const testing::Picture sent = testing::DecodePage(upload);
    const testing::Picture drawn = testing::FromBmp(bmp);
    ASSERT_EQ(sent.width, 1728u);
    ASSERT_EQ(sent.height, 2332u);
    EXPECT_TRUE(sent.black == drawn.black) << orientation;

    const auto& caption = layout.recipient[0];
    const QRect fieldBox(caption.x, caption.y, caption.width, caption.height);
    // The search reaches 200 pixels beyond the field's box, so text that spills out is found, and
    // is cut to the page as InkIn requires. The check below then allows only one pixel of slack.
    const QRect captionInk = InkIn(sent, QRect(0, 0, 1728, 2332).intersected(fieldBox.adjusted(-200, -200, 200, 200)));
    ASSERT_FALSE(captionInk.isNull()) << orientation;
    EXPECT_TRUE(fieldBox.adjusted(-1, -1, 1, 1).contains(captionInk)) << orientation;
    const auto& sender = layout.sender[0];
    // The sender box stays white because the device fills in field texts later.
    EXPECT_TRUE(InkIn(sent, QRect(sender.x, sender.y, sender.width, sender.height)).isNull()) << orientation;
    // Nothing else is drawn: the rest of the page is white.
    EXPECT_EQ(InkIn(sent, QRect(0, 0, 1728, 2332)), captionInk) << orientation;
    std::filesystem::remove(upload);
  }
}

TEST(PageImage, TemplatePicturesArePreparedAsTheyAreRead) {
  testing::EnsureGuiApplication();
  const testing::Picture checks = testing::Random(16, 8, 3);
  for (const bool readable : {true, false}) {
    testing::Common picture;
    picture.pictureFlag = 1;
    // The second case starts like a bitmap but breaks off after five bytes, so it cannot be
    // decoded.
    picture.picture = readable ? testing::BmpFile(checks) : std::vector<std::uint8_t>{'B', 'M', 1, 2, 3};
    testing::CptBytes b;
    b.Header().Count(1).NewClass("CDrawImage");
    AppendCommon(b, picture);
    CDrawDoc doc;
    doc.Serialize(b.bytes);
    // Casting to a reference throws if the loader made an object of another class.
    const auto& image = dynamic_cast<const CDrawImage&>(*doc.Objects().at(0));
    ASSERT_EQ(image.Picture().isNull(), !readable);
    if (readable) {
      ASSERT_EQ(image.Picture().size(), QSize(16, 8));
      // The source has only black and white pixels, so preparing it must leave each one as it was.
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
          EXPECT_EQ(image.Picture().pixelColor(x, y) == Qt::black, checks.At(std::uint32_t(x), std::uint32_t(y)));
    }
    // The picture's bytes are written back as they were read, even when they could not be decoded,
    // so loading and saving a template does not lose them.
    EXPECT_EQ(doc.Serialize(), b.bytes) << readable;
  }
}

}  // namespace
}  // namespace leafwright
