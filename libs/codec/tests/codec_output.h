#pragma once

// A codec output taken over by a test: freed with QelCodecFree, and filled with markers first so
// a test sees whether the library wrote the pointer and the length.
#include <string>

#include "tavcodec/tavcodec.h"

template <class Unit>
struct CodecOutput {
  static inline Unit kUntouched[1] = {};
  static constexpr DWORD kUntouchedLength = 0xDEADBEEF;

  Unit* data = kUntouched;
  DWORD length = kUntouchedLength;

  CodecOutput() = default;
  CodecOutput(const CodecOutput&) = delete;
  CodecOutput& operator=(const CodecOutput&) = delete;
  ~CodecOutput() {
    if (handedOver()) QelCodecFree(data);
  }

  bool handedOver() const { return data != kUntouched; }
  std::basic_string<Unit> text() const { return {data, length}; }
  // The unit after the text: the terminator of the text outputs.
  Unit terminator() const { return data[length]; }
};

using NarrowOutput = CodecOutput<char>;
using WideOutput = CodecOutput<WCHAR>;
using ByteOutput = CodecOutput<BYTE>;
