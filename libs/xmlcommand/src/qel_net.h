#pragma once

// CQelNet: one device address with its HTTP settings and at most one open session. A session is
// opened, carries one request at a time (status and headers first, then the body pulled into a
// buffer, a file or a command's tree) and is closed; a watchdog thread enforces the time limits
// and may show a progress dialog meanwhile.
#include <cstdint>
#include <memory>
#include <string>

#include "connection_state.h"
#include "platform/clock.h"
#include "qel_object.h"
#include "session_watchdog.h"

class CQelCmd;

class CQelNet : public QelObject {
 public:
  explicit CQelNet(const char* host, platform::Clock& clock = platform::SystemClock());
  ~CQelNet() override;

  const char* GetRuntimeClassName() const override { return "CQelNet"; }
  int GetCountField() const override { return contentLength_; }

  // Closes the session and restores every default but the host.
  void Reset();

  void SetUserAgent(const char* agent);
  void SetCredentials(const char* user, const char* password);
  void SetTimeouts(unsigned connectMs, unsigned retries, unsigned sendMs, unsigned receiveMs);
  void SetAccessType(int type);
  void SetSecure(int secure) { secure_ = secure; }
  void SetProgressDialog(unsigned delayMs, const char* caption, const char* message, const char* cancelText);

  bool OpenSession(int port);
  // Also from another thread while this one runs a request: the request fails at once.
  void CloseSession();
  // method 0 POST (the command's body), 1 GET (its parameters as query), else a POST of the
  // parameters without a Content-Type.
  bool SendRequest(int method, const char* path, CQelCmd* command);
  bool Read(void* buffer, unsigned size, int* bytesRead);
  bool ReceiveXml(CQelCmd& command);
  bool ReceiveToFile(const char* path);
  bool Post(int port, const char* path, CQelCmd& command);
  bool GetToFile(int port, const char* path, CQelCmd* command, const char* filePath, bool append);

  int GetError() const { return state_->error; }
  void SetError(int error) { state_->RecordError(error); }
  int GetStatus() const { return status_; }
  int GetContentType() const { return contentType_; }
  int GetContentLength() const { return contentLength_; }

  // Read-only views for tests of the defaults.
  const xwire::ConnectionState& State() const { return *state_; }
  int AccessType() const { return accessType_; }
  const std::string& UserAgent() const { return userAgent_; }

 private:
  void ApplyDefaults();
  void ClearError() { state_->error = 0; }
  xwire::CInternetSessionEx* Session() const {
    std::lock_guard lock(state_->lock);
    return state_->session.get();
  }
  // The next body piece, with the progress and the log kept.
  int ReadPiece(char* buffer, std::size_t size, std::size_t& got);
  bool WriteBodyToFile(const char* path, bool append);
  void StartWatchdog();
  std::string LoggedHeaderBlock(const std::string& requestLine, const std::vector<std::string>& headers) const;

  const std::string host_;
  std::shared_ptr<xwire::ConnectionState> state_;
  // Set and replaced under the state's lock, which a close from another thread takes.
  std::unique_ptr<xwire::SessionWatchdog> watchdog_;
  std::unique_ptr<xwire::CInternetSessionEx> spare_;  // the last closed session, renewed at the next open
  int port_ = 0;
  int status_ = 0;
  int contentType_ = 0;
  int contentLength_ = 0;
  std::string userAgent_;
  std::string user_;
  std::string password_;
  int secure_ = 0;
  std::uint32_t requestFlags_ = 0;
  int accessType_ = 0;
  xwire::DialogSettings dialog_;
};

inline constexpr const char* kDefaultUserAgent = "QELClient";
// WinINet's INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, the flags of plain HTTP requests.
inline constexpr std::uint32_t kHttpRequestFlags = 0x84000000;
