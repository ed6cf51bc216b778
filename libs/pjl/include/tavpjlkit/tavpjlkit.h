#pragma once

// TAVPJLKIT: the PJL job library. It turns rendered 1-bit pages into one host-rendered print or
// fax job (PJL lines, pages coded by the image encoder library, data blocks) written through the
// caller's spool callback, builds the fax parameter block, forms the job digest, and offers the
// process, network, text and path helpers the drivers and the fax send program share.
//
// One job per process: the job state is process-wide and every call of a job comes from one
// thread.
#include <cstdarg>
#include <cstddef>

#include "platform/export.h"
#include "platform/types.h"

// ---- Page records ---------------------------------------------------------------------------

inline constexpr INT PI_DEVID_FAX = 1;   // fax page (TIFF data block)
inline constexpr INT PI_DEVID_TIF = 3;   // TIFF file output
inline constexpr INT PI_DEVID_PRI = 10;  // any value above is a printer page (the driver sends 208)

inline constexpr SHORT MULTPAGE_BOOKLET = 9;

struct PAGEBITMAP {
  INT bmType;
  INT bmWidth;
  INT bmHeight;
  INT bmWidthBytes;
  SHORT bmPlanes;
  SHORT bmBitsPixel;
  DWORD bmBits;  // 32 bits wide in every build; not read
};

struct PAGEINFO {
  INT DevId;
  BYTE Reserved[4];
  PAGEBITMAP iBmpHdr;
  SHORT BmpRotate;  // 0 none, 1 by paper size, 2 left, 3 right
  SHORT LogPixels;
  WCHAR DriverName[46];
};

struct PAGEHEADER {
  INT Length;  // bytes of the bitmap part: 62 plus the rows
  SHORT Resolution;
  SHORT Width;
  SHORT Height;
  SHORT Coding;
  SHORT CopyNum;
  SHORT Paper;
  SHORT Orient;
  SHORT Casset;
  SHORT Collated;
  SHORT Priority;
  SHORT Outbin;
  SHORT PaperType;
  SHORT TonerSaving;
  SHORT OutputOrder;
  SHORT Stack;
  SHORT Duplex;
  SHORT DuplexBinding;
  SHORT MultPagePrint;
  SHORT MultPageBorder;
  SHORT MultPageOrder;
  SHORT MultPageView;
  SHORT Zoom;
  SHORT ZoomOutputPaper;
  SHORT ZoomNumber;
  BYTE Reserved1[4];
  SHORT Angle;
  SHORT Punch;
  SHORT PunchHoles;
  SHORT Staple;
  SHORT StaplePoint;
  SHORT SecurityPrint;
  SHORT IsSupportedPrinter;
  SHORT LetterHeadPageDuplex;
  SHORT SlowSpeedUI;
  SHORT SlowSpeed;
  SHORT DriverNupPJLCommandSend;
  BYTE Reserved2[74];
  SHORT FaxAuto;
  SHORT FaxItemSecond;
  SHORT FaxTxDocList;
  BYTE Reserved3[98];
  WCHAR FaxUserName[68];
  WCHAR UserPassword[36];
  SHORT FaxBrowser;
  SHORT FaxItem;
  SHORT CrissCross;
  BYTE Reserved4[42];
};

#pragma pack(push, 1)
// The bitmap file header of a page: file header, information header and a two-entry palette.
struct PAGEBITMAPFILEHEADER {
  WORD bfType;  // "BM"
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;  // 62
  DWORD biSize;     // 40
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
  DWORD Palette[2];  // entry 0 black, entry 1 white
};
#pragma pack(pop)

inline constexpr std::size_t PAGE_RECORDS_SIZE = 128 + 512 + 62;  // the rows start here

