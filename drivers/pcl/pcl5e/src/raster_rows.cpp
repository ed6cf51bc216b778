/*
 * Sends the clipped part of a one-bit image as PCL raster rows. SendMonoRaster checks the
 * rectangles, positions the cursor, opens the raster, sends the rows from top to bottom and closes
 * it again. Unless the image is a single row high, rows pass through CompressDeltaRow, which
 * encodes only the bytes that differ from the row before. The printer keeps the same previous row,
 * so rows must go out in order and without gaps.
 */
#include "kodo5e/raster_rows.h"

#include <cstdlib>
#include <cstring>

#include "pclcommon/format.h"
#include "pclcommon/geometry.h"
#include "pclcommon/layout_spool.h"

namespace kodo5e {

namespace {

// The command byte has three bits for the count, stored less one, and five bits for the offset,
// where 31 announces further offset bytes.
constexpr int32_t kMaxRunBytes = 8;
constexpr int32_t kOffsetInCommand = 31;

// Splits a run into commands of up to eight bytes. An offset of 40 with ten changed bytes gives
// 255, the extra offset byte 9 and eight data bytes, then 32 and the last two bytes.
void AppendRun(std::vector<BYTE>& out, int32_t offset, const BYTE* bytes, int32_t count) {
  while (count > 0) {
    const int32_t n = count < kMaxRunBytes ? count : kMaxRunBytes;
    const int32_t inCommand = offset < kOffsetInCommand ? offset : kOffsetInCommand;
    out.push_back(BYTE((n - 1) << 5 | inCommand));
    if (offset >= kOffsetInCommand) {
      int32_t rest = offset - kOffsetInCommand;
      // An offset byte of 255 tells the reader that another follows, so the list must end in a
      // smaller one, even if that is zero: offset 286 is written as 31 in the command, then 255
      // and 0.
      for (; rest >= 255; rest -= 255) out.push_back(255);
      out.push_back(BYTE(rest));
    }
    out.insert(out.end(), bytes, bytes + n);
    bytes += n;
    count -= n;
    // The next command starts right behind the bytes just replaced.
    offset = 0;
  }
}

BOOL Write(pcl::PclChannel& channel, const void* bytes, std::size_t length) {
  return pcl::WriteDeviceBytes(&channel, bytes, DWORD(length));
}

BOOL WriteCommand(pcl::PclChannel& channel, const char* tmpl, std::initializer_list<pcl::PclValue> values) {
  char command[64];
  const int length = pcl::FormatPcl(command, sizeof command, tmpl, values);
  return length > 0 && Write(channel, command, std::size_t(length));
}

// Moves the row's pixels from bit `shift` on to its start: the part of a row the clip keeps.
void ShiftRowLeft(BYTE* row, int32_t shift, int32_t width) {
  // Nothing would be left of the row, so it stays unchanged.
  if (shift >= width) return;
  const int32_t k = shift / 8, r = shift % 8;
  const int32_t count = (width - shift + 7) / 8;
  // Each result byte joins two neighbours: for a shift of 10, row[0] takes the low six bits of
  // row[1] and the top two of row[2]. This can read one byte past the row, which is why the caller
  // pads its buffer with zeros.
  for (int32_t i = 0; i < count; ++i) row[i] = r == 0 ? row[k + i] : BYTE(row[k + i] << r | row[k + i + 1] >> (8 - r));
}

}  // namespace

BOOL CompressDeltaRow(const BYTE* seed, const BYTE* row, int32_t length, std::vector<BYTE>& compressed, BOOL& identical,
                      BOOL& reserved) {
  identical = FALSE;
  reserved = FALSE;
  compressed.clear();
  if (seed == nullptr || row == nullptr || length < 0) return FALSE;
  // An empty row counts as identical. In both cases `compressed` stays empty and the caller
  // repeats the previous row.
  if (length == 0 || std::memcmp(seed, row, std::size_t(length)) == 0) {
    identical = TRUE;
    return TRUE;
  }
  compressed.reserve(std::size_t(length) + std::size_t(length) / 8 + 1);
  int32_t unchanged = 0;  // since the end of the previous run
  int32_t i = 0;
  while (i < length) {
    if (row[i] == seed[i]) {
      ++unchanged;
      ++i;
      continue;
    }
    const int32_t start = i;
    while (i < length && row[i] != seed[i]) ++i;
    // The offset counts from the end of the previous run, not from the start of the row, hence the
    // reset that follows.
    AppendRun(compressed, unchanged, row + start, i - start);
    unchanged = 0;
  }
  return TRUE;
}

BOOL SendMonoRaster(const RECTL& clip, const RECTL& target, const BYTE* buffer, int32_t stride, int32_t height,
                    pcl::PclChannel& channel, int32_t width, LONG bandTop) {
  if (buffer == nullptr || stride <= 0 || height < 0) return FALSE;
  const RECTL d = pcl::IntersectRect(clip, target);
  const int32_t w = d.right - d.left;
  const int32_t firstRow = d.top - target.top;
  const int32_t rows = d.bottom - d.top;
  // The clip lies within the target, so its rows lie within the image; anything else is refused.
  if (rows > 0 && (firstRow < 0 || firstRow + rows > height || d.left < target.left || (w + 7) / 8 > stride))
    return FALSE;

  // The rectangles are relative to the band, and bandTop moves them to their place on the page.
  if (!WriteCommand(channel, "\x1B*p%dx%dY", {d.left, d.top + bandTop})) return FALSE;
  // Raster height and width have to be set before the raster is started.
  if (!WriteCommand(channel, "\x1B*r%dT\x1B*r%dS", {rows, w}) || !WriteCommand(channel, "\x1B*r1A", {})) return FALSE;

  const bool compress = std::abs(target.top - target.bottom) != 1;
  const int32_t rowBytes = (w + 7) / 8;
  // The zeroed first seed matches the printer's, which is cleared when a raster starts. Twice the
  // stride leaves the zero padding that ShiftRowLeft needs.
  std::vector<BYTE> seed(std::size_t(stride) * 2, 0), row(std::size_t(stride) * 2, 0), compressed;
  bool ok = WriteCommand(channel, compress ? "\x1B*b3M" : "\x1B*b0M", {}) != FALSE;
  for (int32_t r = 0; ok && r < rows; ++r) {
    std::memcpy(row.data(), buffer + std::size_t(firstRow + r) * stride, std::size_t(stride));
    std::memset(row.data() + stride, 0, std::size_t(stride));
    if (target.left < d.left) ShiftRowLeft(row.data(), d.left - target.left, width);
    if (!compress) {
      ok = WriteCommand(channel, "\x1B*b%dW", {rowBytes}) && Write(channel, row.data(), std::size_t(rowBytes));
      continue;
    }
    BOOL identical, reserved;
    ok = CompressDeltaRow(seed.data(), row.data(), rowBytes, compressed, identical, reserved) != FALSE;
    if (!ok) break;
    // The row just encoded becomes the seed for the next one, and the old seed's buffer is reused.
    // The swap also happens for identical rows, where it changes nothing.
    seed.swap(row);
    if (identical)
      ok = WriteCommand(channel, "\x1B*b0W", {}) != FALSE;
    else
      ok = WriteCommand(channel, "\x1B*b%dW", {int32_t(compressed.size())}) &&
           Write(channel, compressed.data(), compressed.size());
  }
  // Sent even after a row failed, so that the printer is not left in raster mode if it still
  // accepts data.
  const BOOL ended = WriteCommand(channel, "\x1B*r0C", {});
  return ok && ended ? TRUE : FALSE;
}

}  // namespace kodo5e
