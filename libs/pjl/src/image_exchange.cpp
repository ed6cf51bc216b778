// InitializeImage / XChgImage / TerminateImage: rendered pages in, one spooled PJL job out.
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "debug_log.h"
#include "export_guard.h"
#include "image_job.h"
#include "pjl_context.h"
#include "platform/atomic_file.h"
#include "platform/error.h"

namespace pjlkit {
namespace {

// Turns rendered pages into one spooled job, held in a single global exchange between calls.
// InitializeImage opens the job or continues that of the same caller, XChgImage checks and codes
// one page at a time, and TerminateImage sends what was held back, ends the job and fetches the
// digest. Ordinary and fax pages are spooled as they come, while booklet pages and TIFF output are
// collected, the latter in one file sent at the end. The calls must come in that order, with the
// PJL context open throughout.
struct ImageExchange {
  std::unique_ptr<JobRecord> job;
  std::size_t firstDataLength = 0;  // bytes of the job's first coded page: the digest's key
};

// Owns the open job; null means none. InitializeImage gives it the finished object, and
// TerminateImage takes it back into a unique_ptr.
ImageExchange* g_pBkImgXChg = nullptr;

// The page records with the password masked, for the log.
void LogRecords(const JobRecord& job) {
  // Works on a copy, so the job's own header keeps its password.
  PAGEHEADER masked = job.header;
  // The whole field is cleared before the mask goes in, or the tail of a password longer than the
  // mask would reach the log.
  std::memset(masked.UserPassword, 0, sizeof masked.UserPassword);
  for (std::size_t i = 0; i + 1 < std::size(debuglog::kPasswordMask); ++i)
    masked.UserPassword[i] = static_cast<WCHAR>(debuglog::kPasswordMask[i]);
  debuglog::Dump("PAGEINFO", &job.info, sizeof job.info);
  debuglog::Dump("PAGEHEADER", &masked, sizeof masked);
  debuglog::Dump("BITMAPFILEHEADER", &job.bitmapHeader, sizeof job.bitmapHeader);
}

// The checks of a page handed over: records complete, sizes that agree with the rows given.
bool PageIsSound(const BYTE* buffer, DWORD cbBuf) {
  if (buffer == nullptr || cbBuf < PAGE_RECORDS_SIZE) {
    debuglog::Line("XChgImage: %u bytes cannot hold the page records\n", cbBuf);
    return false;
  }
  PAGEHEADER header;
  // Copied rather than cast, since the caller's buffer need not be aligned for the record.
  std::memcpy(&header, buffer + sizeof(PAGEINFO), sizeof header);
  const std::size_t rowBytes = cbBuf - PAGE_RECORDS_SIZE;
  if (header.Width < 1 || header.Height < 1) {
    debuglog::Line("XChgImage: page of %d x %d pixels\n", header.Width, header.Height);
    return false;
  }
  const std::size_t pageSize = RowBytes(header.Width) * static_cast<std::size_t>(header.Height);
  // Length counts 62 bytes besides the rows. If RowBytes gives 100 for the width and Height is
  // 200, Length must be 20062 and at least 20000 row bytes must follow; surplus bytes are
  // accepted. The test for less than 62 comes first because the subtraction is unsigned and would
  // wrap.
  if (header.Length < 62 || static_cast<std::size_t>(header.Length) - 62 != pageSize || rowBytes < pageSize) {
    debuglog::Line("XChgImage: Length %d and %zu row bytes do not fit a page of %d x %d\n", header.Length, rowBytes,
                   header.Width, header.Height);
    return false;
  }
  return true;
}

// Codes the page's rows into the open page file (TIFF or MMR).
bool CodeRows(JobRecord& job, const BYTE* rows, bool tiff) {
  void* state = tiff ? static_cast<void*>(job.tiffState) : static_cast<void*>(job.mmrState);
  auto encodeOut = tiff ? &TiffEncodeOut : &FaxEncodeOut;
  if (job.info.BmpRotate == 0) return encodeOut(state, rows, job.header.Height) != FALSE;
  // Turned pages go through the rotation file.
  if (!job.rotationFile.WriteAll(rows, job.pageSize)) return false;
  // ExchangePage has already swapped Width and Height, so these are the sizes of the turned page,
  // while the rotation file holds the rows as they arrived.
  const bool ok = CodeTurnedRows(job.rotationFile, TurnsRight(job.info.BmpRotate, job.header.Paper), job.header.Height,
                                 job.header.Width, job.blockSize, job.rotateState, static_cast<BYTE*>(state), encodeOut,
                                 job.bitmap);
  job.rotationFile.Remove();
  return ok;
}

// Sends the coded page: page lines (job lines first on the first page), then its data block.
bool SpoolPage(ImageExchange& exchange, TempFile& file) {
  JobRecord& job = *exchange.job;
  SetPjlCmd(&job.info, &job.header, FALSE);
  // The coded page is read back by its path, so the file is closed first and removed only after
  // the read.
  file.Close();
  const DataBlock block = ReadFileSetPjlCmd(file.Path());
  file.Remove();
  bool ok = true;
  // Only the first page's block length is kept, as the digest's key. An empty first block fails
  // the page.
  if (job.totalPages == 1) {
    exchange.firstDataLength = block.length;
    ok = block.length != 0;
  }
  // The flush stands on the left of && so that the queued lines go out even when the page has
  // failed.
  return FlushPjlCmd() && ok;
}

bool IsBookletPage(const PAGEINFO& info, const PAGEHEADER& header) {
  // Fax and TIFF output never form booklets, whatever the header asks for.
  return header.MultPagePrint == MULTPAGE_BOOKLET && info.DevId != PI_DEVID_FAX && info.DevId != PI_DEVID_TIF;
}

bool ExchangePage(ImageExchange& exchange, const BYTE* buffer) {
  JobRecord& job = *exchange.job;
  PAGEINFO info;
  PAGEHEADER header;
  // Read into locals first: while a finished booklet is sent, the job's records must still be
  // those of its last page and not of the new one.
  std::memcpy(&info, buffer, sizeof info);
  std::memcpy(&header, buffer + sizeof info, sizeof header);
  if (!job.booklet.empty() && !IsBookletPage(info, header)) {
    // A page that is not a booklet page ends the booklet: its sides go out first.
    const bool sent = BookletSend(job) != FALSE;
    FlushPjlCmd();
    if (!sent) {
      debuglog::Line("XChgImage: the booklet before page %d could not be sent\n", job.totalPages + 1);
      SetLastError(ERROR_GEN_FAILURE);
      return false;
    }
  }
  std::memcpy(&job.info, buffer, sizeof job.info);
  std::memcpy(&job.header, buffer + sizeof job.info, sizeof job.header);
  std::memcpy(&job.bitmapHeader, buffer + sizeof job.info + sizeof job.header, sizeof job.bitmapHeader);
  const BYTE* rows = buffer + PAGE_RECORDS_SIZE;
  // Cannot go below zero, because PageIsSound has refused any Length under 62.
  job.pageSize = static_cast<std::size_t>(job.header.Length) - 62;
  LogRecords(job);

  const bool booklet = IsBookletPage(job.info, job.header);
  if (!booklet) {
    if (job.info.BmpRotate != 0) {
      // A page that arrives 1000 wide and 2000 high is coded as 2000 by 1000. The swap must
      // precede the row width and block size, which describe the turned page.
      std::swap(job.header.Width, job.header.Height);
      if (!job.rotationFile.Create("Rot")) return false;
    }
    job.widthBytes = RowBytes(job.header.Width);
    // Needs the coding the page arrived with, so it has to run before Coding is overwritten with
    // MMR below.
    job.blockSize = BlockSizeFor(job.widthBytes, job.header.Coding, job.pageSize);
  }
  job.totalPages += 1;
  job.header.Coding = static_cast<SHORT>(TAVSEALR_CODING_MMR);

  if (booklet) return AddBookletPage(job, rows);

  const bool tiff = job.info.DevId == PI_DEVID_FAX || job.info.DevId == PI_DEVID_TIF;
  TempFile& file = job.info.DevId == PI_DEVID_FAX   ? job.tiffFile
                   : job.info.DevId == PI_DEVID_TIF ? job.tiffFile
                                                    : job.mmrFile;
  if (job.info.DevId == PI_DEVID_FAX) {
    if (!file.Create("Fax", "ttt")) return false;
  } else if (job.info.DevId == PI_DEVID_TIF) {
    // TIFF output keeps one file open for all pages of the job, so it is created for the first
    // page only; fax and MMR pages each get a new file.
    if (!file.IsOpen() && !file.Create("Tif", "tif")) return false;
  } else if (!file.Create("Mmr")) {
    return false;
  }
  const auto init = tiff ? &TiffEncodeInit : &FaxEncodeInit;
  void* state = tiff ? static_cast<void*>(job.tiffState) : static_cast<void*>(job.mmrState);
  bool ok = init(state, job.header.Width, job.header.Height, TAVSEALR_WHITE_LEVEL,
                 static_cast<USHORT>(job.header.Coding), static_cast<USHORT>(job.header.Resolution), &WriteCallback,
                 &ReadCallback, &SeekCallback, file.Handle()) != FALSE;
  // Rows are coded only after a successful init, but the free call on the next line runs in either
  // case, and its own failure also fails the page.
  ok = ok && CodeRows(job, rows, tiff);
  ok = ((tiff ? TiffEncodeFree(state) : FaxEncodeFree(state)) != FALSE) && ok;
  if (!ok) {
    debuglog::Line("XChgImage: the encoder failed on page %d\n", job.totalPages);
    // The TIFF file stays, since it also holds the pages coded before this one; TerminateImage
    // removes it.
    if (job.info.DevId != PI_DEVID_TIF) file.Remove();
    return false;
  }
  // Nothing is spooled for a TIFF page yet: its pending lines are cleared, and the complete file
  // goes out in TerminateImage.
  if (job.info.DevId == PI_DEVID_TIF) {
    ClearPjlCmd();
    return true;
  }
  return SpoolPage(exchange, file);
}

}  // namespace

// Rounds the block down to whole rows, then raises it to pageSize if it is smaller. For rows of
// 100 bytes, 0x1000000 / 100 is 167772 rows, or 16777200 bytes; with JBIG, 0x20000 / 100 is 1310
// rows, times 128 gives 16768000 bytes. widthBytes must not be 0.
std::size_t BlockSizeFor(std::size_t widthBytes, int incomingCoding, std::size_t pageSize) {
  const std::size_t block = incomingCoding == static_cast<int>(TAVSEALR_CODING_JBIG)
                                ? (0x20000 / widthBytes) * widthBytes * 128
                                : (0x1000000 / widthBytes) * widthBytes;
  return block < pageSize ? pageSize : block;
}

// Rotation 3 turns right for every paper, rotation 1 only for papers 1, 9 and 12; everything else
// turns left.
bool TurnsRight(SHORT rotate, SHORT paper) {
  return rotate == 3 || (rotate == 1 && (paper == 1 || paper == 9 || paper == 12));
}

// Turns the page block by block and feeds each block straight to the encoder, so work never holds
// more than blockSize bytes. The encoder must be initialised for the turned width.
bool CodeTurnedRows(TempFile& file, bool right, LONG height, LONG width, std::size_t blockSize, BYTE* rotateState,
                    BYTE* encoderState, BOOL (*encodeOut)(void*, const BYTE*, LONG), std::vector<BYTE>& work) {
  const std::size_t widthBytes = RowBytes(width);
  std::size_t remaining = widthBytes * static_cast<std::size_t>(height);
  // Height is passed before width because these are turned sizes: the height here is the row width
  // of the page in the file.
  if (RotateInit(rotateState, height, width, &ReadCallback, &SeekCallback, file.Handle()) == FALSE) return false;
  work.resize(std::min(blockSize, remaining));
  while (remaining >= widthBytes) {
    // With rows of 100 bytes, a block of 1000 and 2500 bytes to go, the passes take 10, 10 and 5
    // rows. blockSize must hold at least one row, or remaining would never shrink.
    const LONG rows = static_cast<LONG>(std::min(blockSize, remaining) / widthBytes);
    const BOOL turned =
        right ? RotateOut(rotateState, work.data(), rows) : LeftRotateOut(rotateState, work.data(), rows);
    if (!turned || !encodeOut(encoderState, work.data(), rows)) return false;
    remaining -= static_cast<std::size_t>(rows) * widthBytes;
  }
  return true;
}

}  // namespace pjlkit

