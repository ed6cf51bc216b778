/*
 * Lets libtiff read and write a TIFF held in a string, through callbacks that share one byte block
 * and one position. The constructor opens the file with the object itself as handle, so the
 * callbacks already run during opening. Messages from libtiff collect as text that page readers
 * check after their calls, and closing flushes pending output into the block.
 */
#include "memory_tiff.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace pagecodec {
namespace {

// The largest single block libtiff may take: an uncompressed A3 page at 600 dpi and 1 bit with
// room to spare, far below what a forged strip size could ask for.
constexpr tmsize_t kMaxSingleAlloc = 16 << 20;

}  // namespace

MemoryTiff::MemoryTiff(std::string bytes, const char* mode) : bytes_(std::move(bytes)) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAlloc);
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, this);
  TIFFOpenOptionsSetWarningHandlerExtR(options, KeepWarning, this);
  // "m": no memory mapping, every read goes through ReadProc and its bounds.
  const std::string openMode = std::string(mode) + "m";
  tiff_ = TIFFClientOpenExt("page", openMode.c_str(), this, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, nullptr,
                            nullptr, options);
  // libtiff copies the limit and the handlers while opening, so the options can go whether or not
  // that succeeded.
  TIFFOpenOptionsFree(options);
}

MemoryTiff::~MemoryTiff() {
  if (tiff_ != nullptr) TIFFClose(tiff_);
}

// Closing comes before the move because TIFFClose may still write through WriteProc; the null
// pointer keeps the destructor from closing again.
std::string MemoryTiff::Finish() {
  if (tiff_ != nullptr) TIFFClose(tiff_);
  tiff_ = nullptr;
  return std::move(bytes_);
}

tmsize_t MemoryTiff::ReadProc(thandle_t handle, void* buffer, tmsize_t count) {
  auto& self = *static_cast<MemoryTiff*>(handle);
  if (count < 0) return -1;
  // A position past the end leaves 0 bytes. With 10 bytes and position 8, a request for 4 answers
  // 2.
  const std::size_t left = self.position_ < self.bytes_.size() ? self.bytes_.size() - self.position_ : 0;
  const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(count));
  if (n > 0) std::memcpy(buffer, self.bytes_.data() + self.position_, n);
  self.position_ += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t MemoryTiff::WriteProc(thandle_t handle, void* buffer, tmsize_t count) {
  auto& self = *static_cast<MemoryTiff*>(handle);
  if (count < 0) return -1;
  const auto n = static_cast<std::size_t>(count);
  // Writing past the end zero-fills the gap: 8 bytes, position 12 and 4 more give 16.
  if (self.position_ + n > self.bytes_.size()) self.bytes_.resize(self.position_ + n);
  std::memcpy(self.bytes_.data() + self.position_, buffer, n);
  self.position_ += n;
  return count;
}

toff_t MemoryTiff::SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto& self = *static_cast<MemoryTiff*>(handle);
  const std::uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? self.position_ : self.bytes_.size();
  const std::uint64_t target = base + offset;
  // Nothing in a page file lies beyond 4 GiB; libtiff passes "negative" offsets as huge ones.
  if (target < base || target > 0xFFFFFFFFu) return static_cast<toff_t>(-1);
  // Reached only by accepted targets, so a refused seek leaves the position alone. It may lie past
  // the end.
  self.position_ = static_cast<std::size_t>(target);
  return target;
}

toff_t MemoryTiff::SizeProc(thandle_t handle) { return static_cast<MemoryTiff*>(handle)->bytes_.size(); }

namespace {

void Append(std::string& to, const char* module, const char* format, va_list args) {
  // Tested before adding, so the last message may run over the limit.
  if (to.size() > 4096) return;
  char text[256];
  std::vsnprintf(text, sizeof text, format, args);
  if (!to.empty()) to += "; ";
  if (module != nullptr) to += std::string(module) + ": ";
  to += text;
}

}  // namespace

int MemoryTiff::KeepError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  Append(static_cast<MemoryTiff*>(user)->errors_, module, format, args);
  // Nonzero tells libtiff the message is handled, which keeps its global handler from printing it.
  return 1;
}

int MemoryTiff::KeepWarning(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto& self = *static_cast<MemoryTiff*>(user);
  // Counted apart from the text, which stops growing, so ReadMonoPage still notices a new warning
  // by comparing counts.
  ++self.warningCount_;
  Append(self.warnings_, module, format, args);
  return 1;
}

}  // namespace pagecodec
