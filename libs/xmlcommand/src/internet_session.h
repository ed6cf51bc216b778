#pragma once

// CInternetSessionEx: the HTTP stack of an open session, on libcurl's multi interface. One request
// at a time: Send runs it until the reply's status and headers are in, Read then pulls the body
// piece by piece as the caller asks (at most one receive buffer is held; the transfer pauses while
// the caller does not read). Close may come from any thread: it makes the pending call and every
// later one fail at once.
#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "session_progress.h"

namespace xwire {

struct HttpRequestSpec {
  bool secure = false;
  std::string host;
  unsigned port = 0;                 // 0: the scheme's default
  std::string target;                // path and query, sent as they are
  bool get = false;                  // GET, else POST
  std::vector<std::string> headers;  // "Name: value"
  bool noContentType = false;        // a POST without a Content-Type header

  // The body of a POST: `pulledLength` bytes taken from `readBody` in pieces of at most
  // `pieceSize`, or else the bytes of `fixedBody`. readBody answers 0 or an error number.
  std::uint32_t pulledLength = 0;
  std::function<int(char* buffer, std::size_t size, std::size_t& got)> readBody;
  std::size_t pieceSize = 65536;
  std::string fixedBody;

  bool direct = false;                   // no proxy
  bool ignoreCertificateErrors = false;  // HTTPS without certificate checks
  // The caller is the GUI thread and a progress dialog may show: while the request waits, the
  // GUI thread serves the dialog (its Cancel closes the session).
  bool serveGui = false;
};

class CInternetSessionEx {
 public:
  explicit CInternetSessionEx(platform::Clock& clock);
  ~CInternetSessionEx();
  CInternetSessionEx(const CInternetSessionEx&) = delete;
  CInternetSessionEx& operator=(const CInternetSessionEx&) = delete;

  bool IsValid() const { return multi_ && easy_; }
  SessionProgress& Progress() { return progress_; }

  // 0 when the reply's status and headers are in; else the WinINet (or body reader's) error.
  int Send(const HttpRequestSpec& spec);
  long Status() const { return status_; }
  // The final reply's header block as received (status line to the empty line).
  const std::string& ReplyHeaders() const { return replyHeaders_; }
  std::optional<std::string> ReplyHeader(std::string_view name) const;

  // Up to `size` body bytes; `got` 0 at the end of the body. 0 or an error number.
  int Read(char* buffer, std::size_t size, std::size_t& got);

  // Closes the handle: the pending call and every later one fail at once. Thread-safe; pass
  // `fromOtherThread` when the caller's thread may be waiting in the session, to wake it.
  void Close(bool fromOtherThread = false);
  // Makes a closed or used session fresh for the next open, keeping libcurl's handles (and with
  // them its caches) instead of making new ones.
  void Renew();
  bool IsClosed() const { return closed_.load(); }

 private:
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnRead(char* data, std::size_t size, std::size_t count, void* self);
  static int OnProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);
  static int OnConnected(void* self, char* remoteIp, char* localIp, int remotePort, int localPort);

  int Configure(const HttpRequestSpec& spec);
  void Detach();
  // Runs the transfer until `satisfied` or its end; 0 or an error number.
  int Drive(const std::function<bool()>& satisfied);
  int TransferError() const;
  void Touch(std::uint32_t status);

  platform::Clock& clock_;
  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  curl_slist* headerList_ = nullptr;
  CURLU* url_ = nullptr;
  bool attached_ = false;
  bool serveGui_ = false;
  std::atomic<bool> closed_{false};
  SessionProgress progress_;

  // The current transfer.
  std::function<int(char*, std::size_t, std::size_t&)> readBody_;
  bool bodyOpen_ = false;
  int bodyError_ = 0;
  std::string headerBlock_;
  std::string replyHeaders_;
  bool connected_ = false;  // the request went out on a connection
  bool headersDone_ = false;
  long status_ = 0;
  bool done_ = false;
  CURLcode result_ = CURLE_OK;
  bool paused_ = false;
  std::string spill_;
  std::size_t spillPosition_ = 0;
  std::uint64_t bodyBytes_ = 0;
  curl_off_t lastUploaded_ = 0;
  curl_off_t lastDownloaded_ = 0;
};

}  // namespace xwire
