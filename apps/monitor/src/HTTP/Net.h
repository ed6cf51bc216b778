#pragma once

// One connection to one device through the XML command library, serving one exchange: Open,
// optionally credentials, Send, one of the receive calls; destruction closes the session. Every
// failure is an exception of the HTTP error family (HTTP/Errors.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tavxwire/tavxwire.h"

namespace Watchpost::HTTP {

namespace XML {
class Parser;
}

// The limits of one request; 0 takes the library's default for a time-out.
struct Timeout {
  std::uint32_t connect = 0;  // ms
  std::uint32_t retry = 0;
  std::uint32_t send = 0;     // ms
  std::uint32_t receive = 0;  // ms

  bool operator==(const Timeout&) const = default;
};

enum class ContentKind { Jpeg = 0, Pdf = 1, Tiff = 2, Xml = 3, Other = 4 };

// The largest body Recv takes into memory; a device announcing more is refused.
inline constexpr std::size_t kMaxReceiveBytes = 16u << 20;

class Net {
 public:
  enum class MethodTag { Get = 0, Post = 1 };

  // HTTP::Error for a failure of the HTTP stack (last error 12000 to 12174), else
  // bramble::system_error with the last error.
  explicit Net(const std::string& host);
  ~Net();
  Net(const Net&) = delete;
  Net& operator=(const Net&) = delete;

  // Closes a session still open, switches HTTPS on when `ssl` (never off again), applies the
  // limits and opens a session to the port; OpenFailure when it cannot.
  void Open(int port, bool ssl, const Timeout& timeout);
  // Closes an open session; nothing when none is open.
  void Close();
  // Closes the session from any thread: an exchange running on the owning thread fails at once
  // (Error). The owning thread still ends with Close, which resets the connection.
  void Abort();
  // HTTP Basic credentials of every later request of this connection.
  void SetCredentials(const std::string& user, const std::string& password);

  // Sends `path` (a GET carries the command's parameters as its query; a POST its element tree
  // as the body). Error when it cannot be sent, NoAuthority for 403, ServerError for any status
  // but 200.
  void Send(MethodTag method, const std::string& path, HXMLCMD command);

  // The whole body. InvalidResponse when the announced length passes kMaxReceiveBytes; Error when
  // it cannot be read or ends before the announced length. No length gives an empty vector.
  std::vector<std::uint8_t> Recv();
  // The body parsed into the parser's command object; InvalidResponse unless the reply is XML.
  void RecvXml(XML::Parser& parser);
  void RecvAndSaveFile(const std::string& path);
  ContentKind GetContentKind() const;

  HXMLNET Get() const { return connection_.get(); }
  const std::string& GetHost() const { return host_; }
  bool IsOpen() const { return session_.IsOpen(); }

 private:
  xwire::XmlConnection connection_;
  std::string host_;
  xwire::XmlSession session_;
};

}  // namespace Watchpost::HTTP