static_assert(sizeof(PAGEINFO) == 128);
static_assert(offsetof(PAGEINFO, BmpRotate) == 32 && offsetof(PAGEINFO, DriverName) == 36);
static_assert(sizeof(PAGEHEADER) == 512);
static_assert(offsetof(PAGEHEADER, MultPagePrint) == 38 && offsetof(PAGEHEADER, Angle) == 56);
static_assert(offsetof(PAGEHEADER, DriverNupPJLCommandSend) == 76 && offsetof(PAGEHEADER, FaxAuto) == 152);
static_assert(offsetof(PAGEHEADER, FaxTxDocList) == 156 && offsetof(PAGEHEADER, FaxUserName) == 256);
static_assert(offsetof(PAGEHEADER, UserPassword) == 392 && offsetof(PAGEHEADER, FaxBrowser) == 464);
static_assert(offsetof(PAGEHEADER, CrissCross) == 468);
static_assert(sizeof(PAGEBITMAPFILEHEADER) == 62);

// The caller's spool writer: receives each filled part of the job in order, with the `PrtDev`
// given to InitializeImage; it has no result. The library clears each part after the call
// returns and goes on with the job: a failed or short write is the caller's to see (the callback
// is the caller's own), so the caller records it and fails the page and the job itself.
using SpoolWriteCallback = void (*)(LONG_PTR PrtDev, const void* lpData, DWORD dwSize);

// ---- Fax parameter block --------------------------------------------------------------------

struct FAXPOOL {
  INT used;
  INT size;
  BYTE* lpData;  // zero-filled, owned by the pool; NULL for a counting pass
};
static_assert(sizeof(FAXPOOL) == 16);

struct FaxDestinationEntry {
  WCHAR szId[9];       // address-book entry ID; "********" for one typed in by hand
  WCHAR szNumber[51];  // fax number or mail address
  WCHAR szCompany[51];
  WCHAR szName[31];
};
static_assert(sizeof(FaxDestinationEntry) == 284);
static_assert(offsetof(FaxDestinationEntry, szNumber) == 18 && offsetof(FaxDestinationEntry, szCompany) == 120 &&
              offsetof(FaxDestinationEntry, szName) == 222);

// Destination types and flags of SetPjlCmdFAXParam.
inline constexpr INT FAXDEST_FAXNUMBER = 0;
inline constexpr INT FAXDEST_MAIL_TO = 1;
inline constexpr INT FAXDEST_MAIL_CC = 2;
inline constexpr INT FAXDEST_MAIL_BCC = 3;
inline constexpr INT FAXDEST_BOOK_FAXNUMBER = 4;
inline constexpr INT FAXDEST_BOOK_MAIL_TO = 5;
inline constexpr INT FAXDEST_BOOK_MAIL_CC = 6;
inline constexpr INT FAXDEST_BOOK_MAIL_BCC = 7;
inline constexpr DWORD FAXPARAM_FIRST = 0x1;
inline constexpr DWORD FAXPARAM_LAST = 0x4;

// ---- Exports --------------------------------------------------------------------------------

// Page image exchange and print job. Printer and fax pages reach the spool callback before
// XChgImage returns. Booklet pages (MultPagePrint 9 on printer pages) are collected and go out as
// the booklet's sides when the job ends or when a page that is not a booklet page follows; a
// booklet that cannot be sent fails that call. InitializeImage while a job is open continues it
// when the same spool callback and PrtDev are given; another caller's call drops the stale job
// (nothing more goes to its callback) and starts a new one.
SUITE_EXPORT BOOL InitializeImage(const WCHAR* documentName, SpoolWriteCallback lpfnSpool, LONG_PTR PrtDev);
SUITE_EXPORT BOOL XChgImage(void* pBuffer, DWORD cbBuf);
// TerminateImage ends the job whatever happened; it answers FALSE when pages were lost at its end
// (a booklet side that could not be made, a TIFF output file that cannot be read back).
SUITE_EXPORT BOOL TerminateImage(WCHAR* digest /* 65 characters or NULL */);

// PJL command builder and spool buffer.
SUITE_EXPORT BOOL InitPjlCmd(const WCHAR* documentName, SpoolWriteCallback lpfnSpool, LONG_PTR PrtDev);
SUITE_EXPORT void SetPjlCmd(const PAGEINFO* pageInfo, PAGEHEADER* pageHeader, BOOL alternativeLanguage);
SUITE_EXPORT BOOL SetPjlCmdHeader(DWORD dataLength);
SUITE_EXPORT BOOL SetPjlCmdEnd();
SUITE_EXPORT void ClearPjlCmd();
SUITE_EXPORT void EndPjlCmd();
SUITE_EXPORT INT GetServiceNo();
// The number of UTF-16 characters a printf-style wide format yields with `args`; -1 when the
// count, or a width or precision in it, is beyond INT's range.
SUITE_EXPORT INT CalcPri(const WCHAR* format, va_list args);

