// The text codec exports: escaping and code page conversions.
#include "base64_encodor.h"
#include "code_page.h"
#include "export_guard.h"
#include "heap_block.h"
#include "platform/text.h"
#include "tavcodec/tavcodec.h"
#include "url_encoder.h"
#include "xml_escape_codec.h"

namespace {

using namespace qelcodec;

// The frame of every text codec: output length 0 on entry, arguments checked, an empty input
// done at once with no block, and the work inside the guard.
template <class In, class Out, class Work>
int RunTextCodec(const In* input, DWORD inputLength, Out** output, DWORD* outputLength, Work&& work) {
  // This runs before CheckArguments, so it needs its own null test; a call that is refused or
  // fails later has then already reported length 0.
  if (outputLength != nullptr) *outputLength = 0;
  // CheckArguments reports a bad pointer by throwing, so it has to run inside the guard along with
  // the work.
  return RunGuarded([&] {
    CheckArguments(input, inputLength, output, outputLength);
    // With length 0 nothing writes *output, so the pointer keeps whatever value the caller gave
    // it.
    if (inputLength != 0) work();
    return QELCODEC_SUCCESS;
  });
}

// Takes the text by value, so this call owns the block. HandOver checks the length before it
// releases the block, so a text too long for 32 bits throws while the block is still owned and
// gets freed.
template <class Unit>
void HandOverText(HeapText<Unit> text, Unit** output, DWORD* outputLength) {
  HandOver(std::move(text.block), text.length, output, outputLength);
}

// The views carry the length, so the input needs no terminator, and zero units inside it stay part
// of the text. For Wide the length counts WCHAR units, not bytes.
std::string_view Narrow(const char* input, DWORD length) { return {input, length}; }
std::u16string_view Wide(const WCHAR* input, DWORD length) { return {input, length}; }

}  // namespace

SUITE_EXPORT int QelBase64Encode(const void* input, DWORD inputLength, char** output, DWORD* outputLength) {
  const auto* bytes = static_cast<const BYTE*>(input);
  return RunTextCodec(bytes, inputLength, output, outputLength,
                      [&] { Base64Encodor(bytes, inputLength).Encode(output, outputLength); });
}

// The length can grow up to threefold: "a/b" is 3 bytes and comes out as "a%2Fb" with length 5.
SUITE_EXPORT int QelURLEncode(const void* input, DWORD inputLength, char** output, DWORD* outputLength) {
  const auto* bytes = static_cast<const BYTE*>(input);
  return RunTextCodec(bytes, inputLength, output, outputLength,
                      [&] { UrlEncode(bytes, inputLength, output, outputLength); });
}

// Control bytes from 0x01, the space and 0x7F become numeric references, so "<a b>" gives
// "&lt;a&#x20;b&gt;", 16 characters. Zero bytes and bytes from 0x80 up pass through unchanged.
SUITE_EXPORT int QelXMLEncode(const void* input, DWORD inputLength, char** output, DWORD* outputLength) {
  const auto* bytes = static_cast<const BYTE*>(input);
  return RunTextCodec(bytes, inputLength, output, outputLength,
                      [&] { XMLEscapeCodec::Encode(bytes, inputLength, output, outputLength); });
}

// A reference that cannot be resolved is copied as it stands. A numeric one yields its value as
// big-endian bytes without leading zeros, not as UTF-8: "&#x141;" gives the two bytes 01 41.
SUITE_EXPORT int QelXMLDecode(const char* input, DWORD inputLength, char** output, DWORD* outputLength) {
  return RunTextCodec(input, inputLength, output, outputLength,
                      [&] { XMLEscapeCodec::Decode(input, inputLength, output, outputLength); });
}

SUITE_EXPORT int QelWCSToMBCS(const WCHAR* input, DWORD inputLength, char** output, DWORD* outputLength) {
  return RunTextCodec(input, inputLength, output, outputLength, [&] {
    HandOverText(WideToMultiByte(CP_ACP, kCompositeCheck | kSeparateChars, Wide(input, inputLength)), output,
                 outputLength);
  });
}

// No flags here: on Windows the composite character flags are not valid together with CP_UTF8.
SUITE_EXPORT int QelWCSToUTF8(const WCHAR* input, DWORD inputLength, char** output, DWORD* outputLength) {
  return RunTextCodec(input, inputLength, output, outputLength, [&] {
    HandOverText(WideToMultiByte(CP_UTF8, 0, Wide(input, inputLength)), output, outputLength);
  });
}

// The length handed back counts WCHAR units, so the block is larger in bytes than the reported
// number.
SUITE_EXPORT int QelMBCSToWCS(const char* input, DWORD inputLength, WCHAR** output, DWORD* outputLength) {
  return RunTextCodec(input, inputLength, output, outputLength, [&] {
    HandOverText(MultiByteToWide(CP_ACP, kPrecomposed, Narrow(input, inputLength)), output, outputLength);
  });
}

SUITE_EXPORT int QelUTF8ToWCS(const char* input, DWORD inputLength, WCHAR** output, DWORD* outputLength) {
  return RunTextCodec(input, inputLength, output, outputLength, [&] {
    HandOverText(MultiByteToWide(CP_UTF8, 0, Narrow(input, inputLength)), output, outputLength);
  });
}

// Goes through UTF-16, as each conversion has a wide side. The intermediate block belongs to
// `wide` and is freed when the work ends, even if the second conversion throws; only the UTF-8
// block reaches the caller.
SUITE_EXPORT int QelMBCSToUTF8(const char* input, DWORD inputLength, char** output, DWORD* outputLength) {
  return RunTextCodec(input, inputLength, output, outputLength, [&] {
    const HeapText<WCHAR> wide = MultiByteToWide(CP_ACP, kPrecomposed, Narrow(input, inputLength));
    HandOverText(WideToMultiByte(CP_UTF8, 0, wide.view()), output, outputLength);
  });
}

// The same detour in reverse; `wide` must outlive the second conversion, which reads it through a
// view.
SUITE_EXPORT int QelUTF8ToMBCS(const char* input, DWORD inputLength, char** output, DWORD* outputLength) {
  return RunTextCodec(input, inputLength, output, outputLength, [&] {
    const HeapText<WCHAR> wide = MultiByteToWide(CP_UTF8, 0, Narrow(input, inputLength));
    HandOverText(WideToMultiByte(CP_ACP, kCompositeCheck | kSeparateChars, wide.view()), output, outputLength);
  });
}

// Matches the malloc and realloc behind the blocks. A null pointer is accepted and does nothing.
SUITE_EXPORT void QelCodecFree(void* block) { std::free(block); }
