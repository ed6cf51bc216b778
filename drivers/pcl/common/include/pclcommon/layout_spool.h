#pragma once

// The layout route of the output channel: a job printed as a booklet or in reverse page order
// writes each page to a file of its own, and at the end of the job the page files are read back in
// the order the layout needs and sent to the printer.
//
// Each job gets a folder of its own (mode 0700) under the platform's temporary folder; page files
// are created exclusively, never through a link, readable by the user alone, and everything is
// removed when the job ends, is abandoned or its context ends. A page write that is lost, or a
// header or trailer beyond its bound, fails the write and the job: the end of the job then sends
// nothing and answers false.
//
// What the next write belongs to is the channel's layoutOp (LayoutOp below).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pclcommon/output.h"

namespace pcl {

enum LayoutOp : int32_t {
  kLayoutHeader = 0,     // bytes before the first page
  kLayoutPageStart = 1,  // opens the next page file when none is open
  kLayoutPageEnd = 2,    // closes the page file: a page was completed
  kLayoutPageBody = 3,
  kLayoutSheetEnd = 4,  // the last page of a sheet and the page's end commands
  kLayoutJobEnd = 5,    // the trailer
  kLayoutPrinter = 6,   // the bytes are the printer handle of the replay
};

// The drivers differ in their side commands and in how a reverse replay pads missing pages.
enum class LayoutDriver { Pcl5e, PclXl };

inline constexpr std::size_t kHeaderBound = 1024;
inline constexpr std::size_t kSavedCommandBound = 256;  // page start, sheet end, trailer
inline constexpr std::size_t kSideCommandSize = 64;
inline constexpr std::size_t kPageReadPiece = 500;

struct LayoutSpool {
  LayoutDriver driver;
  std::string headerBytes;
  std::string pageStartBytes;  // the first non-empty page start write of the job
  int32_t bookletCount;        // pages rounded up to a multiple of 4 at booklet replay
  int32_t pageCounter;         // the next page file's number; after the job end, the page count
  std::string folder;          // the job's own folder
  int pageFile;                // descriptor of the page file being written, -1 when none
  std::string sheetEndBytes;   // the first sheet end write of the job
  std::string trailerBytes;
  int32_t pageDone;
  HANDLE replayPrinter;
  std::vector<std::array<char, kSideCommandSize>> sideCommands;  // per position in a sheet
  std::vector<int32_t> leftOffsets, topOffsets;                  // kodo5e: per page, decipoints
  int32_t offsetsRecorded;
  int32_t reverseCount;
  bool failed;  // a write was lost: the job sends nothing
};

// Makes the job's spool record and folder; false (nothing left behind) when that fails.
BOOL StartLayoutSpool(PclChannel& channel, LayoutDriver driver);

// Takes the bytes as the op says; false when there is no spool, a page write is lost or a section
// outgrows its bound.
BOOL LayoutSpoolWrite(PclChannel* channel, int32_t op, const void* bytes, DWORD length);

// At the job's end: replays the pages (booklet, else reverse order) when a page was completed,
// then removes the folder and frees the record. False when the job failed or the replay did.
BOOL EndLayoutSpool(PclChannel& channel);

// Drops the spool without sending anything (an abandoned job, a context that ends without the
// job's end): files, folder and record go.
void DiscardLayoutSpool(PclChannel& channel);

// kodo5e: the registration offsets of a page (0-based), sent before it in the booklet replay.
void RecordPageOffsets(PclChannel& channel, int32_t index, int32_t left, int32_t top);

// The command sent before a page at `position` of its sheet (kodo5e 16 positions, kodoxl 4);
// an empty or oversized text leaves the position without one.
void SetSideCommand(PclChannel& channel, int32_t position, const char* text);

// The write primitive of every command: the direct route, or the page files with the channel's
// current op when the job prints as a booklet or in reverse order (a write of nothing then fails).
BOOL WriteDeviceBytes(PclChannel* channel, const void* bytes, DWORD length);
BOOL WriteDeviceString(PclChannel* channel, const char* text);

}  // namespace pcl
