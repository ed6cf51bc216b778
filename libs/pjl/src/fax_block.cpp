// The fax parameter block: PJL SET lines for report, file format, cover page and destinations,
// built in two passes over a FAXPOOL (one that counts, one that fills).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "debug_log.h"
#include "export_guard.h"
#include "outside_text.h"
#include "pjl_context.h"

namespace pjlkit {
namespace {

const char* const kChoiceWords[] = {"ON", "OFF", "TIFF", "TIFF-S", "PDF"};

// The group prefixes still to come; 1 at load and after every call that starts a line.
int g_toPending = 1, g_ccPending = 1, g_bccPending = 1;

// The pieces of one call (out_text_calc each): appended to the pool's data while they fit, or only
// counted when it has none. A piece that does not fit fails the whole call, which takes back what
// it wrote: a block is whole or the caller is told.
class CallPieces {
 public:
  explicit CallPieces(FAXPOOL* pool) : pool_(pool), start_(pool->used) {}

  void Add(std::string_view text) {
    total_ += static_cast<long long>(text.size());
    if (failed_ || pool_->lpData == nullptr) return;
    if (pool_->used < 0 || pool_->used > pool_->size ||
        text.size() > static_cast<std::size_t>(pool_->size - pool_->used)) {
      failed_ = true;
      return;
    }
    std::memcpy(pool_->lpData + pool_->used, text.data(), text.size());
    pool_->used += static_cast<INT>(text.size());
  }

