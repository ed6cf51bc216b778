// The PJL command builder: job lines on the first page, page lines whenever they change, the
// head of each data block and the end of the job, all appended to one spool buffer.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "debug_log.h"
#include "export_guard.h"
#include "host_identity.h"
#include "outside_text.h"
#include "pjl_context.h"
#include "platform/format.h"
#include "platform/text.h"
#include "service_number.h"
#include "value_words.h"

namespace pjlkit {
namespace {

// The one job context of the process: InitPjlCmd creates it and EndPjlCmd frees it. The functions
// below test it for null before they use it.
PjlContext* g_pBkPjlCmd = nullptr;
// Kept outside the context, so GetServiceNo still answers after EndPjlCmd and the next job can
// count on from it.
INT g_serviceId = 0;

constexpr std::string_view kUniversalExit = "\x1b%-12345X";

// Declared apart from its definition because GCC takes the format attribute only on a declaration.
// It lets the compiler check each call's arguments against the format.
bool Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool Line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = platform::FormatV(format, args);
  va_end(args);
  return OutText(text);
}

const char* W(std::string_view word) { return word.data(); }  // the words are NUL-terminated literals

// SendSpool: the caller's writer has no result; what becomes of the bytes is the caller's to see.
void SendSpool(const PjlContext& context, const void* data, std::size_t size) {
  if (context.spoolWrite == nullptr) return;
  const auto* bytes = static_cast<const BYTE*>(data);
  while (size > 0) {  // the writer takes a DWORD count
    // Without the cap, the cast to DWORD would drop the high bits of a larger size. 5 GiB goes out
    // as pieces of 2, 2 and 1 GiB.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, 0x80000000u));
    context.spoolWrite(context.prtDev, bytes, piece);
    bytes += piece;
    size -= piece;
  }
}

// Room for the head of a data block (DIGEST, GDILENGTH and the opening bracket) and its closing.
constexpr std::size_t kBlockFrameBytes = 256;

// RotateLeftRightAngle: the finisher angle follows the page's turn.
void CorrectAngle(const PAGEINFO& info, PAGEHEADER& header) {
  bool right;
  switch (info.BmpRotate) {
    case 0:
      return;
    case 1:
      right = header.Paper == 1 || header.Paper == 9 || header.Paper == 12;
      break;
    case 3:
      right = true;
      break;
    default:
      right = false;
      break;
  }
  // The angle stays within 0 to 270 by wrapping: a right turn takes 270 to 0, a left turn takes 0
  // to 270 and 90 to 0. The result goes back into the caller's page record, from which JobLines
  // then writes the ANGLE line.
  int angle = header.Angle;
  if (right) {
    angle += 90;
    if (angle >= 360) angle = 0;
  } else {
    angle = angle == 0 ? 270 : angle - 90;
  }
  header.Angle = static_cast<SHORT>(angle);
}

// Pages per side for the DRIVERNUP line. A booklet counts as 2, and an unknown mode gives -1,
// which is outside the set PageLines allows.
int DriverNup(SHORT multPagePrint) {
  switch (multPagePrint) {
    case 0:
      return 1;
    case 1:
      return 2;
    case 3:
      return 4;
    case 5:
      return 8;
    case MULTPAGE_BOOKLET:
      return 2;
    default:
      return -1;
  }
}

// Writes the lines that hold for the whole job. SetPjlCmd calls it while blockCount is 0, and the
// language chosen here later decides in SetPjlCmdHeader how data blocks are opened. The service
// number advances for every language, though only a fax job prints it.
void JobLines(PjlContext& context, const PAGEINFO& info, PAGEHEADER& header, BOOL alternative) {
  g_serviceId = NextServiceNumber(g_serviceId);
  OutText(std::string(kUniversalExit) + "@PJL \r\n");
  // Tested first, so an alternative job gets neither the fax lines nor the digest, even for the
  // fax device.
  if (alternative) {
    context.language = kAlternative;
  } else if (info.DevId == PI_DEVID_FAX) {
    context.language = kFax;
    // Starting at 1 does two things. Later SetPjlCmd calls no longer write the job lines, even
    // before any data has gone out, and SetPjlCmdHeader adds the digest to the first block.
    // ReadFileSetPjlCmd then raises the count to 2, so the following blocks carry none.
    context.blockCount = 1;
  } else {
    context.language = info.DevId == PI_DEVID_TIF ? kTiffOutput : kPrinter;
  }
  Line("@PJL ENTER LANGUAGE = %s\r\n", W(kLanguageWords.words[static_cast<std::size_t>(context.language)]));
  if (header.IsSupportedPrinter == 1) {
    Line("@PJL SET SECURITY = %s\r\n", W(Word(kSecurityWords, header.SecurityPrint)));
    // The limit leaves out the array's last element, so the read stays inside the field even when
    // it holds no terminator.
    const std::u16string user = BoundedText(header.FaxUserName, std::size(header.FaxUserName) - 1);
    if (!user.empty()) Line("@PJL SET USERNAME = \"%s\"\r\n", LineSafeUtf8(user).c_str());
  }
  const std::u16string name = context.documentName.empty() ? u"non document name" : context.documentName;
  Line("@PJL JOB NAME = \"%s\"\r\n", LineSafeUtf8(name).c_str());

  if (context.language == kFax) {
    context.browser = header.FaxBrowser != 0 ? 1 : 0;
    Line("@PJL SET FAXBROWSER=%s\r\n", W(Word(kFaxBrowserWords, context.browser)));
    if (context.browser == 0) {
      const std::string_view item = Word(kFaxItemWords, header.FaxItem);
      Line("@PJL SET FAXITEM=%s\r\n", W(item));
      if (item == "TX") Line("@PJL SET FAXTXDOC=%s\r\n", W(Word(kFaxTxDocWords, header.FaxTxDocList)));
    }
    const std::u16string password = BoundedText(header.UserPassword, std::size(header.UserPassword) - 1);
    // An empty field leaves the stored password as it was. It has to be in the context before the
    // first data block, whose head asks for the digest.
    if (!password.empty()) context.userPassword = password.substr(0, kPasswordLimit);
    Line("@PJL SET FAXSERVERID=%08d\r\n", g_serviceId);
    // The pool's bytes go out unchanged, between the PJL lines. The context owns the memory, which
    // must come from malloc since it is released with free. Resetting the record keeps EndPjlCmd
    // from freeing it again and a later pass from sending it twice.
    if (context.fax.used > 0 && context.fax.lpData != nullptr) {
      OutBinary(context.fax.lpData, static_cast<std::size_t>(context.fax.used));
      std::free(context.fax.lpData);
      context.fax = FAXPOOL{};
    }
  }

  const int copies = InRange("CopyNum", header.CopyNum, 1, 999, 1);
  // Collated sets are counted with QTY, uncollated copies with COPIES; one job never carries both.
  Line(header.Collated ? "@PJL SET QTY = %d\r\n" : "@PJL SET COPIES = %d\r\n", copies);
  const std::string_view duplex = Word(kDuplexWords, header.Duplex);
  Line("@PJL SET DUPLEX = %s\r\n", W(duplex));

  const std::string_view staple = Word(kStapleWords, header.Staple);
  const bool stapleOn = staple != "OFF";
  if (stapleOn) {
    CorrectAngle(info, header);
    Line("@PJL SET ANGLE       = %d\r\n", AllowedNumber("Angle", header.Angle, {0, 90, 180, 270}, 0));
    Line("@PJL SET STAPLE      = %s\r\n", W(staple));
    Line("@PJL SET STAPLEPOINT = %s\r\n", W(Word(kStaplePointWords, header.StaplePoint)));
  }
  const std::string_view punch = Word(kPunchWords, header.Punch);
  const bool punchOn = punch != "OFF";
  if (punchOn) {
    CorrectAngle(info, header);
    Line("@PJL SET ANGLE      = %d\r\n", AllowedNumber("Angle", header.Angle, {0, 90, 180, 270}, 0));
    Line("@PJL SET PUNCH      = %s\r\n", W(punch));
    Line("@PJL SET PUNCHHOLES = %s\r\n", W(Word(kPunchHolesWords, header.PunchHoles)));
  }
  Line("@PJL SET FINISH = %s\r\n", stapleOn && punchOn ? "BOTH" : stapleOn ? "STAPLE" : punchOn ? "PUNCH" : "NONE");
  // The binding edge is written only for a two-sided job that is also stapled or punched.
  if (duplex == "ON" && (stapleOn || punchOn))
    Line("@PJL SET BINDING = %s\r\n", W(Word(kBindingWords, header.DuplexBinding)));

  Line("@PJL SET STACK       = %s\r\n", W(Word(kStackWords, header.Stack)));
  Line("@PJL SET RESOLUTION  = %d\r\n", AllowedNumber("Resolution", header.Resolution, {200, 300, 400, 600}, 600));
  Line("@PJL SET ECONOMODE   = %s\r\n", W(Word(kEconomodeWords, header.TonerSaving)));
  Line("@PJL SET OUTPUTORDER = %s\r\n", W(Word(kOutputOrderWords, header.OutputOrder)));
  Line("@PJL SET OUTBIN      = %s\r\n", W(Word(kOutbinWords, header.Outbin)));
  const std::string computer = ComputerName();
  if (!computer.empty()) Line("@PJL SET OUTPUTPC = %s\r\n", LineSafeUtf8(platform::Utf8ToWide(computer)).c_str());
  const std::string address = LocalIPv4();
  if (!address.empty()) Line("@PJL SET SENDERIP = %s\r\n", address.c_str());
  Line("@PJL SET IMAGEFORMAT = %s\r\n", W(Word(kImageFormatWords, header.Coding)));
  Line("@PJL SET CRISSCROSS = %s\r\n", W(Word(kCrissCrossWords, header.CrissCross)));
}

// The first six settings are sent only when they differ from the last page's. The remembered
// values start at -1, so a first page with ordinary, non-negative values writes all six. What is
// remembered is the raw header value, not the word or number written for it.
void PageLines(PjlContext& context, const PAGEHEADER& header) {
  if (header.Casset != context.lastCasset) {
    Line("@PJL SET INTRAY = %s\r\n", W(Word(kInTrayWords, header.Casset)));
    context.lastCasset = header.Casset;
  }
  if (header.PaperType != context.lastPaperType) {
    Line("@PJL SET MEDIATYPE = %s\r\n", W(Word(kMediaTypeWords, header.PaperType)));
    context.lastPaperType = header.PaperType;
  }
  if (header.Width != context.lastWidth) {
    Line("@PJL SET PAPERWIDTH = %d\r\n", AtLeast("Width", header.Width, 0, 4992));
    context.lastWidth = header.Width;
  }
  if (header.Height != context.lastHeight) {
    Line("@PJL SET PAPERLENGTH = %d\r\n", AtLeast("Height", header.Height, 0, 7040));
    context.lastHeight = header.Height;
  }
  if (header.Orient != context.lastOrient) {
    Line("@PJL SET ORIENTATION = %s\r\n", W(Word(kOrientationWords, header.Orient)));
    context.lastOrient = header.Orient;
  }
  if (header.Paper != context.lastPaper) {
    Line("@PJL SET PAPER = %s\r\n", W(Word(kPaperWords, header.Paper)));
    context.lastPaper = header.Paper;
  }
  // From here on nothing is remembered: these lines go out on every call whose header asks for
  // them. Values other than 1 and 2 write no PAGEDUPLEX line.
  if (header.LetterHeadPageDuplex == 1 || header.LetterHeadPageDuplex == 2)
    Line("@PJL SET PAGEDUPLEX = %s\r\n", header.LetterHeadPageDuplex == 1 ? "OFF" : "ON");
  if (header.SlowSpeedUI != 0) Line("@PJL SET SLOWSPEED = %s\r\n", W(Word(kOnOffWords, header.SlowSpeed)));
  if (header.DriverNupPJLCommandSend == 1)
    Line("@PJL SET DRIVERNUP = %d\r\n", AllowedNumber("DriverNup", DriverNup(header.MultPagePrint), {1, 2, 4, 8}, 1));
}

}  // namespace

