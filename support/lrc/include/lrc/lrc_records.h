#pragma once

// The on-disk records of a localized string file (.lrc): a 152-byte header, then blocks laid back
// to back, one per bit of the header's block mask. Block type 1 is the string table, whose data
// is its entries back to back. All fields are little-endian. The records are byte-packed because
// blocks and entries may start at any offset of the file image.
#include <cstddef>

#include "platform/types.h"

namespace lrc {

inline constexpr BYTE kMagic[4] = {'V', 'Q', 'Z', 'K'};
inline constexpr DWORD kHeaderSize = 152;
inline constexpr DWORD kStringTableType = 1;
inline constexpr DWORD kStringTableFixed = 1;  // the value the field after the charset must hold

// Entry kind whose text may hold a TAB: the part from the first TAB on stays at the end.
inline constexpr WORD kKindMenuText = 5;

// Entry flags.
inline constexpr BYTE kFlagAccelerator = 0x01;
inline constexpr BYTE kFlagColon = 0x02;
inline constexpr BYTE kFlagEllipsis = 0x04;
inline constexpr BYTE kFlagBlank = 0x08;
inline constexpr BYTE kFlagAcceleratorInParentheses = 0x10;

// The records sit in a namespace without functions, so that passing one (or a file handle) to a
// function never pulls in functions of the same name of another reader by argument-dependent
// lookup.
namespace records {

struct [[gnu::packed]] LrcHeader {
  BYTE magic[4];
  BYTE version[4];
  BYTE unused1[128];
  DWORD headerSize;
  DWORD bodySize;
  DWORD blockMask;
  DWORD unused2;
};
static_assert(sizeof(LrcHeader) == kHeaderSize);
static_assert(offsetof(LrcHeader, version) == 4 && offsetof(LrcHeader, headerSize) == 136 &&
              offsetof(LrcHeader, bodySize) == 140 && offsetof(LrcHeader, blockMask) == 144);

struct [[gnu::packed]] LrcBlock {
  DWORD type;        // exactly one bit
  DWORD headerSize;  // the data begins this far from the block's start; at least 16
  DWORD dataSize;    // nonzero
  DWORD unused;
};
static_assert(sizeof(LrcBlock) == 16);

// The head of the string-table block (type 1).
struct [[gnu::packed]] LrcStringTableBlock {
  LrcBlock block;
  DWORD charset;  // Windows character-set number; the low byte is used
  DWORD fixed;    // kStringTableFixed
  DWORD entryCount;
};
static_assert(sizeof(LrcStringTableBlock) == 28);
static_assert(offsetof(LrcStringTableBlock, charset) == 16 && offsetof(LrcStringTableBlock, fixed) == 20 &&
              offsetof(LrcStringTableBlock, entryCount) == 24);

// The head of one entry; extraSize bytes of extra data follow (the first two are the accelerator
// letter), then textSize bytes of NUL-terminated UTF-16 text.
struct [[gnu::packed]] LrcStringEntry {
  DWORD id;
  WORD kind;
  BYTE flags;
  BYTE unused;
  WORD extraSize;  // at least 2
  WORD textSize;   // even, nonzero, counting the NUL
};
static_assert(sizeof(LrcStringEntry) == 12);
static_assert(offsetof(LrcStringEntry, kind) == 4 && offsetof(LrcStringEntry, flags) == 6 &&
              offsetof(LrcStringEntry, extraSize) == 8 && offsetof(LrcStringEntry, textSize) == 10);

}  // namespace records

using records::LrcBlock;
using records::LrcHeader;
using records::LrcStringEntry;
using records::LrcStringTableBlock;

}  // namespace lrc
