#pragma once

// The library's exceptions. None ever leaves an export: export_guard.h turns them into result
// codes. Each carries the module and line that raised it; what() is the description
// "<module>(<line>):qelcodec exception:<message>".
#include <stdexcept>
#include <string>

namespace qelcodec {

class Exception : public std::domain_error {
 public:
  Exception(const std::string& message, const std::string& module, unsigned line);

  const std::string& message() const { return message_; }
  const std::string& module() const { return module_; }
  unsigned line() const { return line_; }

 private:
  std::string message_;
  std::string module_;
  unsigned line_;
};

// Root of the cryptography failures.
class MD5Exception : public Exception {
 public:
  using Exception::Exception;
};

#define QELCODEC_MD5_FAILURE(Name, Text)                                                 \
  class Name : public MD5Exception {                                                     \
   public:                                                                               \
    Name(const std::string& module, unsigned line) : MD5Exception(Text, module, line) {} \
  }

QELCODEC_MD5_FAILURE(MD5AcquireContextFailure, "CryptAcquireContext failed.");
QELCODEC_MD5_FAILURE(MD5CreateHashFailure, "CryptCreateHash failed.");
QELCODEC_MD5_FAILURE(MD5HashDataFailure, "CryptHashData failed.");
QELCODEC_MD5_FAILURE(MD5GetHashFailure, "CryptGetHashParam failed.");
QELCODEC_MD5_FAILURE(MD5CreateKeyFailure, "CryptCreateKey failed.");
QELCODEC_MD5_FAILURE(MD5EncryptFailure, "CryptEncrypt failed.");
QELCODEC_MD5_FAILURE(MD5DecryptFailure, "CryptDecrypt failed.");

#undef QELCODEC_MD5_FAILURE

// A password or scrambled text that the scramble does not accept.
class InvalidPassword : public Exception {
 public:
  InvalidPassword(const std::string& module, unsigned line) : Exception("password is invalid.", module, line) {}
};

// The scramble's settings file is missing or damaged; the message says which and why.
class ScrambleSettingsFailure : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace qelcodec

// Raises a qelcodec exception of a fixed message at the current line of `module`.
#define QELCODEC_THROW(Type, module) throw Type((module), __LINE__)