PjlContext* Context() { return g_pBkPjlCmd; }

// Appends while the bytes fit and flushes first when they do not, so the output order is kept.
// With 90 of the 100 MiB used, 20 MiB more flushes the 90 and is then buffered; 120 MiB more
// flushes and goes straight to the writer, as it could never fit.
bool OutBinary(const void* data, std::size_t size) {
  PjlContext* context = g_pBkPjlCmd;
  if (context == nullptr) return false;
  if (context->spoolUsed + size > kSpoolBufferBytes) {
    FlushPjlCmd();
    if (size > kSpoolBufferBytes) {
      SendSpool(*context, data, size);
      return true;
    }
  }
  // The size test keeps memcpy from being called with the null pointer an empty view may carry.
  if (size > 0) std::memcpy(context->spool + context->spoolUsed, data, size);
  context->spoolUsed += size;
  return true;
}

bool OutText(std::string_view text) { return OutBinary(text.data(), text.size()); }

bool FlushPjlCmd() {
  PjlContext* context = g_pBkPjlCmd;
  if (context == nullptr) return false;
  // Without a writer, SendSpool does nothing, yet the buffer is still emptied and the result is
  // true.
  if (context->spoolUsed > 0) SendSpool(*context, context->spool, context->spoolUsed);
  std::memset(context->spool, 0, context->spoolUsed);
  context->spoolUsed = 0;
  return true;
}

