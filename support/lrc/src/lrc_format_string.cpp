// The displayed form of an entry and the version text of a file.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "lrc/lrc_file.h"
#include "platform/error.h"
#include "platform/text.h"

namespace lrc {
namespace {

// Text units may lie at odd addresses of the image.
WCHAR UnitAt(const BYTE* units, std::size_t index) {
  WCHAR unit;
  std::memcpy(&unit, units + index * sizeof(WCHAR), sizeof unit);
  return unit;
}

WCHAR UpperCase(WCHAR c) { return platform::ToUpper(std::u16string_view(&c, 1))[0]; }
WCHAR LowerCase(WCHAR c) { return platform::ToLower(std::u16string_view(&c, 1))[0]; }

WCHAR* AllocateZeroed(std::size_t units) {
  auto* buffer = static_cast<WCHAR*>(std::calloc(units, sizeof(WCHAR)));
  if (!buffer) SetLastError(ERROR_OUTOFMEMORY);
  return buffer;
}

// Appends the decimal digits of `value` without leading zeros.
WCHAR* LrcAppendDecimal(WCHAR* out, BYTE value) {
  if (value >= 100) *out++ = static_cast<WCHAR>(u'0' + value / 100);
  if (value >= 10) *out++ = static_cast<WCHAR>(u'0' + value / 10 % 10);
  *out++ = static_cast<WCHAR>(u'0' + value % 10);
  return out;
}

WCHAR* Append(WCHAR* out, std::u16string_view text) {
  for (WCHAR c : text) *out++ = c;
  return out;
}

}  // namespace

WCHAR* LrcFormatString(const LrcStringEntry* entry) {
  const BYTE* extra = reinterpret_cast<const BYTE*>(entry) + sizeof(LrcStringEntry);
  const BYTE* text = extra + entry->extraSize;
  const std::size_t textUnits = entry->textSize / sizeof(WCHAR);

  // The text ends at its first NUL or at the end of its size. The buffer has room for all of
  // it, the nine units that can be added ("(&X)", " ", "...", ":") and the NUL.
  std::size_t length = 0;
  while (length < textUnits && UnitAt(text, length) != 0) ++length;
  WCHAR* buffer = AllocateZeroed(textUnits + 10);
  if (!buffer) return nullptr;

  // The head is the whole text, or for a menu text the part before its first TAB.
  std::size_t headLength = length;
  if (entry->kind == kKindMenuText) {
    for (std::size_t i = 0; i < length; ++i) {
      if (UnitAt(text, i) == u'\t') {
        headLength = i;
        break;
      }
    }
  }

  WCHAR upper = 0, lower = 0;
  bool markInside = false;
  const WCHAR letter = UnitAt(extra, 0);
  if ((entry->flags & kFlagAccelerator) && letter != 0) {
    upper = UpperCase(letter);
    if (!(entry->flags & kFlagAcceleratorInParentheses)) {
      lower = LowerCase(letter);
      markInside = true;
    }
  }
  for (std::size_t i = 0; i < headLength; ++i) {
    const WCHAR c = UnitAt(text, i);
    if (c == u'&') {
      // The text marks its accelerator itself.
      upper = lower = 0;
      markInside = false;
      break;
    }
    if (c == upper) lower = 0;  // the upper-case occurrence wins
  }

  WCHAR* out = buffer;
  for (std::size_t i = 0; i < headLength; ++i) {
    const WCHAR c = UnitAt(text, i);
    if (markInside && (c == upper || (lower != 0 && c == lower))) {
      *out++ = u'&';
      markInside = false;
      upper = lower = 0;  // shown
    }
    *out++ = c;
  }
  if (upper != 0) {
    const WCHAR mark[] = {u'(', u'&', upper, u')'};
    out = Append(out, std::u16string_view(mark, 4));
  }
  if (entry->flags & kFlagBlank) out = Append(out, u" ");
  if (entry->flags & kFlagEllipsis) out = Append(out, u"...");
  if (entry->flags & kFlagColon) out = Append(out, u":");
  for (std::size_t i = headLength; i < length; ++i) *out++ = UnitAt(text, i);
  return buffer;  // NUL-terminated by the zero fill
}

WCHAR* LrcFormatVersion(const LrcFile* file) {
  // "255.255.255.255 !" and the NUL.
  WCHAR* buffer = AllocateZeroed(18);
  if (!buffer) return nullptr;
  if (!file) {
    buffer[0] = u'-';
    return buffer;
  }
  WCHAR* out = buffer;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) *out++ = u'.';
    out = LrcAppendDecimal(out, file->header->version[i]);
  }
  const DWORD missing = std::atomic_ref(const_cast<DWORD&>(file->missingString)).load(std::memory_order_relaxed);
  if (missing & kMissingString) Append(out, u" !");
  return buffer;
}

}  // namespace lrc
