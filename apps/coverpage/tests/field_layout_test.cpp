/*
 * Checks how a document's field objects become the layout entries used for a device page of 1728
 * by 2332. AddField puts a rectangle of a given field kind into a document, and BuildFieldLayout
 * then sorts the fields into sender, recipient and message lists with position, size, alignment
 * word and keyword. Document positions are measured from the page's centre with y upward, whereas
 * layout positions start at the top left with y downward.
 */
#include <gtest/gtest.h>

#include "leafwright/draw_doc.h"

namespace leafwright {
namespace {

// The document owns the object after the move; the returned reference lets a test set further
// members before the layout is built.
CDrawObj& AddField(CDrawDoc& doc, std::int32_t kind, DocRect position, std::int32_t alignment = 1) {
  auto object = std::make_unique<CDrawRect>(position);
  object->fieldKind = kind;
  object->alignment = alignment;
  return doc.AddObject(std::move(object));
}

// x is -864 + 864 = 0 and y is 1166 - 1166 = 0. The magnifications 2 and 3 are passed along and do
// not multiply the 200 by 50 size.
TEST(FieldLayout, TopLeftFieldOfAPortraitPageIsAtTheOrigin) {
  CDrawDoc doc;
  CDrawObj& field = AddField(doc, 14, {-864, 1166, -664, 1116}, 2);
  field.horizontalMagnification = 2;
  field.verticalMagnification = 3;
  const FieldLayout layout = doc.BuildFieldLayout();
  EXPECT_EQ(layout.coverPageId, 0);
  EXPECT_EQ(layout.templateName, u"Untitled");
  ASSERT_EQ(layout.recipient.size(), 1u);
  EXPECT_EQ(layout.recipient[0], (FieldLayoutEntry{0, 0, 200, 50, 2, 3, u"CENTER", u"NAME"}));
}

// A landscape page is 2332 wide and 1728 high, so x shrinks by 1728 / 2332 and y grows by 2332 /
// 1728. The full-page field therefore fills the device page exactly. The 100 by 100 field at the
// centre starts at 864, 1166 and becomes 74 by 134, as the divisions drop the fraction.
TEST(FieldLayout, LandscapeScalesToTheDevicePage) {
  CDrawDoc doc;
  struct : PrinterDefaults {
    void Set(std::int16_t, std::int16_t) override {}
  } printer;
  doc.SetPrinterDefaults(&printer);
  doc.Page().orientation = 1;
  doc.ApplyPageSetup();
  // Dragged from bottom-right to top-left: the box is normalised.
  AddField(doc, 26, {-1166 + 2332, 864 - 1728, -1166, 864}, 3);
  AddField(doc, 2, {0, 0, 100, -100});
  const FieldLayout layout = doc.BuildFieldLayout();
  ASSERT_EQ(layout.message.size(), 1u);
  EXPECT_EQ(layout.message[0], (FieldLayoutEntry{0, 0, 1728, 2332, 1, 1, u"RIGHT", u"COMMENT"}));
  ASSERT_EQ(layout.sender.size(), 1u);
  EXPECT_EQ(layout.sender[0], (FieldLayoutEntry{1166 * 1728 / 2332, 864 * 2332 / 1728, 100 * 1728 / 2332,
                                                100 * 2332 / 1728, 1, 1, u"LEFT", u"NAME"}));
}

// Entries keep the order in which the fields were added, so sender index 5 is kind 7 and recipient
// index 5 is kind 19. A kind without a keyword still gets its entry, with empty text. The lists
// hold 28 entries for 32 kinds; the remaining four are left out.
TEST(FieldLayout, GroupsKeywordsAndKindsWithoutKeyword) {
  CDrawDoc doc;
  for (std::int32_t kind = 0; kind <= 31; ++kind) AddField(doc, kind, {0, 0, 10, -10});
  const FieldLayout layout = doc.BuildFieldLayout();
  EXPECT_EQ(layout.sender.size(), 12u);
  EXPECT_EQ(layout.recipient.size(), 12u);
  EXPECT_EQ(layout.message.size(), 4u);
  EXPECT_EQ(layout.sender[5].keyword, u"") << "kind 7";
  EXPECT_EQ(layout.sender[11].keyword, u"") << "kind 13";
  EXPECT_EQ(layout.recipient[5].keyword, u"") << "kind 19";
  EXPECT_EQ(layout.recipient[11].keyword, u"") << "kind 25";
  EXPECT_EQ(layout.sender[6].keyword, u"TELEPHONENUMBER");
  EXPECT_EQ(layout.recipient[10].keyword, u"MAILADDRESS");
  EXPECT_EQ(layout.message[3].keyword, u"TIMESTAMP");
}

// The true width is 4294967295, which does not fit 32 bits and is held at INT32_MAX instead of
// wrapping to a negative number.
TEST(FieldLayout, HugeCoordinatesDoNotOverflow) {
  CDrawDoc doc;
  AddField(doc, 27, {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN});
  const FieldLayout layout = doc.BuildFieldLayout();
  ASSERT_EQ(layout.message.size(), 1u);
  EXPECT_EQ(layout.message[0].width, INT32_MAX);
  EXPECT_EQ(layout.message[0].height, INT32_MAX);
  EXPECT_LT(layout.message[0].x, 0);
  EXPECT_LT(layout.message[0].y, 0);
}

// Both slash styles end the folder part, and the name stops at its first dot, so
// "Office.cover.cpt" gives "Office" and not "Office.cover".
TEST(FieldLayout, TemplateNameComesFromThePath) {
  CDrawDoc doc;
  for (const auto& [path, name] : std::initializer_list<std::pair<const char*, std::u16string>>{
           {"/home/user/Samples/Office.cover.cpt", u"Office"},
           {"C:\\Samples\\Plain.cpt", u"Plain"},
           {"Memo.cpt", u"Memo"},
       }) {
    doc.SetPathName(path);
    EXPECT_EQ(doc.BuildFieldLayout().templateName, name) << path;
  }
}

}  // namespace
}  // namespace leafwright
