/*
 * Reads the command, its type and its parameters out of a parsed REQUEST or JOB element, or says
 * in `error` why it cannot.
 */
#include "devicesim/command_document.h"

namespace devicesim {

std::optional<CommandDocument> ReadCommandDocument(const Element& root, std::string& error) {
  error.clear();
  CommandDocument document;
  if (root.name == "REQUEST") {
    document.kind = DocumentKind::Request;
  } else if (root.name == "JOB") {
    document.kind = DocumentKind::Job;
  } else {
    error = "document root is <" + root.name + ">, not <REQUEST> or <JOB>";
    return std::nullopt;
  }
  document.command = root.ChildText("COMMAND");
  if (document.command.empty()) {
    error = "<" + root.name + "> has no COMMAND";
    return std::nullopt;
  }
  document.type = root.ChildText("TYPE");
  document.param = root.Child("PARAM");
  // Keeps the address of the caller's element, which must therefore outlive the returned document.
  document.root = &root;
  return document;
}

}  // namespace devicesim
