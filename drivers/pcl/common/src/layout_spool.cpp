// The layout route: page files in the job's own folder, and their replay in layout order.
#include "pclcommon/layout_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "pclcommon/format.h"
#include "platform/paths.h"

namespace pcl {
namespace {

// ReplayReverse picks a slot by page position within a sheet's two sides, so 16 slots cover up to
// eight pages a side. The booklet replay uses four positions.
constexpr std::size_t kPcl5eSideCommands = 16;
constexpr std::size_t kPclXlSideCommands = 4;

std::string PageFileName(const LayoutSpool& spool, int32_t page) {
  return spool.folder + "/" + std::to_string(page) + ".txt";
}

// A write may take only part of the bytes or be interrupted by a signal, so it goes on from where
// it stopped; a write that takes nothing counts as failure.
bool WriteWholeFile(int fd, const void* bytes, std::size_t length) {
  const auto* at = static_cast<const char*>(bytes);
  while (length > 0) {
    const ssize_t done = ::write(fd, at, length);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    at += done;
    length -= static_cast<std::size_t>(done);
  }
  return true;
}

void ClosePageFile(LayoutSpool& spool) {
  if (spool.pageFile >= 0) ::close(spool.pageFile);
  spool.pageFile = -1;
}

bool OpenPageFile(LayoutSpool& spool) {
  const std::string name = PageFileName(spool, spool.pageCounter);
  // O_EXCL makes an existing file of that name an error, so a page is never appended to or written
  // over another one.
  spool.pageFile = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  return spool.pageFile >= 0;
}

bool WriteToPage(LayoutSpool& spool, const void* bytes, DWORD length) {
  return spool.pageFile >= 0 && WriteWholeFile(spool.pageFile, bytes, length);
}

// Appends to a section; false (nothing appended) when it would outgrow its bound.
bool AppendBounded(std::string& section, const void* bytes, DWORD length, std::size_t bound) {
  if (section.size() + length > bound) return false;
  section.append(static_cast<const char*>(bytes), length);
  return true;
}

// Ends the spool whatever its state: closes an open page file, then removes the folder with any
// pages not replayed. Clearing the channel's pointer makes a second call do nothing.
void Free(PclChannel& channel) {
  LayoutSpool* spool = channel.layoutSpool;
  if (spool == nullptr) return;
  ClosePageFile(*spool);
  std::error_code ignored;
  std::filesystem::remove_all(spool->folder, ignored);
  delete spool;
  channel.layoutSpool = nullptr;
}

// For counts from 0 up: 5 to a multiple of 4 gives 8, while 8 and 0 stay as they are.
int32_t RoundUp(int32_t value, int32_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// One replay: the pages in layout order through a buffer of its own to the replay printer.
class Replay {
 public:
  explicit Replay(LayoutSpool& spool) : spool_(spool), printer_(spool.replayPrinter) {}

  bool Write(const void* bytes, std::size_t length) {
    // An empty section or command counts as written, so callers need not test for one.
    if (length == 0) return true;
    return BufferedWrite(output_, printer_, bytes, static_cast<DWORD>(length), nullptr) != FALSE;
  }
  bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
  // The flush is what sends the last buffered bytes; without it the end of the job would stay in
  // this object's buffer.
  bool Finish() { return Write(spool_.trailerBytes) && FlushToPrinter(output_, printer_) != FALSE; }

  // The page's file, read in pieces, sent and removed.
  bool PageFile(int32_t page) {
    const std::string name = PageFileName(spool_, page);
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    char piece[kPageReadPiece];
    for (;;) {
      const ssize_t got = ::read(fd, piece, sizeof piece);
      if (got < 0 && errno == EINTR) continue;
      // At the end of the file the count is 0, which Write accepts, so the loop leaves through the
      // test below with success.
      if (got < 0 || !Write(piece, static_cast<std::size_t>(got))) {
        ok = false;
        break;
      }
      if (got == 0) break;
    }
    ::close(fd);
    ::unlink(name.c_str());
    return ok;
  }

  bool SideCommand(int32_t position, int32_t page) {
    // Having nothing to send is success; false means only that the write failed. Both
    // SetSideCommand and RecordPageOffsets set the recorded flag, and without it no command goes
    // out.
    if (spool_.offsetsRecorded != 1 || position < 0 || static_cast<std::size_t>(position) >= spool_.sideCommands.size())
      return true;
    // For Pcl5e a filler page past the last real one gets no command; the other driver still sends
    // it.
    if (spool_.driver == LayoutDriver::Pcl5e && page > spool_.pageCounter) return true;
    const char* text = spool_.sideCommands[static_cast<std::size_t>(position)].data();
    return Write(text, std::strlen(text));
  }

  // kodo5e: the page's registration offsets, the top one negated on a back side.
  bool PageOffsets(int32_t index, bool backSide) {
    // The index counts from 0, one below the page number. Filler pages and pages beyond the
    // recorded offsets are passed over as success.
    if (spool_.offsetsRecorded != 1 || index < 0 || index >= spool_.pageCounter ||
        static_cast<std::size_t>(index) >= spool_.leftOffsets.size())
      return true;
    const int32_t top = spool_.topOffsets[static_cast<std::size_t>(index)];
    char command[64];
    const int length = FormatPcl(command, "\x1B&l%dU\x1B&l%dZ",
                                 {spool_.leftOffsets[static_cast<std::size_t>(index)], backSide ? -top : top});
    return length > 0 && Write(command, static_cast<std::size_t>(length));
  }

 private:
  LayoutSpool& spool_;
  HANDLE printer_;
  PclOutput output_{};
};

// Replays a real page from its file. The up to three filler pages have none, so the saved commands
// open or close their side instead. With 5 pages rounded to 8, pages 8 and 6 send the sheet end,
// and page 7 sends the page start that opens the side it shares with page 2.
bool BookletPage(Replay& replay, const LayoutSpool& spool, int32_t page, int32_t rounded) {
  if (page <= spool.pageCounter) return replay.PageFile(page);
  if ((page == rounded || page == rounded - 2) && !replay.Write(spool.sheetEndBytes)) return false;
  if (page == rounded - 1 && !replay.Write(spool.pageStartBytes)) return false;
  return true;
}

bool ReplayBooklet(LayoutSpool& spool, bool reverse) {
  Replay replay(spool);
  if (!replay.Write(spool.headerBytes)) return false;
  // Each sheet carries four pages, so the count is filled up to a multiple of four.
  const int32_t rounded = RoundUp(spool.pageCounter, 4);
  spool.bookletCount = rounded;
  // An unset fourth command takes over the second one.
  if (spool.driver == LayoutDriver::PclXl && spool.sideCommands[3][0] == '\0')
    spool.sideCommands[3] = spool.sideCommands[1];
  for (int32_t s = 0; s < rounded / 4; ++s) {
    // With 8 pages the forward order is 1, 8, 7, 2 and then 3, 6, 5, 4; the reverse order is 7, 2,
    // 1, 8 and then 5, 4, 3, 6. In each row the first two positions are one side of the sheet and
    // the last two the other.
    const int32_t pages[4] = {reverse ? rounded - 1 - 2 * s : 2 * s + 1, reverse ? 2 * s + 2 : rounded - 2 * s,
                              reverse ? 2 * s + 1 : rounded - 2 * s - 1, reverse ? rounded - 2 * s : 2 * s + 2};
    for (int32_t position = 0; position < 4; ++position) {
      const int32_t page = pages[position];
      const bool ready = spool.driver == LayoutDriver::Pcl5e ? replay.PageOffsets(page - 1, position >= 2)
                                                             : replay.SideCommand(position, page);
      if (!ready || !BookletPage(replay, spool, page, rounded)) return false;
    }
  }
  return replay.Finish();
}

// Replays a real page from its file, or ends the sides that filler pages leave open. ReplayReverse
// calls it for each page number up to the rounded count.
bool ReversePage(Replay& replay, const LayoutSpool& spool, int32_t page, int32_t rounded, int32_t perSheet,
                 bool duplex) {
  const int32_t count = spool.pageCounter;
  if (page <= count) return replay.PageFile(page);
  if (spool.driver == LayoutDriver::Pcl5e) {
    // With 5 pages, two to a side and duplex, the count is rounded to 8: page 8 ends the blank
    // back and page 6 ends the half-filled front. With 7 pages only page 8 matches, so the command
    // goes out once.
    if (page == rounded || (duplex && page == count + 1 && page % (2 * perSheet) <= perSheet))
      return replay.Write(spool.sheetEndBytes);
    return true;
  }
  // The last side has no real page here, so it needs both a start and an end. With 5 pages, two to
  // a side, 5 % 4 is 1 and page 8 sends the pair; with 7 pages the remainder is 3 and the side
  // already has page 7.
  if (page == rounded && duplex && count % (2 * perSheet) <= perSheet &&
      !(replay.Write(spool.pageStartBytes) && replay.Write(spool.sheetEndBytes)))
    return false;
  // Closes a side that real pages only partly fill, at its first filler page.
  if (count % perSheet != 0 && page == count + 1) return replay.Write(spool.sheetEndBytes);
  return true;
}

bool ReplayReverse(LayoutSpool& spool, int32_t perSheet, bool duplex) {
  Replay replay(spool);
  if (!replay.Write(spool.headerBytes)) return false;
  // At least one page a side; zero would divide by zero in RoundUp and keep the loop below from
  // advancing.
  perSheet = std::max(perSheet, 1);
  const int32_t rounded = RoundUp(spool.pageCounter, duplex ? 2 * perSheet : perSheet);
  spool.reverseCount = rounded;
  // Walks the sides from last to first but keeps the page order within each: 5 pages, two to a
  // side and duplex, run 7 8, 5 6, 3 4, 1 2.
  for (int32_t first = rounded - perSheet + 1; first >= 1; first -= perSheet) {
    for (int32_t page = first; page < first + perSheet; ++page) {
      if (spool.driver == LayoutDriver::Pcl5e && duplex && perSheet > 1 &&
          !replay.SideCommand((page - 1) % (2 * perSheet), page))
        return false;
      if (!ReversePage(replay, spool, page, rounded, perSheet, duplex)) return false;
    }
  }
  return replay.Finish();
}

}  // namespace

BOOL StartLayoutSpool(PclChannel& channel, LayoutDriver driver) {
  // A spool left over from an earlier job is dropped along with its folder before a new one is
  // made.
  Free(channel);
  auto* spool = new (std::nothrow) LayoutSpool{};
  if (spool == nullptr) return FALSE;
  spool->driver = driver;
  // While pages are collected this is the number of the next page file, one more than the pages
  // begun; EndLayoutSpool turns it into the count.
  spool->pageCounter = 1;
  spool->pageFile = -1;
  spool->sideCommands.resize(driver == LayoutDriver::Pcl5e ? kPcl5eSideCommands : kPclXlSideCommands);
  if (driver == LayoutDriver::Pcl5e) {
    spool->leftOffsets.assign(128, 0);
    spool->topOffsets.assign(128, 0);
  }
  try {
    std::string pattern = (platform::KnownFolder(platform::Folder::Temp) / "WBLXXXXXX").string();
    // mkdtemp replaces the X characters in place, so the pattern then holds the name of the new
    // folder.
    if (::mkdtemp(pattern.data()) == nullptr) {
      delete spool;
      return FALSE;
    }
    spool->folder = pattern;
  } catch (const std::exception&) {
    delete spool;
    return FALSE;
  }
  // The channel gets the spool only once its folder exists, so a failed start leaves it with none.
  channel.layoutSpool = spool;
  return TRUE;
}

BOOL LayoutSpoolWrite(PclChannel* channel, int32_t op, const void* bytes, DWORD length) {
  if (channel == nullptr || channel->layoutSpool == nullptr || (bytes == nullptr && length > 0)) return FALSE;
  LayoutSpool& spool = *channel->layoutSpool;
  // A failure sticks: later writes are refused, and EndLayoutSpool then sends nothing instead of a
  // job with gaps.
  if (spool.failed) return FALSE;
  bool ok = true;
  switch (op) {
    case kLayoutHeader:
      ok = AppendBounded(spool.headerBytes, bytes, length, kHeaderBound);
      break;
    case kLayoutPageStart:
      // A further page start while the file is open adds to the same page and doesn't advance the
      // counter.
      if (spool.pageFile < 0) {
        ok = OpenPageFile(spool);
        ++spool.pageCounter;
      }
      // The first page start that is short enough is kept, so the replay can open a side for
      // filler pages.
      if (spool.pageStartBytes.empty() && length > 0 && length < kSavedCommandBound)
        spool.pageStartBytes.assign(static_cast<const char*>(bytes), length);
      ok = ok && WriteToPage(spool, bytes, length);
      break;
    case kLayoutPageEnd:
      // Tells EndLayoutSpool that there is at least one finished page to replay.
      spool.pageDone = 1;
      ClosePageFile(spool);
      break;
    case kLayoutPageBody:
      ok = WriteToPage(spool, bytes, length);
      break;
    case kLayoutSheetEnd:
      // The end of an unfinished last sheet, after its page file closed, is only remembered: the
      // replay ends that sheet.
      ok = spool.pageFile < 0 || WriteToPage(spool, bytes, length);
      if (spool.sheetEndBytes.empty() && length > 0 && length < kSavedCommandBound)
        spool.sheetEndBytes.assign(static_cast<const char*>(bytes), length);
      break;
    case kLayoutJobEnd:
      ok = AppendBounded(spool.trailerBytes, bytes, length, kSavedCommandBound);
      break;
    case kLayoutPrinter:
      // The bytes here are the printer handle itself, not data for the page; the replay writes to
      // that handle.
      ok = length == sizeof(HANDLE);
      if (ok) std::memcpy(&spool.replayPrinter, bytes, sizeof(HANDLE));
      break;
    default:
      break;
  }
  if (!ok) spool.failed = true;
  return ok ? TRUE : FALSE;
}

// Replays the collected pages and frees the spool whether or not that worked. A job without a
// finished page sends nothing and still succeeds.
BOOL EndLayoutSpool(PclChannel& channel) {
  LayoutSpool* spool = channel.layoutSpool;
  if (spool == nullptr) return FALSE;
  ClosePageFile(*spool);
  // From the next page's number to the number of pages: after three pages the counter stands at 4
  // and becomes 3. The replays rely on this.
  --spool->pageCounter;
  bool ok = !spool->failed;
  if (ok && spool->pageDone == 1) {
    // Booklet printing takes precedence and uses the reverse setting only to choose its page
    // order. A duplex mode other than 1 counts as two-sided.
    ok = channel.bookletPrint != 0 ? ReplayBooklet(*spool, channel.reverseOrder != 0)
                                   : ReplayReverse(*spool, channel.pagesPerSheet, channel.duplexMode != 1);
  }
  Free(channel);
  return ok ? TRUE : FALSE;
}

void DiscardLayoutSpool(PclChannel& channel) { Free(channel); }

void RecordPageOffsets(PclChannel& channel, int32_t index, int32_t left, int32_t top) {
  LayoutSpool* spool = channel.layoutSpool;
  if (spool == nullptr || index < 0 || spool->driver != LayoutDriver::Pcl5e) return;
  const auto at = static_cast<std::size_t>(index);
  if (at >= spool->leftOffsets.size()) {
    // Grows in steps of 128 entries: index 130 gives (1 + 1) * 128 = 256. New entries are 0.
    const std::size_t size = (at / 128 + 1) * 128;
    try {
      spool->leftOffsets.resize(size, 0);
      spool->topOffsets.resize(size, 0);
    } catch (const std::bad_alloc&) {
      return;
    }
  }
  spool->leftOffsets[at] = left;
  spool->topOffsets[at] = top;
  spool->offsetsRecorded = 1;
}

void SetSideCommand(PclChannel& channel, int32_t position, const char* text) {
  LayoutSpool* spool = channel.layoutSpool;
  if (spool == nullptr || position < 0 || static_cast<std::size_t>(position) >= spool->sideCommands.size()) return;
  auto& slot = spool->sideCommands[static_cast<std::size_t>(position)];
  slot.fill('\0');
  // The text must be strictly shorter than the limit to keep a zero behind it, since SideCommand
  // measures the slot with strlen. A null or too long text leaves the slot empty.
  if (text != nullptr && std::strlen(text) < kSideCommandSize) std::memcpy(slot.data(), text, std::strlen(text));
  spool->offsetsRecorded = 1;
}

BOOL WriteDeviceBytes(PclChannel* channel, const void* bytes, DWORD length) {
  if (channel == nullptr || bytes == nullptr) return FALSE;
  // Without booklet or reverse order the bytes go straight to the buffered printer output.
  // Otherwise they go to the spool, where the channel's current layoutOp decides what they are, so
  // it has to be set before the write.
  if (channel->bookletPrint == 0 && channel->reverseOrder == 0)
    return BufferedWrite(channel->output, channel->printer, bytes, length, nullptr);
  // On the layout route an empty write fails, while the direct route accepts it.
  if (length == 0) return FALSE;
  return LayoutSpoolWrite(channel, channel->layoutOp, bytes, length);
}

BOOL WriteDeviceString(PclChannel* channel, const char* text) {
  if (text == nullptr) return FALSE;
  return WriteDeviceBytes(channel, text, static_cast<DWORD>(std::strlen(text)));
}

}  // namespace pcl
