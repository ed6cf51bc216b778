#pragma once

// A blocking TCP socket for one job transfer to a device's RAW port, reporting failures as
// CBlockingSocketException with the operation's code.
#include <exception>
#include <filesystem>
#include <string>

#include "platform/spooler_raw_port.h"

namespace toolface {

class CBlockingSocketException : public std::exception {
 public:
  enum Code {
    Create = 256,
    Bind = 512,
    Listen = 768,
    Accept = 1024,
    Connect = 1280,
    Receive = 1536,
    ReceiveTimeout = 1537,
    Send = 1792,
    SendTimeout = 1793,
    ReceiveDatagram = 2048,
    ReceiveDatagramTimeout = 2049,
    SendDatagram = 2304,
    SendDatagramTimeout = 2305,
    GetPeerName = 2560,
    GetSockName = 2816,
    GetHostByName = 3072,
    GetHostByAddr = 3328,
    ReadHeaderLine = 3584,
    Close = 3840,
  };

  CBlockingSocketException(int code, int error);
  int Code() const { return code_; }
  int Error() const { return error_; }
  // "%s error #%d" with the operation's name and the error number, or "%s error" for error 0.
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  int code_;
  int error_;
  std::string message_;
};

class CBlockingSocket {
 public:
  explicit CBlockingSocket(int sendTimeoutSeconds = 30) : sendTimeout_(sendTimeoutSeconds) {}
  virtual ~CBlockingSocket() = default;

  // Resolves the host to its first IPv4 address and connects; throws GetHostByName, Create or
  // Connect.
  void Connect(const std::string& host, std::uint16_t port);
  // Sends all of `bytes`, waiting up to the send time-out for the socket before each piece;
  // throws Send or SendTimeout.
  void Write(std::string_view bytes);
  void Close();

 private:
  [[noreturn]] void Throw();

  int sendTimeout_;
  platform::RawPortConnection connection_;
};

// One job transfer: the file, in blocks of 4096 bytes.
class CRAWClient : public CBlockingSocket {
 public:
  using CBlockingSocket::CBlockingSocket;
  // True when the file was sent (a file of 0 bytes is not sent and counts as sent). Socket
  // failures end the transfer with false.
  bool SendFile(const std::filesystem::path& file, const std::string& host, std::uint16_t port);
};

}  // namespace toolface
