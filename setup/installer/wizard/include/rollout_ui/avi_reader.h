#pragma once

// A bounded reader of the movies the animation control plays: RIFF AVI files with one video
// stream of 8-bit paletted frames (uncompressed or RLE8) or 24-bit uncompressed frames, and no
// sound. Frames come out as 32-bit pixels, top row first; anything else is refused with a reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rollout {

struct AviMovie {
  int width = 0;
  int height = 0;
  std::uint32_t microSecondsPerFrame = 0;
  std::vector<std::vector<std::uint32_t>> frames;  // 0xFFRRGGBB, width * height each
};

struct AviReadResult {
  bool ok = false;
  std::string error;  // why the input was refused
  AviMovie movie;
};

inline constexpr int kMaxAviSide = 2048;
inline constexpr std::size_t kMaxAviFrames = 4096;
inline constexpr std::size_t kMaxAviBytes = 64 * 1024 * 1024;  // the file, and the decoded frames

AviReadResult ReadAvi(std::string_view bytes);

}  // namespace rollout
