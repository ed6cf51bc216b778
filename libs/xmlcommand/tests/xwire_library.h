#pragma once

// The library as a program binds it: tavxwire.so loaded by name from the test programs' folder,
// its table filled by GetHTTPXML. Loaded once per process.
#include "tavxwire/tavxwire.h"

namespace xwire_testing {

const HttpXmlApiTable& Api();
PFN_GetHTTPXML GetHttpXml();

// Handles of the loaded library, owned.
class Command : public xwire::XmlCommand {
 public:
  explicit Command(const char* const* tags) : xwire::XmlCommand(xwire::CreateXmlCommand(xwire_testing::Api(), tags)) {}
};

class Connection : public xwire::XmlConnection {
 public:
  explicit Connection(const char* host)
      : xwire::XmlConnection(xwire::CreateXmlConnection(xwire_testing::Api(), host)) {}
};

}  // namespace xwire_testing
