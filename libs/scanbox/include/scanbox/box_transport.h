#pragma once

// How a scan box command reaches the device and its answer comes back into the same command
// object: over HTTP (POST "/ScanBox.cgi"; pages by a GET of "/loadimg.cgi") or over Still Image
// (the request behind its announcing escape; pages in GETDATA blocks read raw after their
// answers). A client runs every command between Begin and End; a download holds them around all
// of its commands.
#include <filesystem>
#include <string>

#include "platform/sti.h"
#include "platform/types.h"
#include "tavxwire/tavxwire.h"

namespace scanbox {

class BoxTransport {
 public:
  virtual ~BoxTransport() = default;
  // Makes the device ready for commands; false when it cannot be.
  virtual bool Begin() { return true; }
  virtual void End() {}
  // Sends the built command and parses the device's answer into it.
  virtual bool Exchange(HXMLCMD command) = 0;
  // Whether pages come by a GET of "/loadimg.cgi" (GetPage) rather than by GETFILE and GETDATA.
  virtual bool GetsPages() const { return false; }
  // GET "/loadimg.cgi" with the query command's parameters, the body written to `path` (not
  // appended).
  virtual bool GetPage(HXMLCMD /*query*/, const std::filesystem::path& /*path*/) { return false; }
  // Exactly `size` raw bytes that the device sends after an answer (GETDATA's block).
  virtual bool ReadBlock(void* /*buffer*/, DWORD /*size*/) { return false; }
};

// The device over HTTP at host and port: one connection object a request, released after it.
class NetBoxTransport : public BoxTransport {
 public:
  // Why the last request failed.
  enum class Failure { kNone, kNoAddress, kCancelled, kFailed };

  NetBoxTransport(const HttpXmlApiTable& api, std::string host, int port)
      : api_(api), host_(std::move(host)), port_(port) {}
  bool Exchange(HXMLCMD command) override;
  bool GetsPages() const override { return true; }
  bool GetPage(HXMLCMD query, const std::filesystem::path& path) override;
  Failure LastFailure() const { return failure_; }

 private:
  template <class Request>
  bool Send(const Request& request);

  const HttpXmlApiTable& api_;
  std::string host_;
  int port_;
  Failure failure_ = Failure::kNone;
};

// The device over Still Image. A host gives the open device each command goes to; the block that
// follows an answer is read from the same device.
class StiBoxTransport : public BoxTransport {
 public:
  explicit StiBoxTransport(const HttpXmlApiTable& api) : api_(api) {}
  // The request written (SendBoxCommand) and the answer read (ReceiveBoxAnswer) on the device
  // DeviceForCommand gives; false without one. The data sources' ExecuteBoxCommand runs it.
  bool Exchange(HXMLCMD command) override;
  bool ReadBlock(void* buffer, DWORD size) override;

 protected:
  // The device for the next command, or nullptr when there is none.
  virtual IStiDevice* DeviceForCommand() = 0;
  const HttpXmlApiTable& Api() const { return api_; }

 private:
  const HttpXmlApiTable& api_;
  IStiDevice* device_ = nullptr;
};

}  // namespace scanbox