bool SpoolDirect(const void* data, std::size_t size) {
  // Flushing first keeps the buffered lines ahead of the data. Its false result also covers a
  // missing context, which makes the dereference below valid.
  if (!FlushPjlCmd()) return false;
  SendSpool(*g_pBkPjlCmd, data, size);
  return true;
}

DataBlock ReadFileSetPjlCmd(const std::filesystem::path& file) {
  PjlContext* context = g_pBkPjlCmd;
  if (context == nullptr) {
    debuglog::Line("ReadFileSetPjlCmd: no context\n");
    return {};
  }
  const auto unreadable = [&file] {
    debuglog::Line("ReadFileSetPjlCmd: cannot read %s, no data block\n", file.c_str());
    return DataBlock{};
  };
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  // The stream was opened at its end, so tellg gives the file size. A file that did not open gives
  // -1 and is turned away by the next test.
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  // Sizes up to 2 GiB less one byte are taken. The seek returns to the start, without which the
  // reads below would find no data.
  if (size < 0 || size > 0x7FFFFFFF || !in.seekg(0)) return unreadable();
  const std::size_t length = static_cast<std::size_t>(size);

  // The head goes out only with its data, so a file that cannot be read adds nothing. Where the
  // block fits, the data is read straight into the spool buffer behind its head.
  const bool direct = context->spoolUsed + kBlockFrameBytes + length <= kSpoolBufferBytes;
  std::vector<char> bytes;
  // A block that does not fit is read completely before its head is written, so a failed read
  // leaves the spool untouched.
  if (!direct) {
    bytes.resize(length);
    if (!in.read(bytes.data(), size)) return unreadable();
  }
  // The point to roll back to when the direct read fails. It stays valid because the head cannot
  // cause a flush: a digest line of at most 82 bytes, a length line of at most 33, 8 for the
  // opening and 3 for the closing make 126, within the 256 reserved.
  const std::size_t mark = context->spoolUsed;
  SetPjlCmdHeader(static_cast<DWORD>(length));
  if (direct) {
    if (!in.read(reinterpret_cast<char*>(context->spool + context->spoolUsed), size)) {
      // A failed read may have left some bytes behind the head, so the clearing covers the head
      // and the full length of the data.
      std::memset(context->spool + mark, 0, context->spoolUsed + length - mark);
      context->spoolUsed = mark;
      return unreadable();
    }
    context->spoolUsed += length;
  } else {
    OutBinary(bytes.data(), length);
  }
  OutText("]\r\n");
  // For a job that is not a fax, this first step away from 0 is what stops SetPjlCmd from writing
  // the job lines again.
  ++context->blockCount;
  debuglog::Line("ReadFileSetPjlCmd: data block of %zu bytes\n", length);
  return {true, length};
}

}  // namespace pjlkit

