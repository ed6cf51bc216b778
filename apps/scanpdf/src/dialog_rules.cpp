/*
 * Holds the decisions behind the dialogs as plain functions of numbers and texts, without touching
 * a window. They cover the page range and file name of a save, the preview's place, the window's
 * size and position, and the checks of a typed address and port. Save types are numbered from 1 in
 * the order SaveTypes lists them, and PreselectedSaveType and SaveFileName both depend on that
 * order.
 */
#include "pagemill/dialog_rules.h"

#include <algorithm>
#include <cstdint>

#include "pagemill/convertor.h"

namespace pagemill {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The value of a text of digits only, none for another text or one above `limit`.
std::optional<long> DigitsValue(std::u16string_view text, long limit) {
  if (text.empty()) return std::nullopt;
  long value = 0;
  for (const char16_t c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - u'0');
    // Checking after each digit keeps the value from overflowing however long the text is.
    if (value > limit) return std::nullopt;
  }
  return value;
}

}  // namespace

// Reads leading digits and stops at the first other character: "12a" gives 12, an empty text 0. It
// also stops once the value exceeds 9999, so "123456" gives 12345 and the result never passes
// 99999.
int DecimalOf(std::u16string_view text) {
  int value = 0;
  for (const char16_t c : text) {
    if (!IsDigit(c) || value > 9999) break;
    value = value * 10 + (c - u'0');
  }
  return value;
}

std::optional<PageRange> SavePageRange(int choice, int currentPage, std::u16string_view firstText,
                                       std::u16string_view lastText, int pageCount) {
  PageRange range;
  if (choice == kRangeAll)
    range = {1, pageCount};
  else if (choice == kRangeCurrentPage)
    range = {currentPage, currentPage};
  else
    range = {DecimalOf(firstText), DecimalOf(lastText)};
  // An empty field reads as 0 and is refused here. A document without pages has no valid range
  // either, since "all" becomes 1 to 0.
  if (range.first <= 0 || range.last < range.first || range.last > pageCount) return std::nullopt;
  return range;
}

std::vector<SaveType> SaveTypes(bool blackAndWhite) {
  std::vector<SaveType> types{{u"PDF Files", {u"*.pdf"}, ".pdf"}};
  if (blackAndWhite)
    types.push_back({u"TIFF Files", {u"*.tif", u"*.tiff"}, ".tif"});
  else
    types.push_back({u"JPEG Files", {u"*.jpg", u"*.jpeg"}, ".jpg"});
  return types;
}

// The stored format counts from 0, the dialog's types from 1.
int PreselectedSaveType(bool blackAndWhite, const SettingInfo& settings) {
  return (blackAndWhite ? settings.monoFormat : settings.colorFormat) + 1;
}

// A name whose extension already suits the colour mode is kept. Otherwise the type's extension is
// appended, not exchanged: "scan.tif" in colour with type 2 becomes "scan.tif.jpg".
std::string SaveFileName(const std::string& chosen, bool blackAndWhite, int typeIndex) {
  const std::vector<SaveType> types = SaveTypes(blackAndWhite);
  if (CanConvert(chosen, blackAndWhite) || typeIndex < 1 || typeIndex > static_cast<int>(types.size())) return chosen;
  return chosen + types[static_cast<std::size_t>(typeIndex - 1)].extension;
}

// Leaves a border of one pixel on each side; upright images fill the height, others the width. An
// image of 1000 by 2000 in a client area of 302 by 402 is drawn 200 by 400 at left 51, top 1. The
// 64-bit products keep large images from overflowing.
DrawRect FitPreview(int imageWidth, int imageHeight, int clientWidth, int clientHeight) {
  const std::int64_t width = clientWidth - 2;
  const std::int64_t height = clientHeight - 2;
  if (imageWidth <= 0 || imageHeight <= 0 || width <= 0 || height <= 0) return {};
  if (imageWidth < imageHeight) {
    const auto drawn = static_cast<int>(height * imageWidth / imageHeight);
    return {static_cast<int>(width / 2) - drawn / 2 + 1, 1, drawn, static_cast<int>(height)};
  }
  const auto drawn = static_cast<int>(width * imageHeight / imageWidth);
  return {1, static_cast<int>(height / 2) - drawn / 2 + 1, static_cast<int>(width), drawn};
}

// The gap left of the controls is repeated at the right and below. With window left 100 and top
// 50, and controls from 110 to 400 ending at 300, the margin is 10 and the size 310 by 260.
WindowSize MeasureModeSize(const Rect& window, const Rect& controls) {
  const int margin = controls.left - window.left;
  return {controls.right - controls.left + 2 * margin, controls.bottom - window.top + margin};
}

WindowSize ModeSize(int mode, const std::optional<WindowSize>& measured) {
  if (measured && measured->width > 0 && measured->height > 0) return *measured;
  return mode == kSimpleMode ? WindowSize{336, 287} : WindowSize{729, 445};
}

Rect PlaceResized(const Rect& window, const WindowSize& size, const Rect& workArea) {
  int left = 0;
  int top = 0;
  // A window with no positive right or bottom edge is centred in the work area; any other keeps
  // its own centre.
  if (window.right <= 0 && window.bottom <= 0) {
    left = workArea.left + (workArea.right - workArea.left - size.width) / 2;
    top = workArea.top + (workArea.bottom - workArea.top - size.height) / 2;
  } else {
    left = (window.left + window.right) / 2 - size.width / 2;
    top = (window.top + window.bottom) / 2 - size.height / 2;
  }
  // Inside the work area, its top left corner first when the window is larger.
  left = std::max(std::min(left, workArea.right - size.width), workArea.left);
  top = std::max(std::min(top, workArea.bottom - size.height), workArea.top);
  return {left, top, left + size.width, top + size.height};
}

// Selects the last entry of a new list; an empty list leaves displayed_ at -1.
void SimpleModeCursor::Listed(int count) {
  displayed_ = count - 1;
  saved_ = 0;
}

BoxErrorMessage BoxErrorOf(int code) {
  if (code >= 333 && code <= 338) return {21004, false};
  if (code == 807) return {807, true};
  return {21001, false};
}

bool IsDottedIPv4(std::u16string_view text) {
  int pieces = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == u'.') {
      ++at;
      continue;
    }
    // The last piece has no dot behind it, so the end of the text closes it.
    const std::size_t end = std::min(text.find(u'.', at), text.size());
    if (++pieces > 4 || !DigitsValue(text.substr(at, end - at), 255)) return false;
    at = end;
  }
  return pieces == 4;
}

// The limit of 65535 is what lets the value fit a WORD without loss; 0 is accepted.
std::optional<WORD> PortOf(std::u16string_view text) {
  const auto value = DigitsValue(text, 65535);
  if (!value) return std::nullopt;
  return static_cast<WORD>(*value);
}

}  // namespace pagemill
