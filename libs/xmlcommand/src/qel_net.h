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

class CQelNet : public CQelObject {
 public:
  explicit CQelNet(const char* host, platform::Clock& clock = platform::SystemClock());
  ~CQelNet() override;

  const char* GetRuntimeClassName() const override { return "CQelNet"; }
  int GetCountField() const override { return m_nContentLength; }

  // Closes the session and restores every default but the host.
  void Reset();

  void SetUserAgent(const char* agent);
  void SetCredentials(const char* user, const char* password);
  void SetTimeouts(unsigned connectMs, unsigned retries, unsigned sendMs, unsigned receiveMs);
  void SetAccessType(int type);
  void SetSecure(int secure) { m_nSecure = secure; }
  void SetProgressDialog(unsigned delayMs, const char* caption, const char* message, const char* cancelText);

  bool OpenSession(int port);
  void CloseSession();
  // method 0 POST (the command's body), 1 GET (its parameters as query), else a POST of the
  // parameters without a Content-Type.
  bool SendRequest(int method, const char* path, CQelCmd* command);
  bool Read(void* buffer, unsigned size, int* bytesRead);
  bool ReceiveXml(CQelCmd& command);
  bool ReceiveToFile(const char* path);
  bool Post(int port, const char* path, CQelCmd& command);
  bool GetToFile(int port, const char* path, CQelCmd* command, const char* filePath, bool append);

  int GetError() const { return m_state->error; }
  void SetError(int error) { m_state->RecordError(error); }
  int GetStatus() const { return m_nStatus; }
  int GetContentType() const { return m_nContentType; }
  int GetContentLength() const { return m_nContentLength; }

  // Read-only views for tests of the defaults.
  const xwire::ConnectionState& State() const { return *m_state; }
  int AccessType() const { return m_nAccessType; }
  const std::string& UserAgent() const { return m_strUserAgent; }

 private:
  void ApplyDefaults();
  void ClearError() { m_state->error = 0; }
  xwire::CInternetSessionEx* Session() const { return m_state->session.get(); }
  // The next body piece, with the progress and the log kept.
  int ReadPiece(char* buffer, std::size_t size, std::size_t& got);
  bool WriteBodyToFile(const char* path, bool append);
  void StartWatchdog();
  std::string LoggedHeaderBlock(const std::string& requestLine, const std::vector<std::string>& headers) const;

  const std::string m_strHost;
  std::shared_ptr<xwire::ConnectionState> m_state;
  std::unique_ptr<xwire::SessionWatchdog> m_watchdog;
  std::unique_ptr<xwire::CInternetSessionEx> m_spare;  // the last closed session, renewed at the next open
  int m_nPort = 0;
  int m_nStatus = 0;
  int m_nContentType = 0;
  int m_nContentLength = 0;
  std::string m_strUserAgent;
  std::string m_strUser;
  std::string m_strPassword;
  int m_nSecure = 0;
  std::uint32_t m_nRequestFlags = 0;
  int m_nAccessType = 0;
  xwire::DialogSettings m_dialog;
};

inline constexpr const char* kDefaultUserAgent = "QELClient";
// WinINet's INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, the flags of plain HTTP requests.
inline constexpr std::uint32_t kHttpRequestFlags = 0x84000000;