using namespace pjlkit;

SUITE_EXPORT BOOL InitializeImage(const WCHAR* documentName, SpoolWriteCallback lpfnSpool, LONG_PTR PrtDev) {
  return Guarded("InitializeImage", FALSE, [&]() -> BOOL {
    debuglog::Line("InitializeImage: start\n");
    const PjlContext* context = Context();
    // Both the spool callback and its PrtDev value must match; the same callback with another
    // PrtDev counts as another caller.
    const bool sameCaller = context != nullptr && context->spoolWrite == lpfnSpool && context->prtDev == PrtDev;
    if (g_pBkImgXChg != nullptr && sameCaller) {
      // The caller's job is open: the following pages continue it.
      g_pBkImgXChg->job->bitmap = {};
      g_pBkImgXChg->job->rotationFile.Remove();
      g_pBkImgXChg->firstDataLength = 0;
      debuglog::Line("InitializeImage: continues the open job\n");
      return TRUE;
    }
    if (g_pBkImgXChg != nullptr || (context != nullptr && !sameCaller)) {
      // A job of another caller (or one left without its PJL context) is stale: it is dropped with
      // its files and pages, and nothing more goes to its spool writer.
      debuglog::Line("InitializeImage: drops the stale job of another caller\n");
      delete g_pBkImgXChg;
      g_pBkImgXChg = nullptr;
      EndPjlCmd();
    }
    auto exchange = std::make_unique<ImageExchange>();
    // Both objects are allocated before the PJL job is started, so running out of memory here
    // leaves no job begun. If InitPjlCmd fails, they are freed on return and the global pointer
    // stays null.
    exchange->job = std::make_unique<JobRecord>();
    if (!InitPjlCmd(documentName, lpfnSpool, PrtDev)) return FALSE;
    g_pBkImgXChg = exchange.release();
    debuglog::Line("InitializeImage: end TRUE\n");
    return TRUE;
  });
}

