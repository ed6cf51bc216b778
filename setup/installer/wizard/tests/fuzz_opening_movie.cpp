// The opening movie's reader on any bytes: a movie it accepts has frames of its size within the
// bounds; anything else is refused with a reason.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rollout_ui/avi_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const rollout::AviReadResult read = rollout::ReadAvi(std::string_view(reinterpret_cast<const char*>(data), size));
  if (read.ok != read.error.empty()) std::abort();
  if (!read.ok) return 0;
  const rollout::AviMovie& movie = read.movie;
  if (movie.width < 1 || movie.width > rollout::kMaxAviSide || movie.height < 1 ||
      movie.height > rollout::kMaxAviSide) {
    std::abort();
  }
  if (movie.frames.empty() || movie.frames.size() > rollout::kMaxAviFrames) std::abort();
  for (const auto& frame : movie.frames) {
    if (frame.size() != static_cast<std::size_t>(movie.width) * movie.height) std::abort();
  }
  return 0;
}
