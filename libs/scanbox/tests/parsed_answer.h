#pragma once

// Answers as the hosts hold them: bytes parsed by the XML command library (linked, its table
// filled once) into a command made with the scan box element names.
#include <memory>
#include <string_view>

#include "scanbox/scan_box_protocol.h"
#include "tavxwire/tavxwire.h"

namespace scanbox_testing {

inline const HttpXmlApiTable& Api() {
  static const HttpXmlApiTable table = [] {
    HttpXmlApiTable filled{};
    if (!GetHTTPXML(&filled, sizeof filled)) __builtin_trap();
    return filled;
  }();
  return table;
}

using ParsedAnswer = std::unique_ptr<void, PFN_HttpXmlCmdRelease>;

// Null when the bytes do not parse as an answer.
inline ParsedAnswer ParseAnswer(std::string_view bytes) {
  ParsedAnswer command(Api().HttpXmlCmdCreate(scanbox::ScanBoxElementNames), Api().HttpXmlCmdRelease);
  if (command && !Api().HttpXmlCmdParseResponse(command.get(), bytes.data(), static_cast<unsigned>(bytes.size())))
    command.reset();
  return command;
}

}  // namespace scanbox_testing
