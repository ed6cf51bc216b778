#pragma once

// Failures inside the library. Each export catches them and turns them into its error number:
// a file failure or lack of memory gives 4, any other failure 3.
#include <stdexcept>
#include <string>

#include "platform/types.h"

class CFindhawkException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  virtual const char* ClassName() const { return "CFindhawkException"; }
};

// A file or folder that could not be read, written or locked; `cause` is the Windows error.
class CFileException : public CFindhawkException {
 public:
  CFileException(DWORD cause, const std::string& message) : CFindhawkException(message), m_dwCause(cause) {}
  const char* ClassName() const override { return "CFileException"; }
  DWORD Cause() const { return m_dwCause; }

 private:
  DWORD m_dwCause;
};

// A refused argument or a step that could not be done.
class CProcessException : public CFindhawkException {
 public:
  using CFindhawkException::CFindhawkException;
  const char* ClassName() const override { return "CProcessException"; }
};
