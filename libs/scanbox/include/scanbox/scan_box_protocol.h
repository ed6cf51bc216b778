#pragma once

// The vocabulary of the device's scan box protocol, one definition for every host that speaks it
// and for the simulated device: the XML element names by code, the operation codes a USB command
// is announced with, the entry attribute bits, the records written ahead of a request over Still
// Image and the maker's USB vendor id as the device's "MatchingDeviceId" carries it.
#include <cstddef>
#include <string_view>

#include "platform/types.h"

namespace scanbox {

// The 49 element names, NULL-terminated; an element's code is its index.
inline constexpr const char* ScanBoxElementNames[50] = {
    "JOB",         "COMMAND",   "TYPE",         "PARAM",       "CODE",   "ATTRIBUTE",   "FOLDERID",   "PASSWORD",
    "FOLDERNAME",  "FILEID",    "FILENAME",     "TIMESTAMP",   "PAGES",  "DOCUMENTID",  "USERID",     "STATUS",
    "IMAGEPATH",   "SUBJECT",   "USERHANDLE",   "DOCUMENT",    "OWNER",  "DOCTYPE",     "SERVER",     "STRAGE",
    "XPIXEL",      "YPIXEL",    "XRESOLUTION",  "YRESOLUTION", "PAGE",   "RESOLUTION",  "DOCSIZE",    "SCALING",
    "DENSITY",     "ERRORCODE", "ERRORWORDING", "FILE",        "FOLDER", "DATASIZE",    "PAGENUMBER", "ROOTNAME",
    "USERNAME",    "USER",      "PACKET",       "MODE",        "HPIXEL", "HRESOLUTION", "SCAN",       "STORAGE",
    "IMAGEFORMAT", nullptr,
};

// The codes of the elements the hosts write or read.
enum BoxElement : int {
  kJob = 0,
  kCommand = 1,
  kType = 2,
  kParam = 3,
  kCode = 4,
  kAttribute = 5,
  kFolderId = 6,
  kPassword = 7,
  kFolderName = 8,
  kFileId = 9,
  kFileName = 10,
  kTimestamp = 11,
  kPages = 12,
  kXPixel = 24,
  kYPixel = 25,
  kXResolution = 26,
  kYResolution = 27,
  kPage = 28,
  kFile = 35,
  kFolder = 36,
  kDataSize = 37,
  kPageNumber = 38,
  kRootName = 39,
  kStorage = 47,
  kImageFormat = 48,
};

// Operation codes sent ahead of each command to the Still Image driver.
inline constexpr int kOpList = 96, kOpRename = 97, kOpGetData = 98, kOpDelete = 100, kOpGetImageInfo = 101,
                     kOpGetFile = 104;

// Result codes of the CODE element the hosts act on.
inline constexpr int kCodeOk = 600, kCodeEndOfPage = 601, kCodeEndOfSection = 602, kCodeEndOfFile = 603,
                     kCodeAuthenticationFailed = 807;

// ATTRIBUTE bits.
inline constexpr DWORD kEntryShown = 0x01, kEntryDeletable = 0x02, kEntryRenamable = 0x04, kEntryProtected = 0x10;

// The bounds a host keeps to: one answer over USB, one GETDATA block, a whole page file and the
// number of blocks of one download.
inline constexpr DWORD kMaxBoxAnswerBytes = 16u << 20;
inline constexpr DWORD kMaxBoxBlockBytes = 16u << 20;
inline constexpr unsigned long long kMaxBoxPageBytes = 256u << 20;
inline constexpr unsigned kMaxBoxBlocks = 1u << 16;

// The escape function that announces a command to the Still Image driver.
inline constexpr DWORD kBoxEscapeFunction = 0x1000;

// Escape input ahead of a request: operation code, then two zero words, little-endian.
struct StiEscapeHeader {
  WORD operation;
  WORD reserved1;
  WORD reserved2;
};
static_assert(sizeof(StiEscapeHeader) == 6);

// What a driver without the escape takes in its place: operation code, the request's address in
// the caller's memory (0 here: a 64-bit address does not fit) and its length.
struct StiCommandDescriptor {
  DWORD operation;
  DWORD address;
  DWORD length;
};
static_assert(sizeof(StiCommandDescriptor) == 12);
static_assert(offsetof(StiCommandDescriptor, length) == 8);

// The maker's USB vendor id as it appears in a device's "MatchingDeviceId" (a vendor number no
// maker owns), and the whole id text the simulated device is registered with.
inline constexpr std::u16string_view kMakerUsbVendorId = u"vid_ffff";
inline constexpr std::u16string_view kMakerUsbDeviceId = u"usb\\vid_ffff&pid_0001";
static_assert(kMakerUsbDeviceId.find(kMakerUsbVendorId) != std::u16string_view::npos);

}  // namespace scanbox
