#pragma once

// Failures inside the library travel as exceptions and become an object's error number at the
// exported function. Error numbers follow the interface: 13 other, 14 memory, 160 XML or codec,
// WinINet numbers for the HTTP stack, Windows numbers for files.
#include <stdexcept>
#include <string>

#include "tavxwire/tavxwire.h"

namespace xwire {

inline constexpr int kErrorOther = HTTPXML_ERROR_OTHER;
inline constexpr int kErrorOutOfMemory = HTTPXML_ERROR_OUT_OF_MEMORY;
inline constexpr int kErrorBadXml = HTTPXML_ERROR_BAD_XML;

class Failure : public std::runtime_error {
 public:
  Failure(int number, const std::string& what) : std::runtime_error(what), number_(number) {}
  int Number() const { return number_; }

 private:
  int number_;
};

// A codec function failed; the message is the function's name, as the log writes it.
class CodecFailure : public Failure {
 public:
  explicit CodecFailure(const std::string& function) : Failure(kErrorBadXml, function) {}
};

}  // namespace xwire