using namespace pjlkit;

// Creates the context once. If one still exists, its document name, writer and device are kept,
// the new arguments are ignored and only the unsent bytes are dropped. EndPjlCmd has to come first
// for a new job to take effect.
SUITE_EXPORT BOOL InitPjlCmd(const WCHAR* documentName, SpoolWriteCallback lpfnSpool, LONG_PTR PrtDev) {
  return Guarded("InitPjlCmd", FALSE, [&]() -> BOOL {
    debuglog::Line("InitPjlCmd: start\n");
    if (g_pBkPjlCmd == nullptr) {
      auto* context = new (std::nothrow) PjlContext;
      BYTE* spool = static_cast<BYTE*>(std::calloc(kSpoolBufferBytes, 1));
      // Either allocation may have failed alone, so both are released; delete and free accept
      // null.
      if (context == nullptr || spool == nullptr) {
        debuglog::Line("InitPjlCmd: no memory for %zu bytes\n", kSpoolBufferBytes);
        delete context;
        std::free(spool);
        return FALSE;
      }
      context->spool = spool;
      context->documentName = BoundedText(documentName, kDocumentNameLimit);
      context->spoolWrite = lpfnSpool;
      context->prtDev = PrtDev;
      g_pBkPjlCmd = context;
    }
    ClearPjlCmd();
    debuglog::Line("InitPjlCmd: end TRUE\n");
    return TRUE;
  });
}

