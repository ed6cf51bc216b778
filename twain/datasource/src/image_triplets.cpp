// The image group's triplets: what the application learns of the current image and the three
// transfers (native, memory, file) that hand it over.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "twain_datasource/capabilities.h"
#include "twain_datasource/page_bitmap.h"
#include "twain_datasource/progress.h"
#include "twain_datasource/source_state.h"
#include "twain_datasource/transfer_queue.h"

namespace tavds {
namespace {

// Response tables kept for the life of the module, all zero until the application sets or resets
// them.
TW_ELEMENT8 g_grayResponse[256];
TW_ELEMENT8 g_rgbResponse[256];

// Dots per inch of pixels per metre, rounded up.
TW_FIX32 Dpi(LONG pixelsPerMetre) {
  // An inch is 0.0254 m, hence 254 / 10000. Rounding up undoes the truncation made when the header
  // was written: 600 dpi is stored as 23622 pixels per metre, 23622 * 254 = 5999988, and adding
  // 9999 before the division gives 600 again, not 599. The product is 64-bit because it can exceed
  // a LONG.
  const std::int64_t scaled = std::int64_t{pixelsPerMetre} * 254;
  return FloatToFix32(static_cast<float>((scaled + 9999) / 10000));
}

// Describes the current image from its bitmap header, and only in state 600. The record is built
// locally and copied out whole, so a refused call leaves the caller's memory untouched.
TW_UINT16 ImageInfo(TW_UINT16 msg, TW_MEMREF data) {
  if (msg != MSG_GET) return FailCall(TWCC_BADPROTOCOL);
  if (State().dsState != 600) return FailCall(TWCC_SEQERROR);
  if (!data) return FailCall(TWCC_BADVALUE);
  const BITMAPINFOHEADER& header = CurrentBitmap().header;
  TW_IMAGEINFO info{};
  info.XResolution = Dpi(header.biXPelsPerMeter);
  info.YResolution = Dpi(header.biYPelsPerMeter);
  info.ImageWidth = header.biWidth;
  info.ImageLength = header.biHeight;
  info.BitsPerPixel = static_cast<TW_INT16>(header.biBitCount);
  // 24-bit pixels are three samples of 8 bits; 1 and 8-bit pixels are a single sample as wide as
  // the pixel.
  if (header.biBitCount > 23) {
    info.SamplesPerPixel = 3;
    info.BitsPerSample[0] = info.BitsPerSample[1] = info.BitsPerSample[2] = 8;
  } else {
    info.SamplesPerPixel = 1;
    info.BitsPerSample[0] = static_cast<TW_INT16>(header.biBitCount);
  }
  info.Planar = FALSE;
  info.PixelType = static_cast<TW_INT16>(CurrentPixelType());
  info.Compression = TWCP_NONE;
  std::memcpy(data, &info, sizeof info);
  return TWRC_SUCCESS;
}

TW_UINT16 ImageLayout(TW_UINT16 msg, TW_MEMREF data) {
  // These two return before the null check, so they need no data and leave the layout unchanged.
  if (msg == MSG_SET || msg == MSG_RESET) return TWRC_SUCCESS;
  if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT) return FailCall(TWCC_BADPROTOCOL);
  if (!data) return FailCall(TWCC_BADVALUE);
  // Left and top stay zero, so right and bottom are the page's physical width and height.
  TW_IMAGELAYOUT layout{};
  layout.Frame.Right = FloatToFix32(CurrentPhysicalWidth());
  layout.Frame.Bottom = FloatToFix32(CurrentPhysicalHeight());
  layout.DocumentNumber = 1;
  layout.PageNumber = static_cast<TW_UINT32>(CurrentQueuePage());
  layout.FrameNumber = 1;
  std::memcpy(data, &layout, sizeof layout);
  return TWRC_SUCCESS;
}

// What every transfer does once the image has gone: the progress, the delete after download of
// a document's last page, the next page.
TW_UINT16 TransferDone() {
  ProgressPageDone();
  DeleteAfterDownloadIfLast();
  AdvanceTransfer();
  // A memory transfer may arrive here in state 700; going back to 600 makes the next one open its
  // image afresh.
  State().dsState = 600;
  return TWRC_XFERDONE;
}

TW_UINT16 NativeTransfer(TW_UINT16 msg, TW_MEMREF data) {
  if (msg != MSG_GET) return FailCall(TWCC_BADPROTOCOL);
  if (State().dsState != 600) return FailCall(TWCC_SEQERROR);
  if (!data) return FailCall(TWCC_BADVALUE);
  // The DIB is a separate copy of the image, so flipping it leaves the stored rows in their own
  // order.
  if (!LoadCurrentDib()) return FailCall(TWCC_BADPROTOCOL);
  FlipDibRows();
  // Taking the handle clears the module's own reference, so a later FreeDib cannot free memory the
  // application now owns.
  const HGLOBAL dib = TakeCurrentDib();
  std::memcpy(data, &dib, sizeof dib);
  return TransferDone();
}

// Starts a new image's first strip: at the rows held in memory, or the bitmap file opened at its
// pixels.
bool OpenMemoryTransfer() {
  // Strips are read straight from the rows or the file, so a DIB left from an earlier transfer is
  // only dead weight.
  FreeDib();
  ResetMemoryTransfer();
  const CurrentImage& image = CurrentBitmap();
  const BITMAPINFOHEADER& header = image.header;
  if ((image.path.empty() && !image.inMemory) || header.biHeight <= 0) return false;
  MemoryTransferPosition& position = MemoryPosition();
  if (image.inMemory) {
    position.inMemory = true;
  } else {
    // The palette has 4 bytes per entry and 2 to the power of the bit count entries: 8 bytes at 1
    // bit, 1024 at 8 bits. With 54 bytes of headers the pixels start at 62, 1078, or 54 for 24
    // bits.
    const long palette = header.biBitCount > 8 ? 0 : 4L << header.biBitCount;
    position.file = std::fopen(image.path.c_str(), "rb");
    if (!position.file || std::fseek(position.file, 54 + palette, SEEK_SET) != 0) {
      ResetMemoryTransfer();
      return false;
    }
  }
  // The row size includes the padding to 4 bytes, because the image size counts padded rows.
  position.bytesPerRow = header.biSizeImage / static_cast<DWORD>(header.biHeight);
  position.bytesRemaining = header.biSizeImage;
  // MemoryTransfer divides by this value, so an image with empty rows is refused here.
  return position.bytesPerRow != 0;
}

// Blue, green, red to red, green, blue in each pixel of `rows` rows.
void SwapRedAndBlue(std::uint8_t* rows, TW_UINT32 count, TW_UINT32 bytesPerRow, TW_UINT32 width) {
  for (TW_UINT32 row = 0; row < count; ++row) {
    // Each row starts from its own offset, since padding may follow the last pixel: 101 pixels
    // take 303 bytes of a 304-byte row.
    std::uint8_t* pixel = rows + std::size_t{row} * bytesPerRow;
    for (TW_UINT32 x = 0; x < width; ++x, pixel += 3) std::swap(pixel[0], pixel[2]);
  }
}

// Hands over the image in strips of whole rows, one per call. The first call, in state 600, opens
// the source; while bytes remain the state is 700 and each call carries on from the saved
// position. The last strip returns through TransferDone. With 10 rows of 304 bytes and a buffer of
// 1000, three calls deliver 3 rows (912 bytes) each and the fourth delivers the last row.
TW_UINT16 MemoryTransfer(TW_UINT16 msg, TW_MEMREF data) {
  if (msg != MSG_GET) return FailCall(TWCC_BADPROTOCOL);
  const int state = State().dsState;
  if (state != 600 && state != 700) return FailCall(TWCC_SEQERROR);
  auto* transfer = static_cast<TW_IMAGEMEMXFER*>(data);
  if (!transfer || !transfer->Memory.TheMem) return FailCall(TWCC_BADVALUE);
  const BITMAPINFOHEADER& header = CurrentBitmap().header;
  // Must come before the division by the height just below.
  if (header.biHeight <= 0) return FailCall(TWCC_OPERATIONERROR);
  // A buffer too small for one row could never make progress: refused, the state kept.
  if (transfer->Memory.Length < header.biSizeImage / static_cast<DWORD>(header.biHeight))
    return FailCall(TWCC_BADVALUE);
  // Opening only in state 600 keeps the position of a transfer already under way.
  if (state == 600 && !OpenMemoryTransfer()) return FailCall(TWCC_OPERATIONERROR);
  MemoryTransferPosition& position = MemoryPosition();
  if (!position.file && !position.inMemory) return FailCall(TWCC_OPERATIONERROR);
  // Rounded down to whole rows, so a strip never ends inside a row; the unused end of the buffer
  // is not written.
  const TW_UINT32 rowsFit = transfer->Memory.Length / position.bytesPerRow;
  const TW_UINT32 bytes = std::min(position.bytesRemaining, rowsFit * position.bytesPerRow);
  transfer->Compression = TWCP_NONE;
  transfer->BytesPerRow = position.bytesPerRow;
  transfer->Columns = static_cast<TW_UINT32>(header.biWidth);
  transfer->XOffset = 0;
  // The strip's first row is the number of rows delivered before it, so this is set before the
  // counter grows.
  transfer->YOffset = position.rowsDelivered;
  auto* buffer = static_cast<std::uint8_t*>(transfer->Memory.TheMem);
  // The bytes already handed over are the offset into the rows in memory; an open file keeps its
  // own position between calls.
  const bool read = position.inMemory ? CopyCurrentRows(header.biSizeImage - position.bytesRemaining, buffer, bytes)
                                      : std::fread(buffer, 1, bytes, position.file) == bytes;
  if (!read) {
    ResetMemoryTransfer(true);
    return FailCall(TWCC_OPERATIONERROR);
  }
  transfer->BytesWritten = bytes;
  transfer->Rows = bytes / position.bytesPerRow;
  // Bitmap pixels are stored blue first, while the application receives them red first. The swap
  // runs on the caller's buffer, so the source rows stay as they are.
  if (header.biBitCount == 24) SwapRedAndBlue(buffer, transfer->Rows, position.bytesPerRow, transfer->Columns);
  position.rowsDelivered += transfer->Rows;
  position.bytesRemaining -= bytes;
  // Bytes left over mean another strip: the application sees plain success and calls again, and
  // only the last strip reports the transfer as done.
  if (position.bytesRemaining > 0) {
    State().dsState = 700;
    return TWRC_SUCCESS;
  }
  ResetMemoryTransfer(true);
  return TransferDone();
}

TW_UINT16 FileTransfer(TW_UINT16 msg) {
  if (msg != MSG_GET) return FailCall(TWCC_BADPROTOCOL);
  const std::string_view target = State().fileTransferTarget;
  // The bitmap is written only to a name ending in exactly ".bmp".
  if (target.size() < 4 || target.substr(target.size() - 4) != ".bmp") return FailCall(TWCC_BADPROTOCOL);
  if (!LoadCurrentDib()) return FailCall(TWCC_BADPROTOCOL);
  // Stored rows run top first, but a bitmap file with a positive height holds the bottom row
  // first.
  FlipDibRows();
  // Frees the DIB whether or not the write succeeds, so nothing has to be released here on
  // failure.
  if (!WriteDibFile(std::string(target))) return FailCall(TWCC_BADPROTOCOL);
  State().condition = TWCC_SUCCESS;
  return TransferDone();
}

TW_UINT16 Palette(TW_UINT16 msg, TW_MEMREF data) {
  // The state is checked before the message, so even the messages that do nothing fail outside
  // these three states.
  if (!In(State().dsState, {400, 500, 600})) return FailCall(TWCC_SEQERROR);
  if (msg == MSG_GETDEFAULT || msg == MSG_SET || msg == MSG_RESET) return TWRC_SUCCESS;
  if (msg != MSG_GET) return FailCall(TWCC_BADPROTOCOL);
  if (!data) return FailCall(TWCC_BADVALUE);
  const WORD bits = CurrentBitmap().header.biBitCount;
  TW_PALETTE8 palette{};
  // No image, or 24 bits: no palette (and no ramp to divide).
  palette.NumColors = bits == 0 || bits > 8 ? 0 : static_cast<TW_UINT16>(1u << bits);
  palette.PaletteType = TWPA_RGB;
  for (int i = 0; i < palette.NumColors; ++i) {
    // An even ramp from black to white: 2 colours give a step of 255 and the levels 0 and 255, 256
    // colours give a step of 1.
    const auto level = static_cast<TW_UINT8>(i * (255 / (palette.NumColors - 1)));
    palette.Colors[i] = TW_ELEMENT8{static_cast<TW_UINT8>(i), level, level, level};
  }
  std::memcpy(data, &palette, sizeof palette);
  return TWRC_SUCCESS;
}

// Taking the table as an array reference keeps its length in the type, so `sizeof table` below is
// the whole table and not a pointer.
TW_UINT16 Response(TW_ELEMENT8 (&table)[256], TW_UINT16 msg, TW_MEMREF data) {
  if (msg == MSG_SET) {
    // For a set, data must point at 256 full elements, as all of them are copied.
    if (!data) return FailCall(TWCC_BADVALUE);
    std::memcpy(table, data, sizeof table);
  } else if (msg == MSG_RESET) {
    for (int i = 0; i < 256; ++i) {
      // Reset makes the identity response: each channel of entry i is i itself.
      const auto value = static_cast<TW_UINT8>(i);
      table[i] = TW_ELEMENT8{value, value, value, value};
    }
  }
  return TWRC_SUCCESS;
}

// The source knows nothing of its colours in CIE terms: a fixed record of XYZ with identity
// stages, the D65 white point and a black point of zero.
TW_UINT16 CieColor(TW_MEMREF data) {
  if (!data) return FailCall(TWCC_BADVALUE);
  TW_CIECOLOR color{};
  color.ColorSpace = TWPT_CIEXYZ;
  color.LowEndian = 1;
  color.DeviceDependent = 0;
  color.VersionNumber = 1;
  for (TW_TRANSFORMSTAGE* stage : {&color.StageABC, &color.StageLMN}) {
    for (int channel = 0; channel < 3; ++channel) {
      TW_DECODEFUNCTION& decode = stage->Decode[channel];
      decode.EndIn = FloatToFix32(1.0f);
      decode.EndOut = FloatToFix32(1.0f);
      decode.Gamma = FloatToFix32(1.0f);
      // Only the diagonal is set; the rest of the matrix stays zero from the initialisation, which
      // makes it the identity.
      stage->Mix[channel][channel] = FloatToFix32(1.0f);
    }
  }
  color.WhitePoint = {FloatToFix32(0.9505f), FloatToFix32(1.0f), FloatToFix32(1.089f)};
  color.WhitePaper = color.WhitePoint;
  std::memcpy(data, &color, sizeof color);
  return TWRC_SUCCESS;
}

}  // namespace

// Routes a triplet by its data type to the handler, which checks message, state and pointer itself
// where it needs to. The file transfer gets no data, because its target name is held in the source
// state.
TW_UINT16 ImageGroup(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  switch (dat) {
    case DAT_IMAGEINFO:
      return ImageInfo(msg, data);
    case DAT_IMAGELAYOUT:
      return ImageLayout(msg, data);
    case DAT_IMAGENATIVEXFER:
      return NativeTransfer(msg, data);
    case DAT_IMAGEMEMXFER:
      return MemoryTransfer(msg, data);
    case DAT_IMAGEFILEXFER:
      return FileTransfer(msg);
    case DAT_PALETTE8:
      return Palette(msg, data);
    case DAT_GRAYRESPONSE:
      return Response(g_grayResponse, msg, data);
    case DAT_RGBRESPONSE:
      return Response(g_rgbResponse, msg, data);
    case DAT_CIECOLOR:
      return CieColor(data);
    case DAT_JPEGCOMPRESSION:
      return TWRC_SUCCESS;
    default:
      return FailCall(TWCC_BADPROTOCOL, false);
  }
}

}  // namespace tavds
