#pragma once

// Files written as a whole (settings, stores, address files) go to a temporary sibling
// ("<name>.tmp-XXXXXX"), are flushed to disk, then renamed over the old file: a crash or a failed
// write never leaves a half-written file, and the old one stays until the new one is complete.
// A writer holds a lock on its sibling while it lives; siblings left by writers that died (killed
// mid-write) are removed by the next writer of the same file.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/export.h"

namespace platform {

struct WriteOptions {
  // Mode of a newly created file; a regular file that exists keeps its mode (a link at the path is
  // replaced by a new file of this mode). Credentials use 0600.
  unsigned mode = 0644;
};

// Writes `bytes` as the whole content of `path`. Returns an error (and leaves `path` as it was)
// on failure; the temporary sibling is removed.
PLATFORM_API std::error_code WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                                 const WriteOptions& options = {});

// The same for a file written in pieces: Write as often as needed, then Commit. The first error
// sticks (later writes do nothing, Commit answers it); a writer that goes without a successful
// Commit removes its temporary sibling and leaves `path` as it was.
class PLATFORM_API AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::filesystem::path& path, const WriteOptions& options = {});
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  std::error_code Write(std::string_view bytes);
  // Flushes the new content to disk and renames it over `path`.
  std::error_code Commit();

 private:
  void Discard();

  std::filesystem::path path_;
  std::string temp_;
  int fd_ = -1;
  std::error_code error_;
};

// Reads a whole regular file, refusing one larger than `maxBytes` (std::errc::file_too_large), a
// folder (std::errc::is_a_directory) and anything else that is not a regular file
// (std::errc::operation_not_supported) without waiting on it: a FIFO never blocks the reader.
PLATFORM_API std::error_code ReadWholeFile(const std::filesystem::path& path, std::string& bytes,
                                           std::size_t maxBytes = 64u << 20);

}  // namespace platform
