#pragma once

// The library as a program binds it: tavxwire.so loaded by name from the test programs' folder,
// its table filled by GetHTTPXML. Loaded once per process.
#include "tavxwire/tavxwire.h"

namespace xwire_testing {

const HttpXmlApiTable& Api();
PFN_GetHTTPXML GetHttpXml();

// Handles released on scope exit.
class Command {
 public:
  explicit Command(const char* const* tags) : handle_(Api().HttpXmlCmdCreate(tags)) {}
  ~Command() { Api().HttpXmlCmdRelease(handle_); }
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  HXMLCMD get() const { return handle_; }

 private:
  HXMLCMD handle_;
};

class Connection {
 public:
  explicit Connection(const char* host) : handle_(Api().HttpXmlNetCreate(host)) {}
  ~Connection() { Api().HttpXmlNetRelease(handle_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  HXMLNET get() const { return handle_; }

 private:
  HXMLNET handle_;
};

}  // namespace xwire_testing
