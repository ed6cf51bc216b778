// The remembered commands of kodo5e.
#include "pclcommon/remembered_commands.h"

#include <cstring>

#include "pclcommon/format.h"
#include "pclcommon/layout_spool.h"

namespace pcl {
namespace {

// A command that doesn't fit with its terminator leaves the memory empty, so Same won't match it
// and it is sent again next time. Zeroing first also keeps the memory terminated.
template <std::size_t N>
void Remember(char (&memory)[N], const char* command) {
  const std::size_t length = std::strlen(command);
  std::memset(memory, 0, N);
  if (length < N) std::memcpy(memory, command, length);
}

template <std::size_t N>
bool Same(const char (&memory)[N], const char* command) {
  return std::strlen(command) < N && std::strcmp(memory, command) == 0;
}

// The memory changes only after a successful write. After a failure it still holds the former
// command, so a retry isn't skipped as already sent.
template <std::size_t N>
BOOL WriteAndRemember(PclChannel& channel, char (&memory)[N], const char* command) {
  if (command == nullptr || !WriteDeviceString(&channel, command)) return FALSE;
  Remember(memory, command);
  return TRUE;
}

template <std::size_t N>
BOOL WriteIfChanged(PclChannel& channel, char (&memory)[N], const char* command) {
  // A null command skips the comparison and fails in WriteAndRemember.
  if (command != nullptr && Same(memory, command)) return TRUE;
  return WriteAndRemember(channel, memory, command);
}

// ESC and the template with n; remembered after a successful write.
BOOL WriteNumber(PclChannel& channel, int32_t& memory, const char* tmpl, int32_t value) {
  // The longest command here has 15 characters: ESC, two letters or signs, an 11-character number
  // such as -2147483648 and the closing letter.
  char command[32];
  const int length = FormatPcl(command, tmpl, {value});
  if (length <= 0 || !WriteDeviceBytes(&channel, command, static_cast<DWORD>(length))) return FALSE;
  memory = value;
  return TRUE;
}

BOOL WriteNumberIfChanged(PclChannel& channel, int32_t& memory, const char* tmpl, int32_t value) {
  // The value is compared before any formatting, so a repeated setting costs no output.
  return memory == value ? TRUE : WriteNumber(channel, memory, tmpl, value);
}

}  // namespace

// Text memories become empty, which no real command matches. The numbers need kNotKnown instead,
// because zero is a value a caller can set and its first write would be skipped. inHpgl2 is
// carried across the clearing.
void ResetRememberedCommands(RememberedCommands& memory) {
  const int32_t inHpgl2 = memory.inHpgl2;
  std::memset(&memory, 0, sizeof memory);
  memory.cursorX = memory.cursorY = memory.textParsingMethod = kNotKnown;
  memory.logicalOperation = memory.sourceTransparency = memory.patternTransparency = kNotKnown;
  memory.inHpgl2 = inHpgl2;
}

// X is written even when it equals the remembered value: PCL advances the cursor horizontally as
// it prints characters, so the memory alone can't prove the position. Y goes out only on a change.
BOOL MoveCursorX(PclChannel& channel, RememberedCommands& memory, int32_t x) {
  return WriteNumber(channel, memory.cursorX, "\x1B*p%dX", x);
}

BOOL MoveCursorY(PclChannel& channel, RememberedCommands& memory, int32_t y) {
  return WriteNumberIfChanged(channel, memory.cursorY, "\x1B*p%dY", y);
}

BOOL SetTextParsingMethod(PclChannel& channel, RememberedCommands& memory, int32_t method) {
  return WriteNumberIfChanged(channel, memory.textParsingMethod, "\x1B&t%dP", method);
}

BOOL SetLogicalOperation(PclChannel& channel, RememberedCommands& memory, int32_t rop) {
  return WriteNumberIfChanged(channel, memory.logicalOperation, "\x1B*l%dO", rop);
}

BOOL SetSourceTransparency(PclChannel& channel, RememberedCommands& memory, int32_t mode) {
  return WriteNumberIfChanged(channel, memory.sourceTransparency, "\x1B*v%dN", mode);
}

BOOL SetPatternTransparencyOpaque(PclChannel& channel, RememberedCommands& memory) {
  return WriteNumberIfChanged(channel, memory.patternTransparency, "\x1B*v%dO", 1);
}

// SP0; goes with shade 0 and any other pen with shade 100. The shade is sent if it differs from
// the last one, and the pen is remembered only when that succeeded. The pen command itself is not
// written here, just recorded.
BOOL SelectPenShade(PclChannel& channel, RememberedCommands& memory, const char* pen) {
  if (pen == nullptr) return FALSE;
  const char* shade = std::strcmp(pen, "SP0;") == 0 ? "SV1,0;" : "SV1,100;";
  if (!Same(memory.lastScreenedVector, shade) && !WriteScreenedVector(channel, memory, shade)) return FALSE;
  Remember(memory.lastPen, pen);
  return TRUE;
}

// This and the next three writers send their command even when it repeats the last one; the memory
// serves callers that compare first, as SelectPenShade does with the screened vector.
BOOL WriteInputWindow(PclChannel& channel, RememberedCommands& memory, const char* command) {
  return WriteAndRemember(channel, memory.lastInputWindow, command);
}

BOOL WriteScreenedVector(PclChannel& channel, RememberedCommands& memory, const char* command) {
  return WriteAndRemember(channel, memory.lastScreenedVector, command);
}

BOOL WriteFillType(PclChannel& channel, RememberedCommands& memory, const char* command) {
  return WriteAndRemember(channel, memory.lastFillType, command);
}

BOOL WritePenWidth(PclChannel& channel, RememberedCommands& memory, const char* command) {
  return WriteAndRemember(channel, memory.lastPenWidth, command);
}

// This one and the line type are skipped when the same text was the last one sent.
BOOL WriteLineAttributesIfChanged(PclChannel& channel, RememberedCommands& memory, const char* command) {
  return WriteIfChanged(channel, memory.lastLineAttributes, command);
}

BOOL WriteLineTypeIfChanged(PclChannel& channel, RememberedCommands& memory, const char* command) {
  return WriteIfChanged(channel, memory.lastLineType, command);
}

}  // namespace pcl
