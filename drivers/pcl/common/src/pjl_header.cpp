/*
 * Turns the settings of a PclDevmode into PJL text. Some functions return a string or a name for
 * the caller to place, while the Write functions send their lines through a PjlSink, which
 * ChannelSink can tie to a channel, and hand a failed write back as FALSE. A setting that calls
 * for no line counts as success. Stapling and punching count only when both requested and
 * available, and the binding, finishing, punch and staple lines share that test.
 */
#include "pclcommon/pjl_header.h"

#include <cmath>
#include <limits>

#include "linetext/line_safe_utf8.h"
#include "pclcommon/layout_spool.h"

namespace pcl {

namespace {

constexpr const char* kCrLf = "\r\n";

bool Staples(const PclDevmode& d) { return d.staple == 1 && d.stapleAvailable == 1; }
bool Punches(const PclDevmode& d) { return d.punch == 1 && d.punchAvailable == 1; }

// A gutter in the printer's units: 600ths of an inch, or millimetres times 23. Values a float
// holds beyond what the line can carry are clamped.
long Gutter(float value, int32_t unit) {
  // 10 mm gives 230 and half an inch (unit 1) gives 300. The final conversion cuts off the
  // fraction instead of rounding.
  const float scaled = value * (unit == 1 ? 600.0f : 23.0f);
  // NaN compares false with both bounds below and would otherwise reach the integer conversion,
  // which is undefined for it.
  if (std::isnan(scaled)) return 0;
  // As a float the largest int32 rounds up to 2^31, so equality must be clamped too.
  if (scaled >= float(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (scaled <= float(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return long(scaled);
}

}  // namespace

BOOL PjlSink::Write(std::string_view text) const {
  return write != nullptr && write(target, text.data(), DWORD(text.size()));
}

// The sink holds a bare pointer to the channel, so the channel must outlive it.
PjlSink ChannelSink(PclChannel& channel) {
  return PjlSink{[](void* target, const void* bytes, DWORD length) {
                   return WriteDeviceBytes(static_cast<PclChannel*>(target), bytes, length);
                 },
                 &channel};
}

// Text ends at the first NUL. It is cut to the limit in UTF-16 units first and again in bytes
// after conversion, because one unit can become three bytes of UTF-8.
std::optional<std::string> ToPjlText(std::u16string_view text) {
  text = text.substr(0, text.find(u'\0'));
  if (text.size() > kPjlTextLimit) {
    std::size_t cut = kPjlTextLimit;
    if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;  // keep a surrogate pair whole
    text = text.substr(0, cut);
  }
  std::string utf8 = linetext::LineSafeUtf8(text);
  if (utf8.size() > kPjlTextLimit) {
    // The cut steps back over continuation bytes to a lead byte, so a three-byte character that
    // straddles the limit is dropped whole.
    std::size_t cut = kPjlTextLimit;
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
    utf8.resize(cut);
  }
  return utf8;
}

std::optional<std::string> ToPjlText(const WCHAR* text) {
  if (text == nullptr) return std::nullopt;
  return ToPjlText(std::u16string_view(text));
}

// One or four pages to a sheet keep the page's orientation, other counts turn it: a portrait page
// at two per sheet gives a landscape sheet.
bool SheetIsLandscape(const PclDevmode& d) {
  const bool oneOrFour = d.pagesPerSheet == 1 || d.pagesPerSheet == 4;
  return d.pub.dmOrientation == 2 ? oneOrFour : !oneOrFour;
}

// Edges 0 and 3 are the long ones just when the sheet is landscape. Edge 0 on a portrait sheet
// with one page therefore binds on the short edge, and a booklet that counts does so whatever the
// edge.
bool BindsOnLongEdge(const PclDevmode& d, bool bookletCounts) {
  if (bookletCounts && d.bookletPrint != 0) return false;
  const bool topOrBottom = d.bindingEdge == 0 || d.bindingEdge == 3;
  return topOrBottom == SheetIsLandscape(d);
}

std::string PjlJobOpening(const PclDevmode& d, const WCHAR* documentName) {
  std::string opening = std::string("@PJL COMMENT") + kCrLf;
  if (const std::optional<std::string> name = ToPjlText(documentName))
    opening += "@PJL JOB NAME = \"" + *name + "\"" + kCrLf;
  // A duplex mode outside 1 to 3 adds no duplex line at all.
  if (d.duplexMode == 1) opening += std::string("@PJL SET DUPLEX = OFF") + kCrLf;
  if (d.duplexMode == 2 || d.duplexMode == 3) opening += std::string("@PJL SET DUPLEX = ON") + kCrLf;
  return opening;
}

std::string PjlEconomodeAndOutbin(const PclDevmode& d) {
  return std::string("@PJL SET ECONOMODE = ") + (d.economode == 1 ? "ON" : "OFF") + kCrLf +
         "@PJL SET OUTBIN = " + (d.outputBin == 1315 || d.outputBin == 1317 ? "OPTIONALOUTBIN1" : "UPPER") + kCrLf;
}

BOOL WriteBindingAndGutters(const PjlSink& sink, const PclDevmode& d) {
  // Without a known duplex mode, stapling or punching there is nothing to bind, so no line goes
  // out.
  if (!(d.duplexMode >= 1 && d.duplexMode <= 3) && !Staples(d) && !Punches(d)) return TRUE;
  if (!sink.Write(BindsOnLongEdge(d) ? "@PJL SET BINDING = LONGEDGE\r\n" : "@PJL SET BINDING = SHORTEDGE\r\n"))
    return FALSE;
  const bool booklet = d.bookletPrint != 0;
  std::string lines = "@PJL SET FRONTGUTTER = ";
  // The minus sign goes in as text ahead of the number: half an inch on edge 2 reads -300. The
  // back gutter gets no such sign.
  if (d.bindingEdge == 2 || d.bindingEdge == 3) lines += '-';
  lines += std::to_string(booklet ? 0 : Gutter(d.frontGutter, d.gutterUnit)) + kCrLf;
  if (d.duplexMode != 1)
    lines += "@PJL SET BACKGUTTER = " + std::to_string(booklet ? 0 : Gutter(d.backGutter, d.gutterUnit)) + kCrLf;
  return sink.Write(lines);
}

BOOL WriteFinishing(const PjlSink& sink, const PclDevmode& d) {
  const char* finish = Staples(d) && Punches(d) ? "BOTH" : Staples(d) ? "STAPLE" : Punches(d) ? "PUNCH" : "NONE";
  return sink.Write(std::string("@PJL SET FINISH = ") + finish + kCrLf);
}

BOOL WritePunchHoles(const PjlSink& sink, const PclDevmode& d) {
  if (!Punches(d)) return TRUE;
  switch (d.punchPosition) {
    case 1:
    case 4:
    case 16:
      return sink.Write("@PJL SET PUNCH = 2\r\n");
    case 2:
    case 8:
    case 32:
      return sink.Write("@PJL SET PUNCH = 3\r\n");
    default:
      return TRUE;
  }
}

BOOL WriteStaplePosition(const PjlSink& sink, const PclDevmode& d) {
  // This test also keeps the edge a valid index into byEdge, which has three columns; edge 3 has
  // no staple line.
  if (!Staples(d) || d.bindingEdge < 0 || d.bindingEdge > 2) return TRUE;
  // By staple position (rows) and binding edge 0 to 2; null: no staple line.
  static constexpr struct {
    int32_t position;
    const char* byEdge[3];
  } kStaples[] = {
      {1, {"+1", "-1", nullptr}},   {2, {"-1", nullptr, "+1"}},    {4, {"2", nullptr, nullptr}},
      {8, {nullptr, "2", nullptr}}, {16, {nullptr, nullptr, "2"}},
  };
  for (const auto& row : kStaples) {
    if (row.position != d.staplePosition) continue;
    // Position 2 gives -1 on edge 0, no line on edge 1 and +1 on edge 2.
    const char* value = row.byEdge[d.bindingEdge];
    return value == nullptr ? TRUE : sink.Write(std::string("@PJL SET STAPLE = ") + value + kCrLf);
  }
  return TRUE;
}

BOOL WriteSecurityAndUser(const PjlSink& sink, const PclDevmode& d) {
  if (d.sendUserName != 1) return TRUE;
  if (!sink.Write(d.securityPrint == 1 ? "@PJL SET SECURITY = ON\r\n" : "@PJL SET SECURITY = OFF\r\n")) return FALSE;
  // The view spans the whole array, so a name that fills it without a terminator is read no
  // further than its end.
  const std::optional<std::string> user =
      ToPjlText(std::u16string_view(d.userName, sizeof d.userName / sizeof d.userName[0]));
  return sink.Write("@PJL SET USERNAME = \"" + user.value_or(std::string()) + "\"\r\n");
}

// A linear search by paper code; a code without an entry falls back to LETTER.
const char* PjlPaperName(int code) {
  static constexpr struct {
    int code;
    const char* name;
  } kNames[] = {{1, "LETTER"}, {4, "LEDGER"},   {5, "LEGAL"},   {6, "HALFLETTER"}, {7, "EXECUTIVE"}, {8, "A3"},
                {9, "A4"},     {11, "A5"},      {12, "JISB4"},  {13, "JISB5"},     {14, "LEGAL13"},  {20, "COM10"},
                {27, "DL"},    {37, "MONARCH"}, {43, "JPOST"},  {60, "F4"},        {69, "JPOSTD"},   {70, "A6"},
                {71, "KAKU2"}, {74, "CHOU4"},   {259, "JIS8K"}, {260, "JIS16K"}};
  for (const auto& entry : kNames)
    if (entry.code == code) return entry.name;
  return "LETTER";
}

const char* PjlTrayName(int32_t sourceIndex) {
  static constexpr const char* kTrays[] = {"AUTO", "MANUALTRAY", "TRAY1", "TRAY2", "TRAY3", "TRAY4", "LARGETRAY"};
  return sourceIndex >= 0 && sourceIndex < 7 ? kTrays[sourceIndex] : "AUTO";
}

}  // namespace pcl
