// The six code page conversions on any bytes: the first byte picks the ANSI code page, the rest
// is the narrow input and, read as UTF-16 units, the wide input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text.h"
#include "tavcodec/tavcodec.h"

namespace {

// Runs one conversion; it must succeed and hand over a terminated text unless the input is empty.
template <class In, class Out>
void Check(int (*convert)(const In*, DWORD, Out**, DWORD*), const In* input, DWORD length) {
  Out* output = nullptr;
  DWORD outputLength = 0;
  if (convert(input, length, &output, &outputLength) != QELCODEC_SUCCESS) std::abort();
  if ((output == nullptr) != (length == 0)) std::abort();
  if (output != nullptr && output[outputLength] != 0) std::abort();
  QelCodecFree(output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const UINT pages[] = {CP_UTF8, 1252, 932};
  platform::SetAnsiCodePage(pages[data[0] % 3]);
  const auto* narrow = reinterpret_cast<const char*>(data + 1);
  const auto narrowLength = static_cast<DWORD>(size - 1);
  std::u16string wide((size - 1) / 2, u'\0');
  std::memcpy(wide.data(), data + 1, wide.size() * sizeof(WCHAR));
  const auto wideLength = static_cast<DWORD>(wide.size());

  Check(QelMBCSToWCS, narrow, narrowLength);
  Check(QelUTF8ToWCS, narrow, narrowLength);
  Check(QelMBCSToUTF8, narrow, narrowLength);
  Check(QelUTF8ToMBCS, narrow, narrowLength);
  Check(QelWCSToMBCS, wide.data(), wideLength);
  Check(QelWCSToUTF8, wide.data(), wideLength);
  return 0;
}
