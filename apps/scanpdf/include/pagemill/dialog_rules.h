#pragma once

// The decisions of Pagemill's dialogs that need no window: the page range of a Save, the file
// name and type Save As settles on, the preview's drawing rectangle, the window size of each mode,
// simple mode's walk through the sorted documents, the message of a box error, and the typed
// device address and port checks. The dialogs call these; the tests call them directly.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pagemill/settings.h"
#include "platform/types.h"

namespace pagemill {

// The page range radios of the main dialog.
inline constexpr int kRangeAll = 0;
inline constexpr int kRangeCurrentPage = 1;
inline constexpr int kRangePages = 2;
// What the page fields hold (four digits).
inline constexpr int kMaxPageNumber = 9999;

struct PageRange {
  int first = 0;
  int last = 0;
  bool operator==(const PageRange&) const = default;
};

// The leading decimal digits of `text` as a number, 0 without any; stops before it would pass
// 99999.
int DecimalOf(std::u16string_view text);

// The pages a Save takes: all of the document, the current page, or the two fields; none unless
// first > 0, last >= first and last <= the page count.
std::optional<PageRange> SavePageRange(int choice, int currentPage, std::u16string_view firstText,
                                       std::u16string_view lastText, int pageCount);

// One file type of Save As.
struct SaveType {
  std::u16string name;                // "PDF Files"
  std::vector<std::u16string> globs;  // "*.pdf"
  std::string extension;              // ".pdf", appended when the chosen name has none of ours
};
// The types offered for a black-and-white document (PDF, TIFF) or a colour one (PDF, JPEG).
std::vector<SaveType> SaveTypes(bool blackAndWhite);
// The type Save As preselects, from 1: the setting's format of the document's colour + 1.
int PreselectedSaveType(bool blackAndWhite, const SettingInfo& settings);
// The chosen name with the chosen type's extension appended unless it already ends with an
// extension a converter of the document's colour takes ("scan.jpg" as TIFF gives
// "scan.jpg.tif"). `typeIndex` counts from 1; another index leaves the name.
std::string SaveFileName(const std::string& chosen, bool blackAndWhite, int typeIndex);

// Where the preview draws a page of `imageWidth` x `imageHeight` in a picture of `clientWidth` x
// `clientHeight`: inside a frame of one pixel, aspect kept, centred across the free direction.
struct DrawRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const DrawRect&) const = default;
};
// Nothing to draw (all zero) for an empty image or a picture without room.
DrawRect FitPreview(int imageWidth, int imageHeight, int clientWidth, int clientHeight);

// The main dialog's modes.
inline constexpr int kSimpleMode = 0;
inline constexpr int kAdvancedMode = 1;

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
// A mode's size measured from the bounding rectangle of its controls within the window: their
// width plus the left margin on each side; the height down to their bottom plus that margin.
WindowSize MeasureModeSize(const Rect& window, const Rect& controls);
// The measured size when both values are known, else 336 x 287 (simple) or 729 x 445 (advanced).
WindowSize ModeSize(int mode, const std::optional<WindowSize>& measured);
// The window's new place for `size`: its centre kept, then moved inside `workArea`; a window lying
// wholly at negative coordinates (minimised) is centred in the work area.
Rect PlaceResized(const Rect& window, const WindowSize& size, const Rect& workArea);

// Simple mode's walk: the documents are sorted oldest first; the newest is shown, each Save steps
// to the next older one.
class SimpleModeCursor {
 public:
  // After a listing of `count` documents: the newest, or none.
  void Listed(int count);
  void Saved() { ++saved_; }
  // The index of the shown document in the sorted lists, -1 for none.
  int Current() const { return displayed_ < 0 || displayed_ - saved_ < 0 ? -1 : displayed_ - saved_; }

 private:
  int displayed_ = -1;
  int saved_ = 0;
};

// The message of a box error code: 333 to 338 "Unable to download the file." (21004), 807 its
// own text (the saved password is then no longer offered), any other 21001.
struct BoxErrorMessage {
  UINT text = 0;
  bool forgetsPassword = false;
};
BoxErrorMessage BoxErrorOf(int code);

// Whether a typed device address is an IPv4 address: pieces between dots (runs of dots count as
// one, leading and trailing dots are skipped), exactly four, each only digits with a value up to
// 255. Anything else is a host name.
bool IsDottedIPv4(std::u16string_view text);
// A port field's value: none when empty, not all digits, or above 65535.
std::optional<WORD> PortOf(std::u16string_view text);

}  // namespace pagemill
