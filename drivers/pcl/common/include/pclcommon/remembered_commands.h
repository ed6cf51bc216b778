#pragma once

// kodo5e's memories of the last command of several kinds, so that repeats can be left out. Texts
// hold the exact bytes of the last command with a terminating zero; numbers are -999 when not
// known. The numeric writers answer true when they leave the command out or write it, false after
// a failed write (the memory then keeps its old value). A text command longer than its memory is
// written and leaves the memory empty, so the next one is written again.
#include <cstdint>

#include "pclcommon/output.h"

namespace pcl {

inline constexpr int32_t kNotKnown = -999;

struct RememberedCommands {
  char lastFontSelection[100];
  int32_t cursorX;
  int32_t cursorY;
  int32_t textParsingMethod;
  int32_t logicalOperation;
  int32_t sourceTransparency;
  int32_t patternTransparency;
  int32_t inHpgl2;  // 1 while HP-GL/2 mode is on
  char lastPen[20];
  char lastInputWindow[50];
  char lastLineAttributes[20];
  char lastScreenedVector[10];
  char lastFillType[10];
  char lastLineType[100];
  char lastPenWidth[20];
  char reserved[6];
};

// The numeric memories become not known and every text empty; inHpgl2 stays. At every page start.
void ResetRememberedCommands(RememberedCommands& memory);

// ESC *p n X: always written, then remembered.
BOOL MoveCursorX(PclChannel& channel, RememberedCommands& memory, int32_t x);
// ESC *p n Y, left out when equal.
BOOL MoveCursorY(PclChannel& channel, RememberedCommands& memory, int32_t y);
// ESC &t n P, left out when equal.
BOOL SetTextParsingMethod(PclChannel& channel, RememberedCommands& memory, int32_t method);
// ESC *l n O, left out when equal.
BOOL SetLogicalOperation(PclChannel& channel, RememberedCommands& memory, int32_t rop);
// ESC *v n N, left out when equal.
BOOL SetSourceTransparency(PclChannel& channel, RememberedCommands& memory, int32_t mode);
// ESC *v 1 O, left out when already opaque.
BOOL SetPatternTransparencyOpaque(PclChannel& channel, RememberedCommands& memory);

// The pen is never selected: pen "SP0;" is drawn as screened vectors of 0 % shading ("SV1,0;"),
// any other as 100 % ("SV1,100;"), written only when the shading changes.
BOOL SelectPenShade(PclChannel& channel, RememberedCommands& memory, const char* pen);

// HP-GL/2 instructions. Always written, then remembered (callers compare first where they need):
BOOL WriteInputWindow(PclChannel& channel, RememberedCommands& memory, const char* command);
BOOL WriteScreenedVector(PclChannel& channel, RememberedCommands& memory, const char* command);
BOOL WriteFillType(PclChannel& channel, RememberedCommands& memory, const char* command);
BOOL WritePenWidth(PclChannel& channel, RememberedCommands& memory, const char* command);
// Left out when equal to the memory:
BOOL WriteLineAttributesIfChanged(PclChannel& channel, RememberedCommands& memory, const char* command);
BOOL WriteLineTypeIfChanged(PclChannel& channel, RememberedCommands& memory, const char* command);

}  // namespace pcl
