/*
 * Turns plain values into small decisions for the cover page view: a number for the running
 * Windows release, a line's pick margin, the position and size texts, a rectangle's edge zone, a
 * picture's first place and the state of the edit commands. The functions keep no state of their
 * own; apart from the platform version, what they work on is passed in. Page coordinates start at
 * the page's centre with y growing upward, and the two pane texts rescale them to a grid of 1728
 * by 2332.
 */
#include "leafwright/view_rules.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "leafwright/command_ids.h"
#include "platform/format.h"

namespace leafwright {

namespace {

constexpr std::int64_t kFaxWidth = 1728;
constexpr std::int64_t kFaxHeight = 2332;

bool IsTextOrField(const CDrawObj& object) { return object.textBoxFlag != 0 || object.fieldKind != 0; }

}  // namespace

// Versions 5.2, 6.0 and 6.1 each cover a workstation and a server release, so there the product
// type decides. A version not listed, such as 6.2 or 10.0, gives 0, as does a platform other than
// NT.
int GetWindowsKind(const platform::VersionInfo& info) {
  if (info.platformId != VER_PLATFORM_WIN32_NT) return 0;
  const bool workstation = info.productType == VER_NT_WORKSTATION;
  if (info.major == 5 && info.minor == 0) return 5;
  if (info.major == 5 && info.minor == 1) return 4;
  if (info.major == 5 && info.minor == 2) return workstation ? 4 : 3;
  if (info.major == 6 && info.minor == 0) return workstation ? 1 : 2;
  if (info.major == 6 && info.minor == 1) return workstation ? 6 : 2;
  return 0;
}

int GetWindowsKind() { return GetWindowsKind(platform::CurrentVersionInfo()); }

// The margin is a vector of length sqrt(200) at right angles to the line, cut to whole numbers: a
// level line gives {0, 14}, a 45 degree line {10, 10}. Equal x values would divide by zero, so
// they get {5, 5}.
QPoint LinePickMargin(QPoint a, QPoint b) {
  if (a.x() == b.x()) return {5, 5};
  const double slope = double(b.y() - a.y()) / double(a.x() - b.x());
  const double f = std::sqrt(200.0 / (slope * slope + 1));
  return {static_cast<int>(std::fabs(slope * f)), static_cast<int>(std::fabs(f))};
}

std::string PositionPaneText(std::span<CDrawObj* const> selection, int pageWidth, int pageHeight) {
  if (selection.size() != 1 || pageWidth <= 0 || pageHeight <= 0) return {};
  const DocRect r = Normalized(selection.front()->position);
  // Half the page moves the origin to the left edge: left -250 on a page 1000 wide gives 250 *
  // 1728 / 1000 = 432. Likewise y is counted down from the top edge, and positions beyond either
  // edge show as 0.
  const std::int64_t x = (std::int64_t{r.left} + pageWidth / 2) * kFaxWidth / pageWidth;
  const std::int64_t y = (std::int64_t{pageHeight - pageHeight / 2} - r.bottom) * kFaxHeight / pageHeight;
  return platform::Format("[ %lld, %lld ]", static_cast<long long>(std::max<std::int64_t>(x, 0)),
                          static_cast<long long>(std::max<std::int64_t>(y, 0)));
}

std::string SizePaneText(std::span<CDrawObj* const> selection, int pageWidth, int pageHeight) {
  if (selection.size() != 1 || pageWidth <= 0 || pageHeight <= 0) return {};
  const DocRect& r = selection.front()->position;
  const std::int64_t w = std::llabs(std::int64_t{r.right} - r.left) * kFaxWidth / pageWidth;
  const std::int64_t h = std::llabs(std::int64_t{r.top} - r.bottom) * kFaxHeight / pageHeight;
  return platform::Format("[ %lld x %lld ]", static_cast<long long>(w), static_cast<long long>(h));
}

int EdgeZone(const QRect& u, const QRect& client) {
  // Edges as the window rectangle gives them: right and bottom lie one past the last pixel.
  const bool left = u.left() <= client.left() + 5;
  const bool top = u.top() <= client.top() + 5;
  const bool right = u.x() + u.width() >= client.x() + client.width() - 5;
  const bool bottom = u.y() + u.height() >= client.y() + client.height() - 5;
  // Corners come first because a corner also meets the tests of its two sides. A rectangle
  // reaching both the left and right edges counts as left.
  if (left && top) return 5;
  if (left && bottom) return 6;
  if (right && top) return 7;
  if (right && bottom) return 8;
  if (left) return 1;
  if (top) return 2;
  if (right) return 3;
  if (bottom) return 4;
  return 0;
}

DocRect FitPictureRect(int pictureWidth, int pictureHeight, int pageWidth, int pageHeight) {
  std::int64_t width = pictureWidth, height = pictureHeight;
  if (pageWidth < width && pictureWidth > 0) {
    height = std::int64_t{pageWidth} * pictureHeight / pictureWidth;
    width = pageWidth;
  }
  // This tests the height left by the first step but scales from the picture's own size: 2000 x
  // 3000 on a page of 1000 x 1200 becomes 1000 x 1500, then 800 x 1200. Smaller pictures are not
  // enlarged.
  if (pageHeight < height && pictureHeight > 0) {
    height = pageHeight;
    width = std::int64_t{pageHeight} * pictureWidth / pictureHeight;
  }
  const std::int64_t left = -(pageWidth / 2), top = pageHeight / 2;
  return Normalized({Clamp32(left), Clamp32(top - height), Clamp32(left + width), Clamp32(top)});
}

CommandState EditCommandState(int id, const EditContext& c) {
  using namespace commands;
  const std::size_t count = c.selection.size();
  const CDrawObj* only = count == 1 ? c.selection.front() : nullptr;
  // While text is edited in place, a selected object is not enough: the editor must have a
  // selection too.
  const bool editable = count != 0 && (!c.singleEditing || c.editorHasSelection);
  const bool textOnly = only && IsTextOrField(*only);
  switch (id) {
    case kUndo:
      return {c.singleEditing ? c.editorCanUndo : c.undoAvailable};
    case kDelete:
    case kCut:
    case kCopy:
      return {editable};
    case kPaste:
      return {c.singleEditing ? c.editorCanPaste : (c.clipboardHasObjects || c.clipboardHasBitmapOnly)};
    case kSelectAll:
      return {c.documentHasObjects};
    case kBringToFront:
    case kSendToBack:
    case kBringForward:
    case kSendBackward:
      return {only != nullptr && !IsFieldKind(only->fieldKind)};
    case kAlignLeft:
    case kAlignRight:
    case kAlignTop:
    case kAlignBottom:
      return {count >= 2};
    case kTextLeft:
      return {textOnly, textOnly && only->alignment == 1};
    case kTextCentre:
      return {textOnly, textOnly && only->alignment == 2};
    case kTextRight:
      return {textOnly, textOnly && only->alignment == 3};
    case kBold:
      return {textOnly, textOnly && only->font.weight >= 700};
    case kItalic:
      return {textOnly, textOnly && only->font.italic != 0};
    case kUnderline:
      return {textOnly, textOnly && only->font.underline != 0};
    case kConfigObject:
    case kFont:
      return {only != nullptr};
    default:
      return {};
  }
}

}  // namespace leafwright
