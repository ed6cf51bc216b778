// RotateInit/RotateOut/LeftRotateOut: a page turned by 90 degrees, read from the caller's file.
// Each out call streams the unturned page once through a bounded buffer and picks the bits of
// the requested rows, so the state needs no memory of its own.
#include <cstring>
#include <vector>

#include "page_coder.h"
#include "platform/export_guard.h"
#include "tavsealr/tavsealr.h"

namespace {

constexpr std::uint32_t kRotateTag = 0x544F5253;  // "SROT"
constexpr std::size_t kChunkBytes = 1u << 20;

struct RotateState {
  std::uint32_t tag;
  LONG height;   // turned page: rows
  LONG width;    // turned page: pixels per row
  LONG nextRow;  // next turned row to deliver
  SealrReadProc read;
  SealrSeekProc seek;
  HANDLE file;
};
static_assert(sizeof(RotateState) <= TAVSEALR_ROTATE_STATE_SIZE);

inline bool BitAt(const BYTE* row, std::size_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline void ClearBit(BYTE* row, std::size_t x) { row[x >> 3] &= static_cast<BYTE>(~(0x80u >> (x & 7))); }

BOOL Deliver(void* block, BYTE* rows, LONG rowCount, bool right) {
  if (block == nullptr || rows == nullptr) return FALSE;
  RotateState state;
  std::memcpy(&state, block, sizeof state);
  if (state.tag != kRotateTag || rowCount < 0 || rowCount > state.height - state.nextRow) return FALSE;
  if (rowCount == 0) return TRUE;

  // The unturned page: `sourceRows` rows of `sourceWidth` pixels.
  const std::size_t sourceWidth = static_cast<std::size_t>(state.height);
  const std::size_t sourceRows = static_cast<std::size_t>(state.width);
  const std::size_t sourceStride = tavsealr::CallerRowBytes(state.height);
  const std::size_t stride = tavsealr::CallerRowBytes(state.width);
  std::memset(rows, 0xFF, stride * static_cast<std::size_t>(rowCount));

  if (state.seek(state.file, 0, TAVSEALR_FILE_BEGIN) != 0) return FALSE;
  const std::size_t rowsPerChunk = sourceStride >= kChunkBytes ? 1 : kChunkBytes / sourceStride;
  std::vector<BYTE> chunk(rowsPerChunk * sourceStride);
  const std::size_t first = static_cast<std::size_t>(state.nextRow);
  for (std::size_t y0 = 0; y0 < sourceRows; y0 += rowsPerChunk) {
    const std::size_t n = std::min(rowsPerChunk, sourceRows - y0);
    if (!state.read(state.file, chunk.data(), static_cast<DWORD>(n * sourceStride))) return FALSE;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t y = y0 + i;
      const BYTE* source = chunk.data() + i * sourceStride;
      // Turned right, source row y becomes column (rows - 1 - y) and its pixel x becomes row x;
      // turned left, it becomes column y and pixel x becomes row (width - 1 - x).
      const std::size_t column = right ? sourceRows - 1 - y : y;
      for (std::size_t j = 0; j < static_cast<std::size_t>(rowCount); ++j) {
        const std::size_t turnedRow = first + j;
        const std::size_t x = right ? turnedRow : sourceWidth - 1 - turnedRow;
        if (!BitAt(source, x)) ClearBit(rows + j * stride, column);
      }
    }
  }
  state.nextRow += rowCount;
  std::memcpy(block, &state, sizeof state);
  return TRUE;
}

}  // namespace

SUITE_EXPORT BOOL RotateInit(void* block, LONG height, LONG width, SealrReadProc read, SealrSeekProc seek,
                             HANDLE file) {
  return platform::GuardExport(
      [&]() -> BOOL {
        if (block == nullptr) return FALSE;
        std::memset(block, 0, sizeof(RotateState));
        if (height < 1 || width < 1 || height > tavsealr::kMaxSide || width > tavsealr::kMaxSide || read == nullptr ||
            seek == nullptr)
          return FALSE;
        const RotateState state{kRotateTag, height, width, 0, read, seek, file};
        std::memcpy(block, &state, sizeof state);
        return TRUE;
      },
      platform::FailWith(FALSE));
}

SUITE_EXPORT BOOL RotateOut(void* block, BYTE* rows, LONG rowCount) {
  return platform::GuardExport([&] { return Deliver(block, rows, rowCount, true); }, platform::FailWith(FALSE));
}

SUITE_EXPORT BOOL LeftRotateOut(void* block, BYTE* rows, LONG rowCount) {
  return platform::GuardExport([&] { return Deliver(block, rows, rowCount, false); }, platform::FailWith(FALSE));
}
