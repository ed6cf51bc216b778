#pragma once

// The two request documents of the device's XML command interface:
//   REQUEST with COMMAND and an optional PARAM (information, users, address books ...)
//   JOB with COMMAND, TYPE and PARAM (scan box, cover page store ...)
#include <optional>
#include <string>
#include <string_view>

#include "devicesim/xml_element.h"

namespace devicesim {

enum class DocumentKind { Request, Job };

struct CommandDocument {
  DocumentKind kind;
  std::string command;
  std::string type;                // JOB's TYPE; empty when absent
  const Element* param = nullptr;  // PARAM, or nullptr when absent
  const Element* root = nullptr;   // the whole document

  // The text of a PARAM child; empty when there is none.
  std::string ParamText(std::string_view name) const { return param ? param->ChildText(name) : std::string(); }
};

// The command view of a parsed document, or nothing with `error` saying why: a root other than
// REQUEST or JOB, or no COMMAND child with a text.
std::optional<CommandDocument> ReadCommandDocument(const Element& root, std::string& error);

}  // namespace devicesim
