#pragma once

// One command object of the XML command library, made with the program's element-name table and
// released with the object. Shared by the request builders and the reply parser that use it.
#include <memory>

#include "tavxwire/tavxwire.h"

namespace Watchpost::HTTP {

class Mcmd {
 public:
  // Watchpost::SystemError (the last error) when the library cannot make the object.
  Mcmd();
  Mcmd(const Mcmd&) = delete;
  Mcmd& operator=(const Mcmd&) = delete;

  HXMLCMD Get() const { return command_.get(); }

 private:
  xwire::XmlCommand command_;
};

using McmdPtr = std::shared_ptr<Mcmd>;

}  // namespace Watchpost::HTTP
