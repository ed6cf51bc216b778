#pragma once

// The plain-function reader of localized string files: an opaque handle, ANSI and UTF-16 forms,
// and explicit freeing. Every text it hands out is a new zero-filled buffer that the caller frees
// with LrcFreeString. Failures return null and leave the reason in the thread's last error.
#include <cstddef>

#include "lrc/lrc_file.h"
#include "platform/types.h"

namespace lrc_plain {

// The handle of an open file. Bit 0 of its `options` (lrc::kOptionKeepMissingFlag), which only
// callers set, keeps lookups from marking the file as having missed an id.
using lrc::LrcFile;

// Zero-filled; 0 bytes fail with ERROR_INVALID_PARAMETER, no memory with ERROR_OUTOFMEMORY.
void* LrcAlloc(std::size_t bytes);
void LrcFree(void* buffer);  // null accepted

// Reads and checks the whole file; null with the last error set (ERROR_INVALID_PARAMETER for a
// null path, ERROR_HANDLE_EOF for a short or invalid file, the system's error when it cannot be
// read). The A form takes a path in the process-wide ANSI code page.
LrcFile* LrcOpenW(LPCWSTR path);
LrcFile* LrcOpenA(LPCSTR path);
void LrcClose(LrcFile* file);  // null accepted

// The formatted text of `id`; null for a null handle (ERROR_INVALID_PARAMETER) and when the file
// has no such text, which marks the file as having missed an id (also when it has no string
// table at all). The A form is in the ANSI code page; null when the conversion fails.
LPWSTR LrcGetStringW(LrcFile* file, DWORD id);
LPSTR LrcGetStringA(LrcFile* file, DWORD id);

// Frees a text from this reader; null accepted. The handle is not used.
void LrcFreeString(LrcFile* file, void* text);

// The version text: "a.b.c.d", " !" appended once an id was missed, "-" for a null handle.
LPWSTR LrcGetVersionW(LrcFile* file);
LPSTR LrcGetVersionA(LrcFile* file);

}  // namespace lrc_plain
