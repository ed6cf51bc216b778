#pragma once

// The PCL drivers' command formatter and the small conversions their command writers share.
//
// Printer commands are built from text templates with a formatter of our own instead of the
// standard library's: it knows only the conversions the commands need and writes every number in
// exactly one form, so the bytes sent are fixed by the template and the values. Every call is
// told the size of its output: a command that does not fit, with its terminating zero, is not
// written at all (the output becomes empty) and the call answers -1.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "platform/types.h"
#include "platformgdi/ddi.h"

namespace pcl {

// One value of a template's list: a number (its low 32 bits are used) or a text for "%s".
struct PclValue {
  constexpr PclValue(std::int64_t number) : bits(static_cast<std::uint32_t>(number)) {}
  constexpr PclValue(std::uint32_t number) : bits(number) {}
  constexpr PclValue(std::int32_t number) : bits(static_cast<std::uint32_t>(number)) {}
  constexpr PclValue(const char* text) : text(text) {}
  std::uint32_t bits = 0;
  const char* text = nullptr;
};

// Formats the template into output (capacity bytes, a zero byte ends the text). Conversions, each
// taking the next value: %d %l signed decimal, %u unsigned decimal, %X %x upper-case hexadecimal of
// at least two digits, %c a byte, %s a text, %b "true" or "false", %f signed 24.8 fixed point.
// A percent sign before any other character writes that character and takes no value; one at the
// very end of the template writes nothing. Answers the bytes written without the zero, 0 for a
// null output or template, -1 (output empty) when the text does not fit or the list runs short.
int FormatPclCommand(char* output, std::size_t capacity, const char* tmpl, std::span<const PclValue> values);

inline int FormatPcl(char* output, std::size_t capacity, const char* tmpl,
                     std::initializer_list<PclValue> values = {}) {
  return FormatPclCommand(output, capacity, tmpl, std::span<const PclValue>(values.begin(), values.size()));
}

template <std::size_t N>
int FormatPcl(char (&output)[N], const char* tmpl, std::initializer_list<PclValue> values = {}) {
  return FormatPcl(output, N, tmpl, values);
}

// The value (unsigned) with a point before its last `decimals` digits, zeros filled in ahead when
// it has fewer digits ("0.005" for 5 and 3; "123." for 123 and 0). Answers the length, or -1
// (output empty) when it does not fit.
int FormatDecimalFraction(std::uint32_t value, char* output, std::size_t capacity, int decimals);

// A length scaled by a transform: for a scale or general transform by |M22| + angle / 90 *
// (|M11| - |M22|) (0 degrees the vertical scale, 90 the horizontal), else by 1; truncated toward
// zero and at least 1.
int ScaleByTransform(int length, XFORMOBJ* transform, int angle);

// The zero-terminated ANSI text as UTF-16 into output (capacity characters with the terminator);
// answers output, or null when it does not fit.
WCHAR* ToWide(WCHAR* output, std::size_t capacity, const char* text);

// The zero-terminated UTF-16 text in the ANSI code page without best-fit mapping (what cannot be
// mapped becomes the default character); null when it does not fit.
char* ToNarrow(char* output, std::size_t capacity, const WCHAR* text);

// Copies at most capacity - 1 characters of the text and zero-fills the rest of the output, so it
// always ends with a zero. Nothing for a null pointer or capacity 0.
void CopyWideBounded(WCHAR* output, const WCHAR* text, std::size_t capacity);

inline constexpr std::size_t kFaceNameCapacity = 32;
inline void CopyFaceName(WCHAR* output, const WCHAR* text) { CopyWideBounded(output, text, kFaceNameCapacity); }

// The Windows code page of a font character set (its low byte; 1252 for any other).
UINT CharsetToCodePage(UINT charset);

}  // namespace pcl
