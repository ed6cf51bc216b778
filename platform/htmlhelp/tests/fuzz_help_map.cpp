// The context map of a help file on any bytes: the first four bytes are the id asked, the next
// two the length of the "#IVB" part, the rest "#STRINGS". A name found lies inside the strings.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "chm_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const UINT id = data[0] | data[1] << 8 | data[2] << 16 | static_cast<UINT>(data[3]) << 24;
  const std::size_t ivbSize = std::min<std::size_t>(data[4] | data[5] << 8, size - 6);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 6), size - 6);
  DWORD error = 0;
  const auto name = htmlhelp::MappedName(bytes.substr(0, ivbSize), bytes.substr(ivbSize), id, error);
  if (name && (name->empty() || name->size() > bytes.size())) std::abort();
  if (!name && error == 0) std::abort();
  return 0;
}
