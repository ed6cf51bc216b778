#pragma once

// A device whose answer to every command is the given reply bytes, parsed by the command library
// as an answer received over the wire would be.
#include <string>
#include <utility>

#include "twain_datasource/scan_box.h"

namespace tavds {

class ReplyTransport : public BoxTransport {
 public:
  explicit ReplyTransport(std::string reply) : reply_(std::move(reply)) {}
  bool Exchange(HXMLCMD command) override {
    HttpXmlCmdReset(command);
    return HttpXmlCmdParseResponse(command, reply_.data(), static_cast<unsigned>(reply_.size()));
  }

 private:
  std::string reply_;
};

}  // namespace tavds
