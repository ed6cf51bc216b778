#include "lrc_plain/lrc_plain.h"

#include <cstdlib>
#include <string>

#include "platform/error.h"
#include "platform/text.h"

namespace lrc_plain {
namespace {

// A new buffer with `text` in the ANSI code page, sized by what the conversion needs (a UTF-8
// code page needs up to three bytes per UTF-16 unit). Null when the conversion fails.
LPSTR ToAnsi(const WCHAR* text) {
  const int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return nullptr;
  auto* ansi = static_cast<LPSTR>(LrcAlloc(static_cast<std::size_t>(needed)));
  if (!ansi) return nullptr;
  if (WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, needed, nullptr, nullptr) != needed) {
    LrcFree(ansi);
    return nullptr;
  }
  return ansi;
}

// Converts a text of this reader and frees it.
LPSTR TakeAsAnsi(LPWSTR text) {
  if (!text) return nullptr;
  LPSTR ansi = ToAnsi(text);
  LrcFree(text);
  return ansi;
}

}  // namespace

void* LrcAlloc(std::size_t bytes) {
  if (bytes == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* buffer = std::calloc(1, bytes);
  if (!buffer) SetLastError(ERROR_OUTOFMEMORY);
  return buffer;
}

// The lower layer allocates with the C heap too, so its texts are freed here.
void LrcFree(void* buffer) { std::free(buffer); }

LrcFile* LrcOpenW(LPCWSTR path) { return lrc::LrcOpenW(path); }

LrcFile* LrcOpenA(LPCSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return lrc::LrcOpenW(platform::AnsiToWide(path).c_str());
}

void LrcClose(LrcFile* file) { lrc::LrcClose(file); }

LPWSTR LrcGetStringW(LrcFile* file, DWORD id) {
  if (!file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const lrc::LrcStringEntry* entry = lrc::LrcFindEntry(file, id);
  if (!entry) {
    lrc::LrcNoteMissingString(file);
    return nullptr;
  }
  return lrc::LrcFormatString(entry);
}

LPSTR LrcGetStringA(LrcFile* file, DWORD id) { return TakeAsAnsi(LrcGetStringW(file, id)); }

void LrcFreeString(LrcFile*, void* text) { LrcFree(text); }

LPWSTR LrcGetVersionW(LrcFile* file) { return lrc::LrcFormatVersion(file); }

LPSTR LrcGetVersionA(LrcFile* file) { return TakeAsAnsi(LrcGetVersionW(file)); }

}  // namespace lrc_plain