// The header is not const because JobLines may correct its finisher angle in place. The job lines
// come before the page lines, as they open the PJL section.
SUITE_EXPORT void SetPjlCmd(const PAGEINFO* pageInfo, PAGEHEADER* pageHeader, BOOL alternativeLanguage) {
  Guarded("SetPjlCmd", [&] {
    PjlContext* context = g_pBkPjlCmd;
    if (context == nullptr || pageInfo == nullptr || pageHeader == nullptr) {
      debuglog::Line("SetPjlCmd: no context or no page records\n");
      return;
    }
    if (context->blockCount == 0) JobLines(*context, *pageInfo, *pageHeader, alternativeLanguage);
    PageLines(*context, *pageHeader);
  });
}

// Opens a data block and leaves it open: the caller must follow with exactly dataLength bytes and
// the closing bracket, as ReadFileSetPjlCmd does. It does not change blockCount.
SUITE_EXPORT BOOL SetPjlCmdHeader(DWORD dataLength) {
  return Guarded("SetPjlCmdHeader", FALSE, [&]() -> BOOL {
    PjlContext* context = g_pBkPjlCmd;
    if (context == nullptr) {
      debuglog::Line("SetPjlCmdHeader: no context\n");
      return FALSE;
    }
    if (context->language == kFax && context->blockCount == 1) {
      char digest[65] = {};
      GetDigestA2(digest, sizeof digest, dataLength);
      Line("@PJL SET DIGEST=%s\r\n", digest);
    }
    Line("@PJL SET GDILENGTH = %u\r\n", dataLength);
    OutText(context->language == kFax || context->language == kTiffOutput ? "TIFDATA[" : "PICDATA[");
    return TRUE;
  });
}

// Only appends the end of the job. The bytes stay in the buffer until FlushPjlCmd hands them over,
// which must happen before EndPjlCmd.
SUITE_EXPORT BOOL SetPjlCmdEnd() {
  return Guarded("SetPjlCmdEnd", FALSE, [&]() -> BOOL {
    if (g_pBkPjlCmd == nullptr) {
      debuglog::Line("SetPjlCmdEnd: no context\n");
      return FALSE;
    }
    return OutText(std::string("@PJL EOJ\r\n") + std::string(kUniversalExit)) ? TRUE : FALSE;
  });
}

// Drops what has not been sent; the context and its remembered page values stay.
SUITE_EXPORT void ClearPjlCmd() {
  Guarded("ClearPjlCmd", [&] {
    PjlContext* context = g_pBkPjlCmd;
    if (context == nullptr) {
      debuglog::Line("ClearPjlCmd: no context\n");
      return;
    }
    std::memset(context->spool, 0, context->spoolUsed);
    context->spoolUsed = 0;
  });
}

// Frees without flushing, so bytes still buffered are lost. The fax pool is freed here only if
// JobLines has not sent it. Clearing the pointer lets the next InitPjlCmd build a fresh context.
SUITE_EXPORT void EndPjlCmd() {
  Guarded("EndPjlCmd", [&] {
    PjlContext* context = g_pBkPjlCmd;
    if (context == nullptr) {
      debuglog::Line("EndPjlCmd: no context\n");
      return;
    }
    std::free(context->spool);
    std::free(context->fax.lpData);
    delete context;
    g_pBkPjlCmd = nullptr;
  });
}

// 0 until the first job lines have been written.
SUITE_EXPORT INT GetServiceNo() { return g_serviceId; }
