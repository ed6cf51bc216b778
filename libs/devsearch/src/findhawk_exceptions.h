#pragma once

// Failures inside the library. Each export catches them and turns them into its error number:
// a file failure or lack of memory gives 4, any other failure 3.
#include <stdexcept>
#include <string>

#include "platform/types.h"

class FindhawkException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  virtual const char* ClassName() const { return "CFindhawkException"; }
};

// A file or folder that could not be read, written or locked; `cause` is the Windows error.
class FileException : public FindhawkException {
 public:
  FileException(DWORD cause, const std::string& message) : FindhawkException(message), cause_(cause) {}
  const char* ClassName() const override { return "CFileException"; }
  DWORD Cause() const { return cause_; }

 private:
  DWORD cause_;
};

// A refused argument or a step that could not be done.
class ProcessException : public FindhawkException {
 public:
  using FindhawkException::FindhawkException;
  const char* ClassName() const override { return "CProcessException"; }
};
