// The view's rules that need no window, against the values the design gives.
#include "leafwright/view_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "leafwright/command_ids.h"

namespace leafwright {
namespace {

// The product type matters as well as the version: servers 6.0 and 6.1 share kind 2, while 5.2 is
// kind 3 as a server and kind 4, like 5.1, as a workstation. Version 10.0 and the platform that is
// not NT both give 0.
TEST(WindowsKind, FollowsVersionAndProduct) {
  struct Case {
    DWORD platform, major, minor;
    BYTE product;
    int kind;
  };
  const Case cases[] = {
      {VER_PLATFORM_WIN32_NT, 6, 1, VER_NT_WORKSTATION, 6},  {VER_PLATFORM_WIN32_NT, 6, 1, VER_NT_SERVER, 2},
      {VER_PLATFORM_WIN32_NT, 6, 0, VER_NT_WORKSTATION, 1},  {VER_PLATFORM_WIN32_NT, 6, 0, VER_NT_SERVER, 2},
      {VER_PLATFORM_WIN32_NT, 5, 2, VER_NT_WORKSTATION, 4},  {VER_PLATFORM_WIN32_NT, 5, 2, VER_NT_SERVER, 3},
      {VER_PLATFORM_WIN32_NT, 5, 1, VER_NT_WORKSTATION, 4},  {VER_PLATFORM_WIN32_NT, 5, 0, VER_NT_WORKSTATION, 5},
      {VER_PLATFORM_WIN32_NT, 10, 0, VER_NT_WORKSTATION, 0}, {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0, 0},
  };
  for (const Case& c : cases) {
    platform::VersionInfo info;
    info.platformId = c.platform;
    info.major = c.major;
    info.minor = c.minor;
    info.productType = c.product;
    EXPECT_EQ(GetWindowsKind(info), c.kind) << c.major << "." << c.minor << " product " << int(c.product);
  }
  // Without an argument the result is the one a 6.1 workstation has in the table.
  EXPECT_EQ(GetWindowsKind(), 6) << "the platform's default system";
}

// The squares of the two parts add up to 200, so before truncation the margin is 14.14 long at
// every slope. A vertical line has no finite slope and gets the fixed margin (5, 5), which the
// formula would not give.
TEST(LinePickMargin, BandFromTheSlope) {
  // f = sqrt(200 / (s^2 + 1)), margin (|s f|, |f|) truncated.
  EXPECT_EQ(LinePickMargin({10, 0}, {10, 50}), QPoint(5, 5)) << "vertical";
  EXPECT_EQ(LinePickMargin({0, 0}, {50, 0}), QPoint(0, 14)) << "horizontal: f = 14.14";
  EXPECT_EQ(LinePickMargin({0, 0}, {50, 50}), QPoint(10, 10)) << "diagonal: s = -1, f = 10";
  // f = sqrt(200 / 5) = 6.32 and |s f| = 12.65, both cut down rather than rounded.
  EXPECT_EQ(LinePickMargin({0, 0}, {10, 20}), QPoint(12, 6)) << "s = -2, f = 6.32";
}

// Document coordinates have their origin at the page's centre with y upwards, while the panes
// count from the top-left corner downwards. On a 1728 x 2332 page that means x + 864 and 1166 - y.
TEST(StatusPanes, OnlyOneSelectedObjectScaledToTheFaxPage) {
  CDrawRect a({-900, 1000, -800, 900});  // partly left of a portrait page
  CDrawRect b({0, 0, 100, -50});
  CDrawRect edge({1166, 864, 1200, 800});  // at the right edge of a landscape page
  std::vector<CDrawObj*> none, two{&a, &b}, left{&a}, middle{&b}, landscape{&edge};
  EXPECT_EQ(PositionPaneText(none, 1728, 2332), "");
  EXPECT_EQ(SizePaneText(none, 1728, 2332), "");
  EXPECT_EQ(PositionPaneText(two, 1728, 2332), "");
  EXPECT_EQ(SizePaneText(two, 1728, 2332), "");
  // x is -900 + 864 = -36, held at 0; y is 1166 - 1000 = 166.
  EXPECT_EQ(PositionPaneText(left, 1728, 2332), "[ 0, 166 ]");
  EXPECT_EQ(PositionPaneText(middle, 1728, 2332), "[ 864, 1166 ]");
  EXPECT_EQ(SizePaneText(middle, 1728, 2332), "[ 100 x 50 ]");
  // Half the landscape page is 1166 x 864, so x is 1166 + 1166 = 2332, scaled by 1728 / 2332 to
  // 1728, and y is 864 - 864 = 0.
  EXPECT_EQ(PositionPaneText(landscape, 2332, 1728), "[ 1728, 0 ]");
  EXPECT_EQ(SizePaneText(landscape, 2332, 1728), "[ 25 x 86 ]") << "34 x 1728 / 2332, 64 x 2332 / 1728";
}

// Directions 1 to 4 are left, top, right and bottom; 5 to 8 are top-left, bottom-left, top-right
// and bottom-right. A gap of 5 pixels still counts and 6 does not: a selection from x 345, 50
// wide, ends 5 short of 400. Corners win over single edges, and a selection that overhangs every
// side gives 5.
TEST(EdgeZone, FirstMatchingDirection) {
  const QRect client(0, 0, 400, 300);
  struct Case {
    QRect selection;
    int direction;
  };
  const Case cases[] = {
      {{100, 100, 50, 50}, 0}, {{5, 100, 50, 50}, 1}, {{100, 5, 50, 50}, 2},     {{345, 100, 50, 50}, 3},
      {{100, 245, 50, 50}, 4}, {{0, 0, 50, 50}, 5},   {{0, 250, 50, 50}, 6},     {{350, 0, 50, 50}, 7},
      {{350, 250, 50, 50}, 8}, {{6, 100, 50, 50}, 0}, {{-20, -20, 500, 400}, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EdgeZone(c.selection, client), c.direction)
        << c.selection.x() << "," << c.selection.y() << " " << c.selection.width() << "x" << c.selection.height();
}

// The picture is placed at the page's top-left corner, (-864, 1166), and shrunk in proportion when
// it is too large. 3000 x 1000 becomes 1728 wide and 1000 x 1728 / 3000 = 576 high; 1000 x 4000
// becomes 2332 high and 583 wide. The expected rectangles give the lower y second and the upper y
// fourth. An empty picture gives an empty rectangle at the corner.
TEST(FitPictureRect, OwnSizeUnlessLargerThanThePage) {
  struct Case {
    int width, height;
    DocRect rect;
  };
  const Case cases[] = {
      {3000, 1000, {-864, 1166 - 576, -864 + 1728, 1166}},
      {1000, 4000, {-864, -1166, -864 + 583, 1166}},
      {200, 100, {-864, 1066, -664, 1166}},
      {0, 0, {-864, 1166, -864, 1166}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitPictureRect(c.width, c.height, 1728, 2332), c.rect) << c.width << "x" << c.height;
}

TEST(EditCommandState, EnabledAndCheckedRules) {
  using namespace commands;
  CDrawRect shape({0, 10, 10, 0}), field({0, 10, 10, 0}), text({0, 10, 10, 0});
  field.fieldKind = 14;
  text.textBoxFlag = 1;
  text.alignment = 2;
  text.font.weight = 700;
  std::vector<CDrawObj*> none, one{&shape}, onlyField{&field}, onlyText{&text}, two{&shape, &text};
  // The context holds a span, not a copy, so the vectors above must outlive each context built
  // from them.
  auto with = [](std::span<CDrawObj* const> selection) {
    EditContext c;
    c.selection = selection;
    c.documentHasObjects = true;
    return c;
  };
  struct Case {
    const char* what;
    int id;
    EditContext context;
    CommandState state;
  };
  // Text beside a bitmap is expressed by leaving clipboardHasBitmapOnly unset, which is why paste
  // is disabled here.
  EditContext textAndBitmap = with(none);
  EditContext bitmapOnly = with(none);
  bitmapOnly.clipboardHasBitmapOnly = true;
  EditContext native = with(none);
  native.clipboardHasObjects = true;
  EditContext editing = with(onlyText);
  editing.singleEditing = true;
  EditContext editingSelection = editing;
  editingSelection.editorHasSelection = true;
  EditContext undo = with(none);
  undo.undoAvailable = true;
  EditContext empty;
  // A state written with one value expects the command to be unchecked. Ordering needs exactly one
  // object that is not a field, aligning takes two, and alignment 2 is the centred one.
  const Case cases[] = {
      {"paste: text and bitmap", kPaste, textAndBitmap, {false}},
      {"paste: bitmap alone", kPaste, bitmapOnly, {true}},
      {"paste: the editor's objects", kPaste, native, {true}},
      {"delete: nothing selected", kDelete, with(none), {false}},
      {"delete: selected", kDelete, with(one), {true}},
      {"delete: editing without a selection", kDelete, editing, {false}},
      {"copy: editing with a selection", kCopy, editingSelection, {true}},
      {"undo: snapshot", kUndo, undo, {true}},
      {"undo: editing without editor undo",
       kUndo,
       [&] {
         // A document snapshot exists, yet undo stays disabled: during text editing the editor's
         // own undo decides.
         EditContext c = editing;
         c.undoAvailable = true;
         return c;
       }(),
       {false}},
      {"select all: empty document", kSelectAll, empty, {false}},
      {"front: one shape", kBringToFront, with(one), {true}},
      {"front: a field", kBringForward, with(onlyField), {false}},
      {"front: two", kSendToBack, with(two), {false}},
      {"align: one", kAlignLeft, with(one), {false}},
      {"align: two", kAlignBottom, with(two), {true}},
      {"centre: text centred", kTextCentre, with(onlyText), {true, true}},
      {"left: text centred", kTextLeft, with(onlyText), {true, false}},
      {"left: a shape", kTextLeft, with(one), {false}},
      {"bold: weight 700", kBold, with(onlyText), {true, true}},
      {"italic: upright", kItalic, with(onlyField), {true, false}},
      {"config: one", kConfigObject, with(one), {true}},
      {"config: two", kConfigObject, with(two), {false}},
  };
  for (const Case& c : cases) EXPECT_EQ(EditCommandState(c.id, c.context), c.state) << c.what;
}

}  // namespace
}  // namespace leafwright
