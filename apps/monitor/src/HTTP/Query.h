#pragma once

// URL query parameters, kept in a command object in the order added and encoded by the library.
#include <string>

#include "HTTP/Mcmd.h"

namespace Watchpost::HTTP {

class Query {
 public:
  Query();

  Query& Add(const std::string& name, const std::string& value);
  // The pairs name=value joined by "&", URL-encoded, without a leading "?"; empty without pairs.
  // HTTP::SystemError when the library refuses to build them.
  std::string ToString() const;

  HXMLCMD Get() const { return mcmd_->Get(); }

 private:
  McmdPtr mcmd_;
};

}  // namespace Watchpost::HTTP
