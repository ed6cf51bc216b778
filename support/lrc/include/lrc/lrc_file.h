#pragma once

// The lower layer of the localized string file reader: plain functions over one loaded file image.
// Every reader of .lrc files in the suite stands on it. Failures return null and set the thread's
// last error:
//   no path                                      ERROR_INVALID_PARAMETER
//   no memory                                    ERROR_OUTOFMEMORY
//   the file cannot be opened, sized or read     the error of that call
//   a file too short, or failing a check         ERROR_HANDLE_EOF
//   a header that fails its check                (left as it was)
#include <cstddef>

#include "lrc/lrc_records.h"
#include "platform/types.h"

namespace lrc {

// Missing-string flag: some requested id was not in the string table since the file was opened.
inline constexpr DWORD kMissingString = 0x01;
// Option: lookups never set the missing-string flag.
inline constexpr DWORD kOptionKeepMissingFlag = 0x01;

namespace records {

// One open file. The whole file is one heap block (`image`); `header` and `stringTable` point
// into it. Allocated zero-filled by LrcOpenW, freed by LrcClose.
struct LrcFile {
  const LrcHeader* header;
  const LrcStringTableBlock* stringTable;  // null for a file without a body
  BYTE* image;
  std::size_t fileSize;
  DWORD missingString;  // kMissingString
  DWORD options;        // kOptionKeepMissingFlag
};

}  // namespace records

using records::LrcFile;

// Reads and checks the whole file. Null (last error set) when it is missing or invalid.
LrcFile* LrcOpenW(const WCHAR* path);

// Frees the image, then the record. Null is accepted.
void LrcClose(LrcFile* file);

// The formatted text of `id` in a new buffer that the caller frees with free(); null when the file
// has no string table or no such id (the latter sets the missing-string flag). A null file gives
// null and ERROR_INVALID_PARAMETER.
WCHAR* LrcGetStringW(LrcFile* file, DWORD id);

// The version text "a.b.c.d", with " !" once an id was missed; "-" for a null file. A new buffer
// that the caller frees with free(); null only without memory.
WCHAR* LrcFormatVersion(const LrcFile* file);

// Whether at least one installed font family can show the Windows character set `charset`.
bool IsCharsetFontInstalled(DWORD charset);

// ---- Building blocks of the readers.

// The first entry of the string table whose id is `id`; null without a string table or entry.
// Touches no flag.
const LrcStringEntry* LrcFindEntry(const LrcFile* file, DWORD id);

// Marks `file` as having missed an id, unless its options keep the flag.
void LrcNoteMissingString(LrcFile* file);

// The displayed text of an entry: accelerator mark, appended marks, menu shortcut text kept at
// the end. A new zero-filled buffer that the caller frees with free(); null (ERROR_OUTOFMEMORY)
// without memory. `entry` must lie in the string table of an open file.
WCHAR* LrcFormatString(const LrcStringEntry* entry);

}  // namespace lrc