// Fax parameter block. SetPjlCmdFAX and SetPjlCmdFAXParam answer the bytes their lines take (a
// pool without data only counts them). In a filling pass a call whose pieces do not all fit in
// the pool writes nothing and answers -1 (last error ERROR_INSUFFICIENT_BUFFER). In destination
// texts (number or address, company, person, ID) the separators of the line, "," ":" and "/",
// become blanks, so no text adds or changes a destination.
SUITE_EXPORT INT SetPjlCmdFAX(FAXPOOL* lpFaxpool, SHORT report, SHORT fileFormat, BOOL coverPage, SHORT coverPageNo,
                              const WCHAR* coverSubject, const WCHAR* coverComment);
SUITE_EXPORT INT SetPjlCmdFAXParam(FAXPOOL* lpFaxpool, INT type, const FaxDestinationEntry* entries, INT count,
                                   INT* index, DWORD flags, BOOL withNames);
SUITE_EXPORT BOOL CreatePjlCmdFAXBuffer(FAXPOOL* lpFaxpool, INT size);
SUITE_EXPORT void FreePjlCmdFAXBuffer(FAXPOOL* lpFaxpool);
SUITE_EXPORT void ClearPjlCmdFAXBuffer(FAXPOOL* lpFaxpool);
SUITE_EXPORT BOOL SetPjlFaxCmd(const void* data, DWORD size);

// Job digest.
SUITE_EXPORT BOOL GetDigestA2(char* out, DWORD size, DWORD dataLength);
SUITE_EXPORT BOOL GetDigest2(WCHAR* out, DWORD characters, DWORD dataLength);

// Process launch and windows. A process handle handed out is the process id.
SUITE_EXPORT BOOL LaunchProcess_0(const WCHAR* commandLine, HANDLE* process);
SUITE_EXPORT BOOL LaunchProcess(const WCHAR* commandLine, BOOL wait);
SUITE_EXPORT void LunchProcessActive(const WCHAR* program, const WCHAR* argument);
SUITE_EXPORT BOOL SetForegroundWindow2(HWND window);
SUITE_EXPORT BOOL GetDefBrowser(WCHAR* path /* 260 */);
SUITE_EXPORT BOOL GetExecutable(const WCHAR* extension, WCHAR* path /* 260 */);
SUITE_EXPORT BOOL ModSec(const WCHAR* objectName, const WCHAR* accountName, DWORD accessMask, INT objectKind);

// Network. GetIPAdddress(W) give this computer's address as the device sees it (the job's
// SENDERIP): its first non-loopback interface address, loopback only when it has no other.
SUITE_EXPORT BOOL GetIPAdddress(char* out /* 16 */);
SUITE_EXPORT BOOL GetIPAdddressW(WCHAR* out /* 64 */);
SUITE_EXPORT BOOL GetPCIPAddressW(const WCHAR* computerName, WCHAR* out, DWORD characters);
SUITE_EXPORT BOOL IPtoPCNameW(const WCHAR* address, WCHAR* out, DWORD characters);
SUITE_EXPORT BOOL ChkIPv4(const char* text);
SUITE_EXPORT BOOL ChkIPv4W(const WCHAR* text);

// Text conversion; each answers the units written (with the terminator), 0 on failure.
SUITE_EXPORT INT SJIStoUTF16(const char* in, WCHAR* out, INT characters);
SUITE_EXPORT INT UTF16toSJIS(const WCHAR* in, char* out, INT bytes);
SUITE_EXPORT INT SJIStoUTF8(const char* in, char* out, INT bytes);
SUITE_EXPORT INT UTF16toUTF8(const WCHAR* in, char* out, INT bytes);
SUITE_EXPORT INT UTF8toUTF16(const char* in, WCHAR* out, INT characters);

