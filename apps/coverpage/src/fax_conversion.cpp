// The converter: a BMP page into a new temporary fax page file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "fax_state.h"
#include "leafwright/fax_page_writer.h"
#include "platform/paths.h"

namespace leafwright {

namespace {

// A static inside a function is made on first use, so the error text and its mutex are ready even
// if called during start-up.
std::mutex& LastErrorMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& LastErrorText() {
  static std::string text;
  return text;
}

}  // namespace

void fax::SetLastError(std::string text) {
  const std::lock_guard lock(LastErrorMutex());
  LastErrorText() = std::move(text);
}

// Returns a copy made under the lock, so a later SetLastError cannot change it in the caller's
// hands.
std::string FaxLastError() {
  const std::lock_guard lock(LastErrorMutex());
  return LastErrorText();
}

std::unique_ptr<FaxFileDescriptor> FaxFileDescriptor::Open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  return fd < 0 ? nullptr : std::make_unique<FaxFileDescriptor>(fd);
}

FaxFileDescriptor::~FaxFileDescriptor() { Close(); }

bool FaxFileDescriptor::Close() {
  if (fd_ < 0) return true;
  const int result = ::close(fd_);
  // Cleared even when close fails, so the destructor does not close the same number again; by then
  // it could belong to another file.
  fd_ = -1;
  return result == 0;
}

// write may take only part of the bytes, so the loop goes on with the rest. An interrupted call is
// repeated, and a result of 0 counts as failure so the loop cannot spin.
bool FaxFileDescriptor::Write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(std::size_t(written));
  }
  return true;
}

bool FaxFileDescriptor::Read(std::span<std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t got = ::read(fd_, bytes.data(), bytes.size());
    if (got < 0 && errno == EINTR) continue;
    // End of file before the span is full is a failure too, and the bytes already read stay in it.
    if (got <= 0) return false;
    bytes = bytes.subspan(std::size_t(got));
  }
  return true;
}

std::optional<std::uint64_t> FaxFileDescriptor::Seek(std::int64_t distance, int origin) {
  // Any origin other than 0 or 1 counts from the end.
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  const off_t position = ::lseek(fd_, distance, whence);
  if (position < 0) return std::nullopt;
  return std::uint64_t(position);
}

// Resets the converter's state and last error, so it must not run during a conversion. `path` is
// set only on success.
std::unique_ptr<FaxFileDescriptor> CreateFaxTempFile(std::filesystem::path& path, const std::filesystem::path& folder) {
  fax::ClearState();
  fax::SetLastError({});
  path.clear();
  std::filesystem::path made;
  const auto where = folder.empty() ? platform::KnownFolder(platform::Folder::Temp) : folder;
  if (platform::GetTempFileName(where, "fax", 0, made) == 0) {
    fax::SetLastError(kFaxErrorNoTempFile);
    return nullptr;
  }
  // There is no O_CREAT: the file already exists from GetTempFileName, and is removed below if it
  // cannot be opened.
  const int fd = ::open(made.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    std::error_code ignored;
    std::filesystem::remove(made, ignored);
    fax::SetLastError(kFaxErrorNoTempFile);
    return nullptr;
  }
  path = made;
  return std::make_unique<FaxFileDescriptor>(fd);
}

void EncodeBitmapToJbig(int mode, const std::filesystem::path& bitmapPath, std::filesystem::path& outPath) {
  // The writer's state is the process's: one conversion at a time.
  static std::mutex conversion;
  const std::lock_guard lock(conversion);
  // An empty outPath is the only sign of failure the caller gets from this call.
  outPath.clear();
  std::filesystem::path made;
  auto file = CreateFaxTempFile(made);
  if (!file) return;
  FaxBitmap bitmap;
  // The steps run in this order and the first failure skips the rest.
  bool ok = LoadBitmapFile(bitmapPath, bitmap) &&
            BeginFaxPage(bitmap.width, bitmap.height, bitmap.whiteByte, mode, bitmap.resolution, *file) &&
            EncodeFaxRows(bitmap.pixels, bitmap.height) && EndFaxPage();
  bitmap.pixels = {};
  // Close runs in every case, but its error is recorded only if the steps before it succeeded, so
  // that it does not replace the first cause.
  if (!file->Close() && ok) ok = fax::Fail(kFaxErrorIo);
  fax::ClearState();
  if (!ok) {
    std::error_code ignored;
    std::filesystem::remove(made, ignored);
    return;
  }
  outPath = made;
}

}  // namespace leafwright
