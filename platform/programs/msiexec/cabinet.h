#pragma once

// Files taken out of a cabinet (MSZIP, LZX or stored) with libgcab, in memory and bounded.
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace msiexec {

// A cabinet read: at most this many bytes, and at most this many bytes of files taken out of it.
inline constexpr std::size_t kMaxCabinetBytes = 256u << 20;
inline constexpr std::size_t kMaxExtractedBytes = 512u << 20;

struct CabinetFiles {
  std::map<std::string, std::string> files;  // name in the cabinet -> contents
  std::string error;                         // why the cabinet was refused; empty when it was read
};

// The files of `cabinet` whose names are in `wanted` (every file when `wanted` is empty). A
// cabinet that does not parse, does not decompress, or whose files exceed the bounds or differ
// from their recorded sizes is refused with the reason.
CabinetFiles ExtractCabinet(std::string_view cabinet, const std::set<std::string>& wanted);

}  // namespace msiexec