// Printer driver folder and data.
SUITE_EXPORT BOOL pridrvGetPrinterDriverFolder(const WCHAR* printerName, WCHAR* folder /* 260 */);
SUITE_EXPORT BOOL pridrvGetPrinterGUID(const WCHAR* printerName, const WCHAR* valueName, WCHAR* out /* 128 bytes */);
SUITE_EXPORT HMODULE pridrvLoadLibrary(const WCHAR* printerName, const WCHAR* fileName);
SUITE_EXPORT HMODULE LoadLibraryMyF(const WCHAR* fileName);

// Paths, files, memory.
SUITE_EXPORT INT GetCurrentFolderAndModuleName(WCHAR* folder /* 260 */, WCHAR* name /* 256 */,
                                               WCHAR* extension /* 256 */);
SUITE_EXPORT DWORD GetFileDataLength(const WCHAR* fileName);
SUITE_EXPORT BOOL GetMD5(const char* keyText, const char* text, BYTE* out);
SUITE_EXPORT BOOL GetMyDocumentFolder(char* path /* 260 */);
SUITE_EXPORT BOOL MakeFolder(const WCHAR* path);
SUITE_EXPORT void SetLastDelimiterA(char* path /* 260 */);
SUITE_EXPORT void SetLastDelimiterW(WCHAR* path /* 260 */);
SUITE_EXPORT char* strLeft(const char* text, char* out, INT count);
SUITE_EXPORT void* kMemAlloc(SIZE_T bytes);
SUITE_EXPORT void kMemFree(void** block);

// The type of every export, for callers that bind the library by name (platform::Library).
using PFN_InitializeImage = decltype(&InitializeImage);
using PFN_XChgImage = decltype(&XChgImage);
using PFN_TerminateImage = decltype(&TerminateImage);
using PFN_InitPjlCmd = decltype(&InitPjlCmd);
using PFN_SetPjlCmd = decltype(&SetPjlCmd);
using PFN_SetPjlCmdHeader = decltype(&SetPjlCmdHeader);
using PFN_SetPjlCmdEnd = decltype(&SetPjlCmdEnd);
using PFN_ClearPjlCmd = decltype(&ClearPjlCmd);
using PFN_EndPjlCmd = decltype(&EndPjlCmd);
using PFN_GetServiceNo = decltype(&GetServiceNo);
using PFN_CalcPri = decltype(&CalcPri);
using PFN_SetPjlCmdFAX = decltype(&SetPjlCmdFAX);
using PFN_SetPjlCmdFAXParam = decltype(&SetPjlCmdFAXParam);
using PFN_CreatePjlCmdFAXBuffer = decltype(&CreatePjlCmdFAXBuffer);
using PFN_FreePjlCmdFAXBuffer = decltype(&FreePjlCmdFAXBuffer);
using PFN_ClearPjlCmdFAXBuffer = decltype(&ClearPjlCmdFAXBuffer);
using PFN_SetPjlFaxCmd = decltype(&SetPjlFaxCmd);
using PFN_GetDigestA2 = decltype(&GetDigestA2);
using PFN_GetDigest2 = decltype(&GetDigest2);
using PFN_LaunchProcess_0 = decltype(&LaunchProcess_0);
using PFN_LaunchProcess = decltype(&LaunchProcess);
using PFN_LunchProcessActive = decltype(&LunchProcessActive);
using PFN_SetForegroundWindow2 = decltype(&SetForegroundWindow2);
using PFN_GetDefBrowser = decltype(&GetDefBrowser);
using PFN_GetExecutable = decltype(&GetExecutable);
using PFN_ModSec = decltype(&ModSec);
using PFN_GetIPAdddress = decltype(&GetIPAdddress);
using PFN_GetIPAdddressW = decltype(&GetIPAdddressW);
using PFN_GetPCIPAddressW = decltype(&GetPCIPAddressW);
using PFN_IPtoPCNameW = decltype(&IPtoPCNameW);
using PFN_ChkIPv4 = decltype(&ChkIPv4);
using PFN_ChkIPv4W = decltype(&ChkIPv4W);
using PFN_SJIStoUTF16 = decltype(&SJIStoUTF16);
using PFN_UTF16toSJIS = decltype(&UTF16toSJIS);
using PFN_SJIStoUTF8 = decltype(&SJIStoUTF8);
using PFN_UTF16toUTF8 = decltype(&UTF16toUTF8);
using PFN_UTF8toUTF16 = decltype(&UTF8toUTF16);
using PFN_pridrvGetPrinterDriverFolder = decltype(&pridrvGetPrinterDriverFolder);
using PFN_pridrvGetPrinterGUID = decltype(&pridrvGetPrinterGUID);
using PFN_pridrvLoadLibrary = decltype(&pridrvLoadLibrary);
using PFN_LoadLibraryMyF = decltype(&LoadLibraryMyF);
using PFN_GetCurrentFolderAndModuleName = decltype(&GetCurrentFolderAndModuleName);
using PFN_GetFileDataLength = decltype(&GetFileDataLength);
using PFN_GetMD5 = decltype(&GetMD5);
using PFN_GetMyDocumentFolder = decltype(&GetMyDocumentFolder);
using PFN_MakeFolder = decltype(&MakeFolder);
using PFN_SetLastDelimiterA = decltype(&SetLastDelimiterA);
using PFN_SetLastDelimiterW = decltype(&SetLastDelimiterW);
using PFN_strLeft = decltype(&strLeft);
using PFN_kMemAlloc = decltype(&kMemAlloc);
using PFN_kMemFree = decltype(&kMemFree);

