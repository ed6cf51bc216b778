// The editor's compiled-in menu template 128 and the reader of its toolbar resources and mapped
// bitmaps.
#include <QColor>
#include <array>
#include <cstring>

#include "leafwright/icon_menu.h"
#include "platform/bitmap_resource.h"
#include "platform/module_resource.h"

namespace leafwright {

namespace {

constexpr WORD kPopup = kMfPopup;
constexpr WORD kEnd = kMfEnd;
constexpr WORD kGrayed = kMfGrayed;
constexpr WORD kToolbarType = 241;  // RT_TOOLBAR
// The resources are the program's own.
constexpr HMODULE kOwnModule[] = {nullptr};

// One item as the resource compiler writes it: flags, the id unless a popup, the text.
struct TemplateItem {
  // Flag values combine as bits: a popup that also closes its level, such as &Help, carries kPopup
  // | kEnd.
  WORD flags;
  WORD id;
  // A separator is the row with flags 0, id 0 and empty text.
  const char16_t* text;
};

// Menu 128 in menu order; kEnd marks the last item of each level.
constexpr TemplateItem kMenu128[] = {
    {kPopup, 0, u"&File"},
    {0, 57600, u"&New\tCtrl+N"},
    {0, 57601, u"&Open...\tCtrl+O"},
    {0, 57603, u"&Save\tCtrl+S"},
    {0, 57604, u"Save &As..."},
    {0, 0, u""},
    {0, 32771, u"&Upload...\tCtrl+U"},
    {0, 32772, u"Up&load Settings..."},
    {0, 0, u""},
    {0, 57607, u"&Print...\tCtrl+P"},
    {0, 32773, u"Print Pre&view..."},
    {0, 57606, u"Page Set&up..."},
    {0, 0, u""},
    {kGrayed, 57616, u"Recent File"},
    {0, 0, u""},
    {kEnd, 57665, u"E&xit"},
    {kPopup, 0, u"&Edit"},
    {0, 57643, u"&Undo\tCtrl+Z"},
    {0, 0, u""},
    {0, 57635, u"Cu&t\tCtrl+X"},
    {0, 57634, u"&Copy\tCtrl+C"},
    {0, 57637, u"&Paste\tCtrl+V"},
    {0, 57632, u"&Delete\tDel"},
    {0, 0, u""},
    {kEnd, 57642, u"Select &All\tCtrl+A"},
    {kPopup, 0, u"&View"},
    {0, 32774, u"&Grid Line\tCtrl+G"},
    {kPopup, 0, u"&Toolbar"},
    {0, 59392, u"&Standard"},
    {0, 32775, u"&Font"},
    {0, 32776, u"&Drawing"},
    {kEnd, 32777, u"&Quick Access"},
    {0, 59393, u"&Status Bar"},
    {0, 0, u""},
    {0, 32778, u"Zoom &In"},
    {kEnd, 32779, u"Zoom &Out"},
    {kPopup, 0, u"&Insert"},
    {kPopup, 0, u"&Recipient"},
    {0, 32780, u"&Name"},
    {0, 32781, u"&Company"},
    {0, 32782, u"&Department"},
    {0, 32783, u"&Telephone"},
    {0, 32784, u"&Fax"},
    {kEnd, 32785, u"E-&Mail"},
    {kPopup, 0, u"&Sender"},
    {0, 32786, u"&Name"},
    {0, 32787, u"&Company"},
    {0, 32788, u"&Department"},
    {0, 32789, u"&Telephone"},
    {0, 32790, u"&Fax"},
    {kEnd, 32791, u"E-&Mail"},
    {kPopup, 0, u"&Comment"},
    {0, 32792, u"&Date"},
    {0, 32793, u"&Message"},
    {0, 32794, u"&Subject"},
    {kEnd, 32795, u"&Pages"},
    {0, 0, u""},
    {0, 32796, u"Pictu&re"},
    {kEnd, 32797, u"&Text Object"},
    {kPopup, 0, u"&Draw Object"},
    {0, 32798, u"&Move"},
    {0, 32799, u"&Freehand"},
    {0, 32800, u"&Line"},
    {0, 32801, u"&Rectangle"},
    {kEnd, 32802, u"&Ellipse"},
    {kPopup, 0, u"F&ormat"},
    {0, 32803, u"&Font..."},
    {kPopup, 0, u"Text &Alignment"},
    {0, 32804, u"&Right Alignment"},
    {0, 32805, u"&Center Alignment"},
    {kEnd, 32806, u"&Left Alignment"},
    {0, 32807, u"&Config Object..."},
    {0, 0, u""},
    {kPopup, 0, u"&Align"},
    {0, 32808, u"Bring &Forward\tCtrl+F"},
    {0, 32809, u"Send &Backward\tCtrl+B"},
    {0, 32810, u"Bring to Fron&t"},
    {kEnd, 32811, u"Send to Bac&k"},
    {kPopup | kEnd, 0, u"&Align Objects"},
    {0, 32812, u"Align &Left"},
    {0, 32813, u"Align &Right"},
    {0, 32814, u"Align &Top"},
    {kEnd, 32815, u"Align &Bottom"},
    {kPopup | kEnd, 0, u"&Help"},
    {0, 57667, u"&Help Topics"},
    {0, 0, u""},
    {kEnd, 57664, u"&About Leafwright..."},
};

// Low byte first, as the resource format stores words: 57600 is 0xE100 and goes out as 00 E1.
void PutWord(std::vector<BYTE>& bytes, WORD value) {
  bytes.push_back(BYTE(value & 0xFF));
  bytes.push_back(BYTE(value >> 8));
}

// Nothing in the bytes states the nesting or the item count. A reader finds the levels from order
// alone: the items after a popup are its children until one carries kEnd. A missing or extra kEnd
// in the table therefore shifts all that follows to another level.
std::vector<BYTE> Serialize(std::span<const TemplateItem> items) {
  std::vector<BYTE> bytes;
  PutWord(bytes, 0);  // MENUHEADER: version 0, no extra header bytes
  PutWord(bytes, 0);
  for (const TemplateItem& item : items) {
    PutWord(bytes, item.flags);
    // A popup has no id word, so "&File" takes one flag word, five characters and a terminator, 14
    // bytes in all. A separator takes three zero words, 6 bytes.
    if ((item.flags & kPopup) == 0) PutWord(bytes, item.id);
    for (const char16_t* c = item.text; *c != 0; ++c) PutWord(bytes, WORD(*c));
    PutWord(bytes, 0);
  }
  return bytes;
}

// The mask drops the alpha byte, so 0xFFC0C0C0 matches the button face colour. Only the four exact
// values are replaced; a near shade such as 0xC0C0C1 keeps its own colour.
QRgb Mapped(QRgb pixel, const QPalette& palette) {
  switch (pixel & 0xFFFFFF) {
    case 0x000000:
      return palette.color(QPalette::ButtonText).rgb();
    case 0x808080:
      return palette.color(QPalette::Dark).rgb();
    case 0xC0C0C0:
      return palette.color(QPalette::Button).rgb();
    case 0xFFFFFF:
      return palette.color(QPalette::Light).rgb();
    default:
      return pixel;
  }
}

}  // namespace

// The bytes are built on the first call and kept in a static, so the returned span stays valid
// after the call. An id other than 128 gives an empty span.
std::span<const BYTE> MenuTemplate(UINT menuId) {
  static const std::vector<BYTE> menu128 = Serialize(kMenu128);
  if (menuId == 128) return menu128;
  return {};
}

// A resource that is too short, has another version or promises more commands than it holds gives
// an empty list, the same result as a toolbar with a count of 0.
std::vector<UINT> ToolbarCommands(UINT toolbarId) {
  const std::span<const BYTE> bytes =
      platform::ResourceBytes(kOwnModule, MAKEINTRESOURCEW(toolbarId), MAKEINTRESOURCEW(kToolbarType));
  // Version 1, button width and height, count, then the commands (0: a separator).
  const auto word = [&bytes](std::size_t index) { return WORD(bytes[2 * index] | (bytes[2 * index + 1] << 8)); };
  // The lambda above does not check its index, so the size test must come before word(0) is read,
  // and the header's 8 bytes must be there before word(3).
  if (bytes.size() < 8 || word(0) != 1) return {};
  const std::size_t count = word(3);
  // Three commands need 8 + 2 * 3 = 14 bytes. Bytes beyond the count are ignored.
  if (bytes.size() < 8 + 2 * count) return {};
  std::vector<UINT> commands;
  // Zeros are kept in the list, so the separators hold their places between the buttons.
  for (std::size_t i = 0; i < count; ++i) commands.push_back(word(4 + i));
  return commands;
}

// A bitmap that cannot be loaded comes back as a null image, which the caller has to test for.
QImage LoadMappedBitmap(UINT bitmapId, const QPalette& palette) {
  QImage image = platform::gui::LoadBitmapResource(kOwnModule, bitmapId);
  if (image.isNull()) return image;
  // The loop below reads each pixel as a 32-bit QRgb. Without this conversion, an image with fewer
  // bits per pixel would be misread and written past the end of its lines.
  image = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = Mapped(line[x], palette);
  }
  return image;
}

}  // namespace leafwright
