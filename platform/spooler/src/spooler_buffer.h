#pragma once

// Fills the caller's buffer with Windows info records: the fixed records first, then the strings
// and other data they point to. Private to the spooler.
#include <cstring>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/types.h"

namespace platform::spooler {

class RecordWriter {
 public:
  // Counting when `buffer` is null: nothing is written and pointers come back null.
  RecordWriter(BYTE* buffer, std::size_t fixedBytes) : buffer_(buffer), offset_(fixedBytes) {}

  template <typename Record>
  void Put(std::size_t index, const Record& record) {
    if (buffer_) std::memcpy(buffer_ + index * sizeof(Record), &record, sizeof(Record));
  }
  // A NUL-terminated copy of `text`.
  LPWSTR String(std::u16string_view text) { return reinterpret_cast<LPWSTR>(Place(Utf16(text, 1), 2)); }
  // A copy of a list of texts, each with its NUL, closed by an empty one.
  LPWSTR StringList(std::u16string_view joinedWithNuls) {
    return reinterpret_cast<LPWSTR>(Place(Utf16(joinedWithNuls, 1), 2));
  }
  // Bytes on an 8-byte boundary (a DEVMODE).
  void* Bytes(std::string_view bytes) { return Place(std::string(bytes), 8); }

  std::size_t Size() const { return offset_; }

 private:
  static std::string Utf16(std::u16string_view text, std::size_t nuls) {
    std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    bytes.append(nuls * 2, '\0');
    return bytes;
  }
  void* Place(const std::string& bytes, std::size_t align) {
    offset_ = (offset_ + align - 1) / align * align;
    void* at = buffer_ ? buffer_ + offset_ : nullptr;
    if (buffer_) std::memcpy(at, bytes.data(), bytes.size());
    offset_ += bytes.size();
    return at;
  }

  BYTE* buffer_;
  std::size_t offset_;
};

// Runs `fill` (which writes `count` records of `recordSize` bytes through a RecordWriter) to
// size, then, when the buffer is large enough, to fill. The Windows answer: the size in
// `needed`, FALSE with ERROR_INSUFFICIENT_BUFFER when it does not fit.
template <typename Fill>
BOOL PackRecords(LPBYTE buffer, DWORD size, LPDWORD needed, std::size_t fixedBytes, Fill&& fill) {
  RecordWriter counter(nullptr, fixedBytes);
  fill(counter);
  if (counter.Size() > 0xFFFFFFFFu) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  if (needed) *needed = static_cast<DWORD>(counter.Size());
  if (counter.Size() > 0 && (!buffer || size < counter.Size())) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (buffer && counter.Size() > 0) {
    std::memset(buffer, 0, counter.Size());
    RecordWriter writer(buffer, fixedBytes);
    fill(writer);
  }
  return TRUE;
}

}  // namespace platform::spooler
