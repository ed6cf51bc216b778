// Looking a text up in an open file: a linear walk over the entries, which were checked when the
// file was opened.
#include <atomic>

#include "lrc/lrc_file.h"
#include "platform/error.h"

namespace lrc {

const LrcStringEntry* LrcFindEntry(const LrcFile* file, DWORD id) {
  if (!file || !file->stringTable) return nullptr;
  const LrcStringTableBlock* table = file->stringTable;
  const BYTE* position = reinterpret_cast<const BYTE*>(table) + table->block.headerSize;
  for (DWORD i = 0; i < table->entryCount; ++i) {
    const auto* entry = reinterpret_cast<const LrcStringEntry*>(position);
    if (entry->id == id) return entry;
    position += sizeof(LrcStringEntry) + entry->extraSize + entry->textSize;
  }
  return nullptr;
}

void LrcNoteMissingString(LrcFile* file) {
  // Lookups may run on several threads at once; the flag is their only write.
  if (file && !(file->options & kOptionKeepMissingFlag))
    std::atomic_ref(file->missingString).fetch_or(kMissingString, std::memory_order_relaxed);
}

WCHAR* LrcGetStringW(LrcFile* file, DWORD id) {
  if (!file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A file without a string table holds no text, and asking it counts as no miss.
  if (!file->stringTable) return nullptr;
  const LrcStringEntry* entry = LrcFindEntry(file, id);
  if (!entry) {
    LrcNoteMissingString(file);
    return nullptr;
  }
  return LrcFormatString(entry);
}

}  // namespace lrc
