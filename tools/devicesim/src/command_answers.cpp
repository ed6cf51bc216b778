/*
 * Builds the short RESPONSE documents that answer a command, with either a RESULT text or a CODE
 * number; for an unknown command the kind of document received decides which of them is sent.
 */
#include "devicesim/command_answers.h"

#include <string>

namespace devicesim {

Element ResultResponse(std::string_view result) {
  Element response("RESPONSE");
  response.Add("RESULT", std::string(result));
  return response;
}

Element CodeResponse(int code) {
  Element response("RESPONSE");
  response.Add("CODE", std::to_string(code));
  return response;
}

Answer UnknownCommandAnswer(DocumentKind kind) {
  return XmlAnswer(kind == DocumentKind::Request ? ResultResponse(kResultUnknownCommand)
                                                 : CodeResponse(kCodeUnknownCommand));
}

}  // namespace devicesim
