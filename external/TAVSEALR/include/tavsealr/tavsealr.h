#pragma once

// TAVSEALR: the image encoder library the PJL job library calls. It codes 1-bit page rows
// (1 = white, 0 = black, most significant bit leftmost, each row ((width + 15) / 16) * 2 bytes)
// as ITU-T T.6 (MMR) data or as pages of a TIFF file, and turns pages by 90 degrees. All file
// access goes through the caller's callbacks on the caller's file handle.
//
// The state blocks belong to the caller and must stay in place from an init call to its free
// call; an init call on a block that was not freed first frees what it held.
#include <cstddef>

#include "platform/export.h"
#include "platform/types.h"

// Seek methods of the seek callback.
inline constexpr DWORD TAVSEALR_FILE_BEGIN = 0;
inline constexpr DWORD TAVSEALR_FILE_CURRENT = 1;
inline constexpr DWORD TAVSEALR_FILE_END = 2;

// write and read move `count` bytes and return TRUE when all of them were moved; seek returns the
// new position, or -1 when the file cannot be positioned.
using SealrWriteProc = BOOL (*)(HANDLE file, const void* buffer, DWORD count);
using SealrReadProc = BOOL (*)(HANDLE file, void* buffer, DWORD count);
using SealrSeekProc = LONGLONG (*)(HANDLE file, LONGLONG distance, DWORD method);

// Sizes of the caller's state blocks.
inline constexpr std::size_t TAVSEALR_TIFF_STATE_SIZE = 1932;
inline constexpr std::size_t TAVSEALR_FAX_STATE_SIZE = 960;
inline constexpr std::size_t TAVSEALR_ROTATE_STATE_SIZE = 64;

// Image coding of the init calls: the PJL image format index.
inline constexpr DWORD TAVSEALR_CODING_MH = 0;
inline constexpr DWORD TAVSEALR_CODING_MMR = 1;
inline constexpr DWORD TAVSEALR_CODING_JBIG = 2;  // not offered here: coded as MMR
inline constexpr DWORD TAVSEALR_CODING_MR = 3;

// The fixed `level` argument of the init calls: the value of a white sample (255).
inline constexpr LONG TAVSEALR_WHITE_LEVEL = 255;

// One TIFF page of `width` x `height` into `file`: a new file when it is empty, else appended as
// the next page of the multi-page file it holds. Every function answers TRUE on success; a
// failure leaves the state freed (further calls on it answer FALSE).
SUITE_EXPORT BOOL TiffEncodeInit(void* state, LONG width, LONG height, LONG level, DWORD coding, DWORD resolution,
                                 SealrWriteProc write, SealrReadProc read, SealrSeekProc seek, HANDLE file);
SUITE_EXPORT BOOL TiffEncodeOut(void* state, const BYTE* rows, LONG rowCount);
// Completes the page (rows not given are white) and releases the state. The file stays open.
SUITE_EXPORT BOOL TiffEncodeFree(void* state);

// One page of T.6 data, nothing else, written at the file's current position.
SUITE_EXPORT BOOL FaxEncodeInit(void* state, LONG width, LONG height, LONG level, DWORD coding, DWORD resolution,
                                SealrWriteProc write, SealrReadProc read, SealrSeekProc seek, HANDLE file);
SUITE_EXPORT BOOL FaxEncodeOut(void* state, const BYTE* rows, LONG rowCount);
SUITE_EXPORT BOOL FaxEncodeFree(void* state);

// Turning: `file` holds the unturned page from its start (rows of `height` pixels, `width` rows).
// `height` and `width` are those of the turned page. Each out call delivers the next `rowCount`
// rows of the turned page (rows of `width` pixels); the state holds no memory, so it needs no
// free call.
SUITE_EXPORT BOOL RotateInit(void* state, LONG height, LONG width, SealrReadProc read, SealrSeekProc seek, HANDLE file);
SUITE_EXPORT BOOL RotateOut(void* state, BYTE* rows, LONG rowCount);      // turned right
SUITE_EXPORT BOOL LeftRotateOut(void* state, BYTE* rows, LONG rowCount);  // turned left

// The type of every export, for callers that bind the library by name (platform::Library).
using PFN_TiffEncodeInit = decltype(&TiffEncodeInit);
using PFN_TiffEncodeOut = decltype(&TiffEncodeOut);
using PFN_TiffEncodeFree = decltype(&TiffEncodeFree);
using PFN_FaxEncodeInit = decltype(&FaxEncodeInit);
using PFN_FaxEncodeOut = decltype(&FaxEncodeOut);
using PFN_FaxEncodeFree = decltype(&FaxEncodeFree);
using PFN_RotateInit = decltype(&RotateInit);
using PFN_RotateOut = decltype(&RotateOut);
using PFN_LeftRotateOut = decltype(&LeftRotateOut);

// The ordinal of every export; callers that import by ordinal link the name of the same row.
struct TavSealrOrdinal {
  unsigned ordinal;
  const char* name;
};

inline constexpr TavSealrOrdinal kTavSealrOrdinals[] = {
    {2, "TiffEncodeInit"}, {3, "TiffEncodeOut"}, {4, "TiffEncodeFree"}, {5, "FaxEncodeInit"},  {6, "FaxEncodeOut"},
    {7, "FaxEncodeFree"},  {8, "RotateInit"},    {9, "RotateOut"},      {10, "LeftRotateOut"},
};
