#pragma once

// Conversions between the ANSI code page, UTF-8 and UTF-16 through the platform's converters,
// each into a block on the C heap with one terminator unit behind the text.
#include <cstddef>
#include <string_view>

#include "heap_block.h"

namespace qelcodec {

template <class Unit>
struct HeapText {
  HeapBlock<Unit> block;
  std::size_t length = 0;  // in units, without the terminator

  std::basic_string_view<Unit> view() const { return {block.get(), length}; }
};

// The flags the conversions pass, with their Windows values.
inline constexpr DWORD kPrecomposed = 0x00000001;     // MB_PRECOMPOSED
inline constexpr DWORD kCompositeCheck = 0x00000200;  // WC_COMPOSITECHECK
inline constexpr DWORD kSeparateChars = 0x00000020;   // WC_SEPCHARS

// `codePage` is CP_ACP, CP_UTF8 or a code page number. An empty input gives an empty text.
// Throws std::runtime_error when the converter refuses the input, std::bad_alloc.
HeapText<WCHAR> MultiByteToWide(UINT codePage, DWORD flags, std::string_view input);
HeapText<char> WideToMultiByte(UINT codePage, DWORD flags, std::u16string_view input);

}  // namespace qelcodec
