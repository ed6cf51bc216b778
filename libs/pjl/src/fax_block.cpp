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

// out_text_calc: appends when the pool has data and room; answers the UTF-8 length either way.
INT Append(FAXPOOL* pool, std::string_view text) {
  if (pool->lpData != nullptr) {
    if (pool->used >= 0 && text.size() <= static_cast<std::size_t>(pool->size - pool->used)) {
      std::memcpy(pool->lpData + pool->used, text.data(), text.size());
      pool->used += static_cast<INT>(text.size());
    } else {
      debuglog::Line("SetPjlCmdFAX: %zu bytes do not fit the pool (%d of %d used); left out\n", text.size(), pool->used,
                     pool->size);
    }
  }
  return static_cast<INT>(text.size());
}

const char* Choice(int index, int offset, int last) {
  if (index < 0 || index > last) {
    debuglog::Line("SetPjlCmdFAX: choice %d is outside 0 to %d, %s sent\n", index, last, kChoiceWords[offset]);
    index = 0;
  }
  return kChoiceWords[index + offset];
}

std::string Field(const WCHAR* text, std::size_t limit) { return LineSafeUtf8(BoundedText(text, limit)); }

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
    INT total = Append(lpFaxpool, std::string("@PJL SET FAXTXREPORT = ") + Choice(report, 0, 1) + "\r\n");
    total += Append(lpFaxpool, std::string("@PJL SET FAXFILEFORMAT = ") + Choice(fileFormat, 2, 2) + "\r\n");
    if (coverPage) {
      const unsigned number = static_cast<USHORT>(coverPageNo);
      total += Append(lpFaxpool, "@PJL SET COVERPAGE = ON\r\n");
      total += Append(lpFaxpool, "@PJL SET COVERPAGENO = " + std::to_string(number <= 999 ? number : 0) + "\r\n");
      total += Append(lpFaxpool, "@PJL SET COVERSUBJECT = " + Field(coverSubject, 80) + "\r\n");
      total += Append(lpFaxpool, "@PJL SET COVERCOMMENT = " + Field(coverComment, 1024) + "\r\n");
    } else {
      total += Append(lpFaxpool, "@PJL SET COVERPAGE = OFF\r\n");
    }
    return total;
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
    INT total = 0;
    const bool first = (flags & FAXPARAM_FIRST) != 0;
    if (first && type >= FAXDEST_FAXNUMBER && type <= FAXDEST_BOOK_MAIL_BCC) total += Append(lpFaxpool, kKeys[type]);
    if (first) g_toPending = g_ccPending = g_bccPending = 1;

    std::string prefix;
    switch (type) {
      case FAXDEST_FAXNUMBER:
      case FAXDEST_BOOK_FAXNUMBER:
        if (!first) prefix = ",";
        break;
      case FAXDEST_MAIL_TO:
      case FAXDEST_BOOK_MAIL_TO:
        prefix = g_toPending ? "TO:" : ",";
        g_toPending = 0;
        break;
      case FAXDEST_MAIL_CC:
      case FAXDEST_BOOK_MAIL_CC:
        if (g_ccPending) {
          prefix = !g_toPending ? ",CC:" : "CC:";
          g_ccPending = 0;
        } else {
          prefix = ",";
        }
        break;
      case FAXDEST_MAIL_BCC:
      case FAXDEST_BOOK_MAIL_BCC:
        if (g_bccPending) {
          prefix = (!g_toPending || !g_ccPending) ? ",BCC:" : "BCC:";
          g_bccPending = 0;
        } else {
          prefix = ",";
        }
        break;
      default:
        break;
    }
    if (!prefix.empty()) total += Append(lpFaxpool, prefix);

    const bool byBook = type >= FAXDEST_BOOK_FAXNUMBER;
    for (; *index < count; ++*index) {
      const FaxDestinationEntry& entry = entries[*index];
      std::string text =
          byBook ? Field(entry.szId, std::size(entry.szId) - 1) : Field(entry.szNumber, std::size(entry.szNumber) - 1);
      if (!byBook && withNames) {
        const std::string company = Field(entry.szCompany, std::size(entry.szCompany) - 1);
        const std::string person = Field(entry.szName, std::size(entry.szName) - 1);
        if (!company.empty() || !person.empty()) text += ":" + company + "/" + person;
      }
      if (*index + 1 < count) text += ",";
      total += Append(lpFaxpool, text);
    }
    if (flags & FAXPARAM_LAST) total += Append(lpFaxpool, "\r\n");
    return total;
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
