#pragma once

// The scan box client's command objects and its two ways to the device, all through the XML
// command library's function table and the bound Still Image entry.
#include <cstdint>
#include <functional>
#include <string>

#include "pagemill/libraries.h"
#include "platform/sti.h"
#include "tavxwire/tavxwire.h"

namespace pagemill {

// A command made with the protocol's element names; its answer is read with scanbox::ReadBoxAnswer.
class BoxCommand {
 public:
  explicit BoxCommand(const HttpXmlApiTable& api);
  ~BoxCommand();
  BoxCommand(const BoxCommand&) = delete;
  BoxCommand& operator=(const BoxCommand&) = delete;

  HXMLCMD Handle() const { return command_; }
  const HttpXmlApiTable& Api() const { return api_; }
  // Resets the command and builds a scan box command into it: "version" 2, the USB operation code
  // and JOB { COMMAND word, TYPE STORAGE, PARAM { STORAGE { fill } } }.
  void Build(const char* word, int operation, const std::function<void(HXMLCMD)>& fill);

 private:
  const HttpXmlApiTable& api_;
  HXMLCMD command_ = nullptr;
};

// Sends a built command and takes its answer into the command object.
class BoxLink {
 public:
  virtual ~BoxLink() = default;
  // `afterAnswer` runs while the exchange still holds the device (the raw block of GETDATA);
  // its false fails the exchange.
  virtual bool Exchange(const BoxCommand& command, const std::function<bool(IStiDevice*)>& afterAnswer = {}) = 0;
};

// POST "/ScanBox.cgi" to the device's address and HTTP port.
class NetBoxLink : public BoxLink {
 public:
  NetBoxLink(std::string host, int port) : host_(std::move(host)), port_(port) {}
  bool Exchange(const BoxCommand& command, const std::function<bool(IStiDevice*)>& afterAnswer = {}) override;

 private:
  std::string host_;
  int port_;
};

// Still Image: each exchange opens the device by its internal name, locks it, writes the request
// and reads the answer, then unlocks and releases everything.
class UsbBoxLink : public BoxLink {
 public:
  UsbBoxLink(PFN_StiCreateInstanceW create, std::u16string internalName)
      : create_(create), internalName_(std::move(internalName)) {}
  bool Exchange(const BoxCommand& command, const std::function<bool(IStiDevice*)>& afterAnswer = {}) override;

 private:
  PFN_StiCreateInstanceW create_;
  std::u16string internalName_;
};

// The USB steps of one exchange.
bool UsbSendBoxCommand(IStiDevice& device, const BoxCommand& command);
bool UsbReceiveAnswer(IStiDevice& device, const BoxCommand& command);

}  // namespace pagemill
