#pragma once

// The library's temporary files: created in the common application data folder (the temporary
// folder when that cannot be had) with unique names "<prefix><hex>.tmp", opened for reading and
// writing, and handed to the image encoder as handles with the encoder's file callbacks.
#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/types.h"
#include "tavsealr/tavsealr.h"

namespace pjlkit {

// InitalizePortMonTempFolder: where the files go.
std::filesystem::path TempFolder();

class TempFile {
 public:
  TempFile() = default;
  ~TempFile();  // closes and deletes the file
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // A new empty file; `extension` replaces the name's "tmp" (as "ttt" or "tif") when given.
  bool Create(const std::string& prefix, const std::string& extension = {});
  // Opens an existing file of ours again for reading and writing.
  bool Reopen();
  void Close();
  void Remove();  // closes and deletes

  bool IsOpen() const { return fd_ >= 0; }
  const std::filesystem::path& Path() const { return path_; }
  HANDLE Handle() const { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(fd_)); }

  bool WriteAll(const void* data, std::size_t size);
  bool ReadAll(void* data, std::size_t size);
  bool Rewind();

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

// The encoder's callbacks on a TempFile handle.
BOOL WriteCallback(HANDLE file, const void* buffer, DWORD count);
BOOL ReadCallback(HANDLE file, void* buffer, DWORD count);
LONGLONG SeekCallback(HANDLE file, LONGLONG distance, DWORD method);

}  // namespace pjlkit