  // The call's byte count, or -1 (ERROR_INSUFFICIENT_BUFFER) when its pieces did not fit.
  INT Result(const char* name) {
    if (!failed_ && total_ <= 0x7FFFFFFF) return static_cast<INT>(total_);
    debuglog::Line("%s: %lld bytes do not fit the pool (%d of %d used); nothing written\n", name, total_, start_,
                   pool_->size);
    if (pool_->lpData != nullptr && start_ >= 0 && pool_->used > start_) {
      std::memset(pool_->lpData + start_, 0, static_cast<std::size_t>(pool_->used - start_));
      pool_->used = start_;
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return -1;
  }

 private:
  FAXPOOL* pool_;
  INT start_;
  long long total_ = 0;
  bool failed_ = false;
};

const char* Choice(int index, int offset, int last) {
  if (index < 0 || index > last) {
    debuglog::Line("SetPjlCmdFAX: choice %d is outside 0 to %d, %s sent\n", index, last, kChoiceWords[offset]);
    index = 0;
  }
  return kChoiceWords[index + offset];
}

std::string Field(const WCHAR* text, std::size_t limit) { return LineSafeUtf8(BoundedText(text, limit)); }

// A destination's texts: the device splits the line at "," (destinations) and ":" (names, group
// words) everywhere, and at "/" (company and person) only in the names after the ":", so in a text
// each separator the device reads there becomes a blank. A "/" in a number is a dial character.
std::string DestinationField(const WCHAR* text, std::size_t limit, bool inNames) {
  std::string field = Field(text, limit);
  for (char& c : field)
    if (c == ',' || c == ':' || (inNames && c == '/')) c = ' ';
  return field;
}

}  // namespace
}  // namespace pjlkit

using namespace pjlkit;

SUITE_EXPORT INT SetPjlCmdFAX(FAXPOOL* lpFaxpool, SHORT report, SHORT fileFormat, BOOL coverPage, SHORT coverPageNo,
                              const WCHAR* coverSubject, const WCHAR* coverComment) {
  return Guarded("SetPjlCmdFAX", 0, [&]() -> INT {
    if (lpFaxpool == nullptr) {
      debuglog::Line("SetPjlCmdFAX: no pool\n");
      return 0;
    }
    CallPieces pieces(lpFaxpool);
    pieces.Add(std::string("@PJL SET FAXTXREPORT = ") + Choice(report, 0, 1) + "\r\n");
    pieces.Add(std::string("@PJL SET FAXFILEFORMAT = ") + Choice(fileFormat, 2, 2) + "\r\n");
    if (coverPage) {
      const unsigned number = static_cast<USHORT>(coverPageNo);
      pieces.Add("@PJL SET COVERPAGE = ON\r\n");
      pieces.Add("@PJL SET COVERPAGENO = " + std::to_string(number <= 999 ? number : 0) + "\r\n");
      pieces.Add("@PJL SET COVERSUBJECT = " + Field(coverSubject, 80) + "\r\n");
      pieces.Add("@PJL SET COVERCOMMENT = " + Field(coverComment, 1024) + "\r\n");
    } else {
      pieces.Add("@PJL SET COVERPAGE = OFF\r\n");
    }
    return pieces.Result("SetPjlCmdFAX");
  });
}

SUITE_EXPORT INT SetPjlCmdFAXParam(FAXPOOL* lpFaxpool, INT type, const FaxDestinationEntry* entries, INT count,
                                   INT* index, DWORD flags, BOOL withNames) {
  return Guarded("SetPjlCmdFAXParam", 0, [&]() -> INT {
    if (count <= 0) return 0;
    if (lpFaxpool == nullptr || entries == nullptr || index == nullptr || *index < 0) {
      debuglog::Line("SetPjlCmdFAXParam: missing pool, entries or index\n");
      return 0;
    }
    static const char* const kKeys[] = {
        "@PJL SET FAXNUMBER=",  "@PJL SET MAILADDRESS=",  "@PJL SET MAILADDRESS=",  "@PJL SET MAILADDRESS=",
        "@PJL SET AFAXNUMBER=", "@PJL SET AMAILADDRESS=", "@PJL SET AMAILADDRESS=", "@PJL SET AMAILADDRESS="};
    CallPieces pieces(lpFaxpool);
    const int groupsBefore[] = {g_toPending, g_ccPending, g_bccPending};
    const INT indexBefore = *index;
    const bool first = (flags & FAXPARAM_FIRST) != 0;
    if (first && type >= FAXDEST_FAXNUMBER && type <= FAXDEST_BOOK_MAIL_BCC) pieces.Add(kKeys[type]);
    if (first) g_toPending = g_ccPending = g_bccPending = 1;

    switch (type) {
      case FAXDEST_FAXNUMBER:
      case FAXDEST_BOOK_FAXNUMBER:
        if (!first) pieces.Add(",");
        break;
      case FAXDEST_MAIL_TO:
      case FAXDEST_BOOK_MAIL_TO:
        pieces.Add(g_toPending ? "TO:" : ",");
        g_toPending = 0;
        break;
      case FAXDEST_MAIL_CC:
      case FAXDEST_BOOK_MAIL_CC:
        pieces.Add(!g_ccPending ? "," : !g_toPending ? ",CC:" : "CC:");
        g_ccPending = 0;
        break;
      case FAXDEST_MAIL_BCC:
      case FAXDEST_BOOK_MAIL_BCC:
        pieces.Add(!g_bccPending ? "," : (!g_toPending || !g_ccPending) ? ",BCC:" : "BCC:");
        g_bccPending = 0;
        break;
      default:
        break;
    }

    const bool byBook = type >= FAXDEST_BOOK_FAXNUMBER;
    for (; *index < count; ++*index) {
      const FaxDestinationEntry& entry = entries[*index];
      std::string text = byBook ? DestinationField(entry.szId, std::size(entry.szId) - 1, false)
                                : DestinationField(entry.szNumber, std::size(entry.szNumber) - 1, false);
      if (!byBook && withNames) {
        const std::string company = DestinationField(entry.szCompany, std::size(entry.szCompany) - 1, true);
        const std::string person = DestinationField(entry.szName, std::size(entry.szName) - 1, true);
        if (!company.empty() || !person.empty()) text += ":" + company + "/" + person;
      }
      if (*index + 1 < count) text += ",";
      pieces.Add(text);
    }
    if (flags & FAXPARAM_LAST) pieces.Add("\r\n");
    const INT result = pieces.Result("SetPjlCmdFAXParam");
    if (result < 0) {
      // Nothing of the call was written: it can be made again.
      g_toPending = groupsBefore[0];
      g_ccPending = groupsBefore[1];
      g_bccPending = groupsBefore[2];
      *index = indexBefore;
    }
    return result;
  });
}

SUITE_EXPORT BOOL CreatePjlCmdFAXBuffer(FAXPOOL* lpFaxpool, INT size) {
  return Guarded("CreatePjlCmdFAXBuffer", FALSE, [&]() -> BOOL {
    if (lpFaxpool == nullptr) {
      debuglog::Line("CreatePjlCmdFAXBuffer: no pool\n");
      return FALSE;
    }
    std::free(lpFaxpool->lpData);
    *lpFaxpool = FAXPOOL{};
    if (size <= 0) return FALSE;
    auto* data = static_cast<BYTE*>(std::calloc(static_cast<std::size_t>(size), 1));
    if (data == nullptr) {
      debuglog::Line("CreatePjlCmdFAXBuffer: no memory for %d bytes\n", size);
      return FALSE;
    }
    lpFaxpool->lpData = data;
    lpFaxpool->size = size;
    return TRUE;
  });
}

SUITE_EXPORT void FreePjlCmdFAXBuffer(FAXPOOL* lpFaxpool) {
  Guarded("FreePjlCmdFAXBuffer", [&] {
    if (lpFaxpool == nullptr) {
      debuglog::Line("FreePjlCmdFAXBuffer: no pool\n");
      return;
    }
    std::free(lpFaxpool->lpData);
    *lpFaxpool = FAXPOOL{};
  });
}

SUITE_EXPORT void ClearPjlCmdFAXBuffer(FAXPOOL* lpFaxpool) {
  Guarded("ClearPjlCmdFAXBuffer", [&] {
    if (lpFaxpool == nullptr || lpFaxpool->lpData == nullptr) {
      debuglog::Line("ClearPjlCmdFAXBuffer: no pool or no data\n");
      return;
    }
    std::memset(lpFaxpool->lpData, 0, static_cast<std::size_t>(lpFaxpool->size));
    lpFaxpool->used = 0;
  });
}

SUITE_EXPORT BOOL SetPjlFaxCmd(const void* data, DWORD size) {
  return Guarded("SetPjlFaxCmd", FALSE, [&]() -> BOOL {
    PjlContext* context = Context();
    if (context == nullptr) {
      debuglog::Line("SetPjlFaxCmd: no context\n");
      return FALSE;
    }
    if (size > 0x7FFFFFFF || (data == nullptr && size > 0)) return FALSE;
    std::free(context->fax.lpData);
    context->fax = FAXPOOL{};
    if (size == 0) return TRUE;
    auto* copy = static_cast<BYTE*>(std::calloc(size, 1));
    if (copy == nullptr) {
      debuglog::Line("SetPjlFaxCmd: no memory for %u bytes\n", size);
      return FALSE;
    }
    std::memcpy(copy, data, size);
    context->fax = FAXPOOL{static_cast<INT>(size), static_cast<INT>(size), copy};
    return TRUE;
  });
}