// The ordinal of every export.
struct TavPjlKitOrdinal {
  unsigned ordinal;
  const char* name;
};

inline constexpr TavPjlKitOrdinal kTavPjlKitOrdinals[] = {
    {1, "CalcPri"},
    {2, "ChkIPv4"},
    {3, "ChkIPv4W"},
    {4, "ClearPjlCmd"},
    {5, "ClearPjlCmdFAXBuffer"},
    {6, "CreatePjlCmdFAXBuffer"},
    {7, "EndPjlCmd"},
    {8, "FreePjlCmdFAXBuffer"},
    {9, "GetCurrentFolderAndModuleName"},
    {10, "GetDefBrowser"},
    {11, "GetDigest2"},
    {12, "GetDigestA2"},
    {13, "GetExecutable"},
    {14, "GetFileDataLength"},
    {15, "GetIPAdddress"},
    {16, "GetIPAdddressW"},
    {17, "GetMD5"},
    {18, "GetMyDocumentFolder"},
    {19, "GetPCIPAddressW"},
    {20, "GetServiceNo"},
    {21, "IPtoPCNameW"},
    {22, "InitPjlCmd"},
    {23, "InitializeImage"},
    {24, "LaunchProcess"},
    {25, "LaunchProcess_0"},
    {26, "LoadLibraryMyF"},
    {27, "LunchProcessActive"},
    {28, "MakeFolder"},
    {29, "ModSec"},
    {30, "SJIStoUTF16"},
    {31, "SJIStoUTF8"},
    {32, "SetForegroundWindow2"},
    {33, "SetLastDelimiterA"},
    {34, "SetLastDelimiterW"},
    {35, "SetPjlCmd"},
    {36, "SetPjlCmdEnd"},
    {37, "SetPjlCmdFAX"},
    {38, "SetPjlCmdFAXParam"},
    {39, "SetPjlCmdHeader"},
    {40, "SetPjlFaxCmd"},
    {41, "TerminateImage"},
    {42, "UTF16toSJIS"},
    {43, "UTF16toUTF8"},
    {44, "UTF8toUTF16"},
    {45, "XChgImage"},
    {46, "kMemAlloc"},
    {47, "kMemFree"},
    {48, "pridrvGetPrinterDriverFolder"},
    {49, "pridrvGetPrinterGUID"},
    {50, "pridrvLoadLibrary"},
    {51, "strLeft"},
};
static_assert(sizeof(kTavPjlKitOrdinals) / sizeof(kTavPjlKitOrdinals[0]) == 51);
