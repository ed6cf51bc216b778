// QelXMLDecode on any bytes, and QelXMLEncode followed by QelXMLDecode giving the bytes back.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tavcodec/tavcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* text = reinterpret_cast<const char*>(data);
  const auto length = static_cast<DWORD>(size);

  char* decoded = nullptr;
  DWORD decodedLength = 0;
  if (QelXMLDecode(text, length, &decoded, &decodedLength) != QELCODEC_SUCCESS) std::abort();
  // Decoding must not lengthen a text: "&lt;" shrinks from 4 bytes to 1, and anything unresolved
  // is copied as it is. The terminator is read only for a non-empty input.
  if (decodedLength > length || (size != 0 && decoded[decodedLength] != '\0')) std::abort();
  QelCodecFree(decoded);

  char* encoded = nullptr;
  DWORD encodedLength = 0;
  if (QelXMLEncode(data, length, &encoded, &encodedLength) != QELCODEC_SUCCESS) std::abort();
  if (size != 0) {
    char* back = nullptr;
    DWORD backLength = 0;
    if (QelXMLDecode(encoded, encodedLength, &back, &backLength) != QELCODEC_SUCCESS) std::abort();
    // Bytes that look like a reference must survive too: "&lt;" is encoded as "&amp;lt;" and
    // decodes to "&lt;", not to "<". Comparing lengths first keeps memcmp inside both blocks.
    if (backLength != length || std::memcmp(back, data, size) != 0) std::abort();
    QelCodecFree(back);
  }
  QelCodecFree(encoded);
  return 0;
}
