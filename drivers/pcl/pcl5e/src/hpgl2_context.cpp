/*
 * Turns mode switches, page scaling, borders and rectangle fills into PCL and HP-GL/2 text on the
 * channel, stopping at the first write that fails. The remembered commands mirror the printer's
 * state, so the writers that take them depend on that record matching what was really sent. The
 * page set-up fixes the HP-GL/2 units that the border's coordinates rely on, so it has to come
 * first. The border works from a snapshot of the record and puts those settings back from it.
 */
#include "kodo5e/hpgl2_context.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "pclcommon/format.h"
#include "pclcommon/layout_spool.h"

namespace kodo5e {

namespace {

BOOL WriteText(pcl::PclChannel& channel, const char* text) { return pcl::WriteDeviceString(&channel, text); }

// A template that formats to nothing, or does not format, counts as a failure and sends no bytes.
BOOL WriteCommand(pcl::PclChannel& channel, const char* tmpl, std::initializer_list<pcl::PclValue> values) {
  char command[96];
  const int length = pcl::FormatPcl(command, sizeof command, tmpl, values);
  return length > 0 && pcl::WriteDeviceBytes(&channel, command, DWORD(length));
}

// A saved memory restored: written again through its writer, or left empty (not known) when it was.
template <std::size_t N>
BOOL Restore(pcl::PclChannel& channel, pcl::RememberedCommands& memory, char (&slot)[N], const char (&saved)[N],
             BOOL (*writer)(pcl::PclChannel&, pcl::RememberedCommands&, const char*)) {
  // An empty slot means the printer's setting is unknown, so there is no command to send; clearing
  // the slot drops the value the border left there.
  if (saved[0] == '\0') {
    std::memset(slot, 0, N);
    return TRUE;
  }
  return writer(channel, memory, saved);
}

}  // namespace

// The mode is recorded only after the write succeeds. ESC %1B starts the pen at the PCL cursor,
// and ESC %1A hands the pen position back as the cursor.
BOOL EnterHpgl2(pcl::PclChannel& channel, pcl::RememberedCommands& memory) {
  if (memory.inHpgl2 == 1) return TRUE;
  if (!WriteText(channel, "\x1B%1B")) return FALSE;
  memory.inHpgl2 = 1;
  return TRUE;
}

BOOL LeaveHpgl2(pcl::PclChannel& channel, pcl::RememberedCommands& memory) {
  if (memory.inHpgl2 != 1) return TRUE;
  if (!WriteText(channel, "\x1B%1A")) return FALSE;
  memory.inHpgl2 = 0;
  return TRUE;
}

BOOL SetupHpgl2Page(pcl::PclChannel& channel, pcl::RememberedCommands& memory, int32_t pageWidth, int32_t pageHeight,
                    float scale, int32_t resolution) {
  if (resolution <= 0) return FALSE;
  // 720 decipoints make an inch: 4800 dots at 600 dpi and scale 1 give 5760. Fractions are cut
  // off.
  const auto decipoints = [&](int32_t dots) { return int32_t(int64_t(double(dots) * scale * 720) / resolution); };
  char units[24];
  // Plotter units (1016 an inch) for each pixel, in ten-thousandths: 600 dpi at scale 1 gives
  // 16933, meaning 1.6933. The clamp keeps the conversion to 32 bits defined.
  const uint32_t perPixel = uint32_t(std::clamp(std::trunc(double(scale) * 1016 / resolution * 10000), 0.0, 4e9));
  if (pcl::FormatDecimalFraction(perPixel, units, sizeof units, 4) < 0) return FALSE;
  // The cursor moves first because ESC *c0T anchors the frame there. IR puts the scaling origin at
  // the frame's top left, and the negative y factor in SC makes y grow downward.
  return WriteCommand(channel, "\x1B*p%dx%dY", {0, 0}) &&
         WriteCommand(channel, "\x1B*c%dx%dy0T", {decipoints(pageWidth), decipoints(pageHeight)}) &&
         EnterHpgl2(channel, memory) && WriteText(channel, "IN;") && WriteText(channel, "PP1") &&
         WriteText(channel, "TR0") && WriteCommand(channel, "SC%d,%s,%d,-%s,2", {0, units, 0, units}) &&
         WriteText(channel, "IR0,100,0,100PU0,0") && LeaveHpgl2(channel, memory);
}

BOOL DrawNupPageBorder(pcl::PclChannel& channel, pcl::RememberedCommands& memory, const RECTL& frame,
                       int32_t resolution) {
  if (resolution <= 0 || !pcl::SetLogicalOperation(channel, memory, 252)) return FALSE;
  // Copied after the logical operation is set, so 252 stays in force when the border is done.
  const pcl::RememberedCommands saved = memory;
  char window[64], width[24];
  if (pcl::FormatPcl(window, "IW%d,%d,%d,%d;", {frame.left, frame.top, frame.right, frame.bottom}) < 0 ||
      pcl::FormatDecimalFraction(uint32_t(std::abs(508000 / resolution)), width, sizeof width, 4) < 0)
    return FALSE;
  const std::string pen = std::string("PW") + width + ";";
  // WU0 must precede the pen width, which is in millimetres: two dots at 600 dpi are 508000 / 600
  // = 846, or 0.0846. Source transparency is a PCL command, hence the brief return to PCL. The
  // rectangle lies 4 units inside each edge: a 2400-wide frame draws from 4 to 2396.
  if (!EnterHpgl2(channel, memory) || !pcl::WriteInputWindow(channel, memory, window) || !WriteText(channel, "WU0") ||
      !pcl::WritePenWidth(channel, memory, pen.c_str()) || !pcl::WriteLineAttributesIfChanged(channel, memory, "LA;") ||
      !pcl::WriteLineTypeIfChanged(channel, memory, "LT;") || !pcl::SelectPenShade(channel, memory, "SP1;") ||
      !WriteText(channel, "TR0") || !LeaveHpgl2(channel, memory) || !pcl::SetSourceTransparency(channel, memory, 1) ||
      !EnterHpgl2(channel, memory) || !WriteCommand(channel, "PU%d,%d;", {4, 4}) ||
      !WriteCommand(channel, "ER%d,%d;", {frame.right - frame.left - 8, frame.bottom - frame.top - 8}))
    return FALSE;
  // Unlike the other settings, an unknown pen width becomes PW0 instead of staying unknown.
  const char* savedWidth = saved.lastPenWidth[0] != '\0' ? saved.lastPenWidth : "PW0;";
  if (!Restore(channel, memory, memory.lastInputWindow, saved.lastInputWindow, pcl::WriteInputWindow) ||
      !pcl::WritePenWidth(channel, memory, savedWidth) ||
      !Restore(channel, memory, memory.lastLineAttributes, saved.lastLineAttributes,
               pcl::WriteLineAttributesIfChanged) ||
      !Restore(channel, memory, memory.lastLineType, saved.lastLineType, pcl::WriteLineTypeIfChanged))
    return FALSE;
  if (saved.lastPen[0] == '\0')
    std::memset(memory.lastPen, 0, sizeof memory.lastPen);
  else if (!pcl::SelectPenShade(channel, memory, saved.lastPen))
    return FALSE;
  // The page ends in PCL even if it was in HP-GL/2 on entry.
  if (!LeaveHpgl2(channel, memory)) return FALSE;
  if (saved.sourceTransparency == pcl::kNotKnown) {
    memory.sourceTransparency = pcl::kNotKnown;  // the next caller sets it again
    return TRUE;
  }
  return pcl::SetSourceTransparency(channel, memory, saved.sourceTransparency);
}

// Keeps no record of the mode, so the caller must already be in PCL. Right and bottom are
// exclusive: (10, 20, 110, 50) fills 100 by 30 dots.
BOOL FillSolidRectangle(pcl::PclChannel& channel, uint32_t colour, const RECTL& r) {
  if (colour != 0 && colour != 0xFFFFFF) return FALSE;
  return WriteCommand(channel, "\x1B*p%dx%dY", {r.left, r.top}) &&
         WriteCommand(channel, "\x1B*c%db%dA", {r.bottom - r.top, r.right - r.left}) &&
         WriteText(channel, colour == 0 ? "\x1B*c0P" : "\x1B*c1P");
}

}  // namespace kodo5e
