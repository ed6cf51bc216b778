#pragma once

// The PJL lines of a job header that both PCL drivers write the same way: texts from outside made
// safe for a quoted PJL value, and the binding, finishing and user lines. Each writer decides from
// the job's settings whether its lines apply (nothing written, TRUE, when not) and sends them
// through a sink, the output channel for kodo5e, the PCL XL stream for kodoxl. A writer answers
// FALSE as soon as a write fails.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pclcommon/output.h"
#include "pclcommon/settings.h"

namespace pcl {

// Where the lines go: write(target, bytes, length) answers FALSE when the bytes are lost.
struct PjlSink {
  BOOL (*write)(void* target, const void* bytes, DWORD length);
  void* target;

  BOOL Write(std::string_view text) const;
};

// The sink of an output channel (WriteDeviceBytes).
PjlSink ChannelSink(PclChannel& channel);

inline constexpr std::size_t kPjlTextLimit = 80;

// A text for a quoted PJL value: at most 80 UTF-16 characters (a surrogate pair is not split),
// control characters made blanks and double quotes apostrophes, as UTF-8 cut to at most 80 bytes
// on a character boundary. None for no text.
std::optional<std::string> ToPjlText(const WCHAR* text);
// The same for a text in a fixed field: up to its first zero or the field's end.
std::optional<std::string> ToPjlText(std::u16string_view text);

// The sheet is turned (the long edge across) when landscape pages lie one or four to a sheet, or
// portrait pages two or eight.
bool SheetIsLandscape(const PclDevmode& devmode);
// Binding on the long edge: a top or bottom binding edge on a turned sheet, or a side edge on an
// upright one. A booklet binds on the short edge; `bookletCounts` lets the cover sheet's set-up
// ignore that.
bool BindsOnLongEdge(const PclDevmode& devmode, bool bookletCounts = true);

// The job's first lines: "@PJL COMMENT", the job name when the document has one, and the duplex
// setting of duplex modes 1 to 3.
std::string PjlJobOpening(const PclDevmode& devmode, const WCHAR* documentName);
// "@PJL SET ECONOMODE" and "@PJL SET OUTBIN" lines.
std::string PjlEconomodeAndOutbin(const PclDevmode& devmode);

// "@PJL SET BINDING" and the gutters, when the job is two-sided or one-sided (duplex mode 1 to 3),
// or staples or punches.
BOOL WriteBindingAndGutters(const PjlSink& sink, const PclDevmode& devmode);
// "@PJL SET FINISH = BOTH", "STAPLE", "PUNCH" or "NONE".
BOOL WriteFinishing(const PjlSink& sink, const PclDevmode& devmode);
// "@PJL SET PUNCH = 2" or "3" by the punch position, when the job punches.
BOOL WritePunchHoles(const PjlSink& sink, const PclDevmode& devmode);
// "@PJL SET STAPLE = +1", "-1" or "2" by the staple position and binding edge, when the job staples.
BOOL WriteStaplePosition(const PjlSink& sink, const PclDevmode& devmode);
// "@PJL SET SECURITY" and the quoted user name, when the job sends its user name.
BOOL WriteSecurityAndUser(const PjlSink& sink, const PclDevmode& devmode);

// The PJL name of a paper code ("LETTER" for codes without one).
const char* PjlPaperName(int code);
// The INTRAY name of a source index ("AUTO" outside 0 to 6).
const char* PjlTrayName(int32_t sourceIndex);

}  // namespace pcl
