/*
 * Each conversion calls the platform converter twice: once without a buffer to learn the size,
 * then again to fill a block one unit larger, whose last unit takes the terminator. Failures leave
 * as exceptions, never as a partial text.
 */
#include "code_page.h"

#include <climits>
#include <stdexcept>

#include "platform/text.h"

namespace qelcodec {

namespace {

// The converters take int lengths; a longer input is refused before it is read.
int ConverterLength(std::size_t length) {
  // A bare cast could turn a huge length negative, and the converters read -1 as "zero-terminated
  // input".
  if (length > static_cast<std::size_t>(INT_MAX)) throw std::runtime_error("input too long to convert");
  return static_cast<int>(length);
}

[[noreturn]] void Refused() { throw std::runtime_error("the converter refused the input"); }

}  // namespace

HeapText<WCHAR> MultiByteToWide(UINT codePage, DWORD flags, std::string_view input) {
  HeapText<WCHAR> text;
  // The converters report 0 for a zero length, which is also their failure value, so empty input
  // must be answered before them.
  if (input.empty()) {
    text.block = AllocateBlock<WCHAR>(1);
    text.block[0] = 0;
    return text;
  }
  const int inputLength = ConverterLength(input.size());
  const int size = MultiByteToWideChar(codePage, flags, input.data(), inputLength, nullptr, 0);
  if (size <= 0) Refused();
  // With an explicit input length the converter neither counts nor writes a terminator, hence the
  // extra unit.
  text.block = AllocateBlock<WCHAR>(static_cast<std::size_t>(size) + 1);
  const int converted = MultiByteToWideChar(codePage, flags, input.data(), inputLength, text.block.get(), size);
  if (converted <= 0) Refused();
  text.length = static_cast<std::size_t>(converted);
  text.block[text.length] = 0;
  return text;
}

HeapText<char> WideToMultiByte(UINT codePage, DWORD flags, std::u16string_view input) {
  HeapText<char> text;
  if (input.empty()) {
    text.block = AllocateBlock<char>(1);
    text.block[0] = '\0';
    return text;
  }
  const int inputLength = ConverterLength(input.size());
  // The two trailing nulls are required for CP_UTF8, which accepts no default character.
  const int size = WideCharToMultiByte(codePage, flags, input.data(), inputLength, nullptr, 0, nullptr, nullptr);
  if (size <= 0) Refused();
  text.block = AllocateBlock<char>(static_cast<std::size_t>(size) + 1);
  const int converted =
      WideCharToMultiByte(codePage, flags, input.data(), inputLength, text.block.get(), size, nullptr, nullptr);
  if (converted <= 0) Refused();
  text.length = static_cast<std::size_t>(converted);
  text.block[text.length] = '\0';
  return text;
}

}  // namespace qelcodec