SUITE_EXPORT BOOL XChgImage(void* pBuffer, DWORD cbBuf) {
  return Guarded("XChgImage", FALSE, [&]() -> BOOL {
    debuglog::Line("XChgImage: start, %u bytes\n", cbBuf);
    // The page is checked last, after the job and its context are known to exist; a refused page
    // changes nothing in the job.
    if (g_pBkImgXChg == nullptr || !g_pBkImgXChg->job || Context() == nullptr ||
        !PageIsSound(static_cast<const BYTE*>(pBuffer), cbBuf)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    bool ok;
    // Caught here so that the end line is still logged; other exceptions go on to the guard. A
    // failed page leaves the job open, and TerminateImage must still be called.
    try {
      ok = ExchangePage(*g_pBkImgXChg, static_cast<const BYTE*>(pBuffer));
    } catch (const std::bad_alloc&) {
      SetLastError(ERROR_OUTOFMEMORY);
      ok = false;
    }
    debuglog::Line("XChgImage: end %s\n", ok ? "TRUE" : "FALSE");
    return ok ? TRUE : FALSE;
  });
}

SUITE_EXPORT BOOL TerminateImage(WCHAR* digest) {
  return Guarded("TerminateImage", FALSE, [&]() -> BOOL {
    debuglog::Line("TerminateImage: start\n");
    if (g_pBkImgXChg == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // From here every way out, exceptions included, frees the job, and the next InitializeImage
    // finds none open.
    std::unique_ptr<ImageExchange> exchange(g_pBkImgXChg);
    g_pBkImgXChg = nullptr;
    if (Context() == nullptr) {
      // The PJL context was ended under the job: its pages are dropped with it.
      debuglog::Line("TerminateImage: no PJL context, the job is discarded\n");
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    JobRecord& job = *exchange->job;
    job.bitmap = {};
    job.rotationFile.Remove();
    DWORD failure = ERROR_SUCCESS;  // what lost pages of the job
    // Running out of memory is noted rather than passed on, so the job's end lines are still sent
    // and its context still ended.
    try {
      if (!job.booklet.empty()) {
        if (!BookletSend(job)) failure = ERROR_GEN_FAILURE;
      } else if (job.totalPages > 0 && job.info.DevId == PI_DEVID_TIF) {
        // Closed before the read by path, as for single pages. ReadWholeFile answers true on an
        // error, so the sending stands in the else branch.
        job.tiffFile.Close();
        std::string bytes;
        if (platform::ReadWholeFile(job.tiffFile.Path(), bytes, std::numeric_limits<std::size_t>::max())) {
          debuglog::Line("TerminateImage: the TIFF output file cannot be read\n");
          failure = ERROR_READ_FAULT;
        } else {
          SpoolDirect(bytes.data(), bytes.size());
        }
        job.tiffFile.Remove();
      }
    } catch (const std::bad_alloc&) {
      debuglog::Line("TerminateImage: no memory for the job's end\n");
      failure = ERROR_OUTOFMEMORY;
    }
    exchange->job.reset();  // deletes every booklet and temporary file left
    SetPjlCmdEnd();
    FlushPjlCmd();
    // Must come before EndPjlCmd, since the digest reads the password from the context. The
    // caller's buffer needs 65 characters; its result does not affect the return value.
    if (digest != nullptr) GetDigest2(digest, 65, static_cast<DWORD>(exchange->firstDataLength));
    EndPjlCmd();
    // Set after the closing calls, which could otherwise replace the error. The job is over even
    // when FALSE is returned, so the call cannot be repeated for it.
    if (failure != ERROR_SUCCESS) SetLastError(failure);
    debuglog::Line("TerminateImage: end %s\n", failure != ERROR_SUCCESS ? "FALSE" : "TRUE");
    return failure != ERROR_SUCCESS ? FALSE : TRUE;
  });
}
