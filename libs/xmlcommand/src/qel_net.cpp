/*
 * Runs HTTP exchanges with one device: a session is opened, a request sent, the reply body pulled
 * in pieces and the session closed. Post and GetToFile run the whole sequence; the other public
 * calls are its single steps and need that same order. The session and the error live in a state
 * object shared with the watchdog, and a close from another thread can take the session away
 * between two steps. Outcomes travel through the recorded error: a step clears it, records what
 * fails and reports success if it is still 0 at the end.
 */
#include "qel_net.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "body_file.h"
#include "platform/ascii.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/gui_thread.h"
#include "certificate_setting.h"
#include "content_types.h"
#include "http_date.h"
#include "http_xml_app.h"
#include "number_text.h"
#include "qel_cmd.h"
#include "trace_log.h"
#include "wininet_errors.h"
#include "xml_reply_reader.h"
#include "xwire_error.h"

namespace {

constexpr char kModule[] = "QelNet";
constexpr std::size_t kMaxPiece = 524288;
constexpr std::size_t kDefaultPiece = 65536;
constexpr std::uint32_t kLoggedBodyLimit = 65535;
constexpr std::size_t kLoggedHeaderLimit = 1024;
constexpr int kStatusOk = 200;

xwire::TraceLog& Log() { return TheApp().Log(); }

// Picks the buffer size for a body of the given length; 0 means empty or not announced. A length
// of 0 gives 65536, 1000 gives 1000, and 1000000 is capped at 524288.
std::size_t PieceSize(std::uint64_t length) {
  if (length == 0) return kDefaultPiece;
  return static_cast<std::size_t>(std::min<std::uint64_t>(length, kMaxPiece));
}

// Where a download goes: a temporary sibling of the target that replaces it only when the whole
// body came, so a failed download leaves the old file as it was. Appending copies the old file
// into the sibling first.
class DownloadFile {
 public:
  // A constructor cannot return the failure, so it is kept in error_, and the caller must ask
  // Error() before the first Write. A failed empty write also skips the copy of the old content.
  DownloadFile(const char* path, bool append) : writer_(path) {
    std::error_code error = writer_.Write({});
    if (!error && append) error = CopyInto(path);
    error_ = ErrorNumber(error);
  }
  int Error() const { return error_; }
  int Write(const char* data, std::size_t size) { return ErrorNumber(writer_.Write(std::string_view(data, size))); }
  int Commit() { return ErrorNumber(writer_.Commit()); }

 private:
  static int ErrorNumber(std::error_code error) { return error ? xwire::WindowsErrorOfErrno(error.value(), true) : 0; }

  std::error_code CopyInto(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    // Appending to a file that does not exist yet is no error: the download then simply starts
    // from an empty file.
    if (fd < 0) return errno == ENOENT ? std::error_code() : std::error_code(errno, std::generic_category());
    std::error_code error;
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error = std::error_code(errno, std::generic_category());
      // The write is tried only when got is positive, so a read error set on the line above is not
      // overwritten by the result of a write. End of file leaves the loop with no error.
      if (got <= 0 || (error = writer_.Write(std::string_view(buffer, static_cast<std::size_t>(got))))) break;
    }
    ::close(fd);
    return error;
  }

  platform::AtomicFileWriter writer_;
  int error_ = 0;
};

}  // namespace

CQelNet::CQelNet(const char* host, platform::Clock& clock)
    : host_(host ? host : ""), state_(std::make_shared<xwire::ConnectionState>(clock)) {
  ApplyDefaults();
  Log().Examine();
}

CQelNet::~CQelNet() {
  // The session is closed first, which also ends the watch, so the watchdog is idle by the time
  // its object is destroyed.
  CloseSession();
  watchdog_.reset();
}

// Both the constructor and Reset take their defaults from here, so a new setting needs its default
// in this place too. The host, the port, the spare session and the watchdog object are left alone.
void CQelNet::ApplyDefaults() {
  status_ = 0;
  contentType_ = 0;
  contentLength_ = 0;
  ClearError();
  userAgent_ = kDefaultUserAgent;
  user_.clear();
  password_.clear();
  secure_ = 0;
  requestFlags_ = kHttpRequestFlags;
  accessType_ = 0;
  state_->connectTimeout = 10000;
  state_->connectRetries = 0;
  state_->sendTimeout = 60000;
  state_->receiveTimeout = 60000;
  dialog_ = {};
}

void CQelNet::Reset() {
  // The close comes first because it logs the current error, which ApplyDefaults then clears.
  CloseSession();
  ApplyDefaults();
}

void CQelNet::SetUserAgent(const char* agent) { userAgent_ = agent && *agent ? agent : kDefaultUserAgent; }

void CQelNet::SetCredentials(const char* user, const char* password) {
  user_ = user ? user : "";
  password_ = password ? password : "";
}

// A time of 0 selects the default, while a retry count of 0 is taken as given. For example (0, 2,
// 0, 5000) sets connect 10000, retries 2, send 60000 and receive 5000.
void CQelNet::SetTimeouts(unsigned connectMs, unsigned retries, unsigned sendMs, unsigned receiveMs) {
  state_->connectTimeout = connectMs ? connectMs : 10000;
  state_->connectRetries = retries;
  state_->sendTimeout = sendMs ? sendMs : 60000;
  state_->receiveTimeout = receiveMs ? receiveMs : 60000;
}

// Any other value is ignored and the earlier type stays. SendRequest turns type 1 into a direct
// connection.
void CQelNet::SetAccessType(int type) {
  if (type == 0 || type == 1) accessType_ = type;
}

void CQelNet::SetProgressDialog(unsigned delayMs, const char* caption, const char* message, const char* cancelText) {
  dialog_.delayMs = delayMs;
  dialog_.caption = caption ? caption : "";
  dialog_.message = message ? message : "";
  dialog_.cancelText = cancelText ? cancelText : "";
}

// Makes a session ready for SendRequest, renewing the last closed one if there is one. Nothing is
// requested from the device here; the port is only remembered for the next request.
bool CQelNet::OpenSession(int port) {
  Log().RestartClock();
  Log().Banner("");
  Log().StampedLine(xwire::Format("OpenSession (Server=%s port=%d)", host_.c_str(), port & 0xFFFF));
  if (Session()) CloseSession();  // one session at a time
  ClearError();
  // Only the low 16 bits count, so 65616 becomes port 80.
  port_ = port & 0xFFFF;
  std::unique_ptr<xwire::CInternetSessionEx> session;
  {
    std::lock_guard lock(state_->lock);
    // The spare is moved out under the lock but renewed outside it, so the lock is not held during
    // the setup. The session becomes visible to other threads only once it has proved valid.
    session = std::move(spare_);
  }
  if (session)
    session->Renew();
  else
    session = std::make_unique<xwire::CInternetSessionEx>(state_->clock);
  if (!session->IsValid()) {
    SetError(xwire::kInternetInternalError);
    Log().Error(kModule, __LINE__, "OpenSession", GetError(), "the HTTP stack could not be set up");
    return false;
  }
  std::lock_guard lock(state_->lock);
  state_->session = std::move(session);
  return true;
}

// May be called when no session is open: the spare is then kept as it is and only the watch is
// ended. The recorded error is not touched, so callers can still read it after the close.
void CQelNet::CloseSession() {
  xwire::SessionWatchdog* watchdog = nullptr;
  {
    std::lock_guard lock(state_->lock);
    if (state_->session) {
      state_->session->Close(true);  // wakes a request waiting on another thread
      // The object is parked, not destroyed, because a request on another thread may still hold
      // the plain pointer it got from Session(). It has to stay alive until that request has
      // returned.
      spare_ = std::move(state_->session);
      Log().StampedLine(xwire::Format("CloseSession (error=%d)", GetError()));
    }
    watchdog = watchdog_.get();
  }
  // Outside the lock: the watchdog takes its own lock before the state's.
  if (watchdog) watchdog->EndWatch();
}

// The watchdog is created at the first request and used again by later ones. Watch is called after
// the state's lock is released, for the same lock order that CloseSession keeps.
void CQelNet::StartWatchdog() {
  xwire::SessionWatchdog* watchdog = nullptr;
  {
    std::lock_guard lock(state_->lock);
    if (!watchdog_) watchdog_ = std::make_unique<xwire::SessionWatchdog>(state_);
    watchdog = watchdog_.get();
  }
  watchdog->Watch(dialog_);
}

std::string CQelNet::LoggedHeaderBlock(const std::string& requestLine, const std::vector<std::string>& headers) const {
  std::string block = requestLine + "\r\n";
  for (const std::string& header : headers) {
    if (header.rfind("Cache-Control: ", 0) == 0) continue;  // logged after the stack's own lines
    // Basic credentials are only Base64 text and could be read back from the log, so the whole
    // value is replaced.
    if (header.rfind("Authorization: ", 0) == 0)
      block += "Authorization: ***\r\n";
    else
      block += header + "\r\n";
  }
  // The cut comes after the masking and counts the request line too, so a long query can push
  // later headers out of the log.
  if (block.size() > kLoggedHeaderLimit) block.resize(kLoggedHeaderLimit);
  return block;
}

// Sends one request and reads the status and headers of the reply; the body is left for Read,
// ReceiveXml or ReceiveToFile. A true result means that a reply came, not that its status is 200,
// so callers have to check GetStatus themselves. Old status, type and length are cleared first, so
// a failed send does not show those of an earlier reply.
bool CQelNet::SendRequest(int method, const char* path, CQelCmd* command) {
  status_ = 0;
  contentType_ = 0;
  contentLength_ = 0;
  ClearError();
  xwire::CInternetSessionEx* session = Session();
  if (!session) {
    SetError(xwire::kInternetIncorrectHandleState);
    Log().Error(kModule, __LINE__, "SendRequest", GetError(), "no open session");
    return false;
  }
  // The path and the user agent go into the request line and a header as they are: one that
  // would split them is refused before anything is sent.
  if (platform::AsciiHasControl(path ? path : "") || platform::AsciiHasControl(userAgent_)) {
    SetError(ERROR_INVALID_PARAMETER);
    Log().Error(kModule, __LINE__, "SendRequest", GetError(), "control character in the path or the user agent");
    return false;
  }
  // Every method other than GET goes out as POST; the exact method value then decides which body
  // and Content-Type it gets.
  const bool post = method != HTTPXML_METHOD_GET;
  xwire::HttpRequestSpec spec;
  spec.secure = secure_ != 0;
  spec.host = host_;
  spec.port = static_cast<unsigned>(port_);
  spec.target = path ? path : "";
  spec.get = !post;
  spec.direct = accessType_ == 1;
  spec.ignoreCertificateErrors = spec.secure && xwire::IgnoreCertificateErrors();
  // The GUI has to be served during the wait only if a dialog delay is set and this call itself
  // occupies the GUI thread.
  spec.serveGui = dialog_.delayMs != 0 && platform::gui::OnGuiThread();
  int contentType = HTTPXML_TYPE_FORM;
  std::uint32_t total = 0;
  bool xmlBody = false;
  bool built = false;

  // The clock is read once, so the Date header and the command's key text are made from the same
  // instant.
  const auto when = state_->clock.WallNow();
  const std::string dateText = xwire::HttpDateText(when);
  try {
    if (command) {
      // The key has to be set before BuildRequest, which hands it to the XML writer.
      command->SetKeyText(xwire::RequestDateKeyText(when));
      if (method == HTTPXML_METHOD_POST) {
        // The type and the build below both follow from the command's present parameters, tree and
        // file path, so nothing may change these in between.
        contentType = command->RequestContentType();
        if (!command->BuildRequest()) {
          SetError(command->GetError());
          Log().Error(kModule, __LINE__, "BuildRequest", GetError(), {});
          return false;
        }
        built = true;
        // Taken before the first read, because GetRequestLength counts only what is still unread.
        total = command->GetRequestLength();
        xmlBody = command->BuiltForm() == BodyForm::Xml;
        spec.pulledLength = total;
        spec.pieceSize = PieceSize(total);
      } else if (method == HTTPXML_METHOD_GET) {
        const std::string query = command->UrlEncodedParams();
        // Parameters a=1 and b=2 turn the path "/p" into "/p?a=1&b=2"; without parameters the path
        // stays as it is.
        if (!query.empty()) spec.target += "?" + query;
      } else {
        spec.fixedBody = command->UrlEncodedParams();
      }
    }
    spec.noContentType = method != HTTPXML_METHOD_POST;

    spec.headers.push_back("Accept: application/*, text/*, image/*");
    spec.headers.push_back("User-Agent: " + userAgent_);
    spec.headers.push_back("Date: " + dateText);
    if (!user_.empty()) {
      std::string encoded;
      try {
        encoded = TheApp().Codec().Base64Encode(user_ + ":" + password_);
      } catch (const xwire::CodecFailure& failure) {
        Log().Error(kModule, __LINE__, failure.what(), failure.Number(), {});
      }
      spec.headers.push_back("Authorization: Basic " + encoded);
    }
    if (method == HTTPXML_METHOD_POST)
      spec.headers.push_back("Content-Type: " + std::string(xwire::ContentTypeText(contentType)));
    if (!spec.secure && (requestFlags_ & 0x80000000u)) spec.headers.push_back("Cache-Control: no-cache");

    // Started before Send, since the time limits must already be watched while Send blocks.
    StartWatchdog();

    xwire::TraceLog& log = Log();
    log.StampedLine(xwire::Format("OpenRequest (%s)", spec.secure ? "HTTPS" : "HTTP"));
    if (log.IsOn()) {
      log.StampedLine("SendRequest");
      log.Write(
          LoggedHeaderBlock(xwire::Format("%s %s HTTP/1.0", post ? "POST" : "GET", spec.target.c_str()), spec.headers));
      log.Line("Host: ***.***.***.***");
      const std::size_t bodyLength = built ? total : spec.fixedBody.size();
      if (bodyLength != 0) log.Line(xwire::Format("Content-Length: %zu", bodyLength));
      log.Line("Cache-Control: no-cache");
      log.Line("");
      // The log gets the masked document, never the built body itself. An XML body above 65535
      // bytes is left out, and its pieces are logged by size instead.
      if (xmlBody && total <= kLoggedBodyLimit) log.Write(command->MaskedXmlDocument());
    }

    xwire::SessionProgress& progress = session->Progress();
    progress.uploadTotal = total;
    progress.uploadDone = 0;

    std::uint32_t sent = 0;
    // A short XML body has already been logged whole, so its pieces are not logged again.
    const bool logPieces = !xmlBody || total > kLoggedBodyLimit;
    // Reads the next piece of the body from the command.
    const auto readPiece = [&, command](char* buffer, std::size_t size, std::size_t& got) -> int {
      // Bounded three ways: by the caller's buffer, by the piece size and by what is left of the
      // announced total. At the end of the body want is 0, and the result is 0 bytes without an
      // error.
      const std::size_t want = std::min<std::size_t>({size, spec.pieceSize, std::size_t{total - sent}});
      unsigned read = 0;
      if (want != 0 && !command->ReadRequest(buffer, static_cast<unsigned>(want), &read)) return command->GetError();
      got = read;
      sent += read;
      if (read != 0 && logPieces) Log().StampedLine(xwire::Format("%u(%u/%u) bytes Sent", read, sent, total));
      return 0;
    };
    // A body of 1000 bytes has a piece size of 1000 and takes this way, as does an empty one. A
    // body of 600000 bytes exceeds the 524288 limit and is pulled in pieces of at most that size,
    // which keeps large files out of memory.
    if (built && total <= spec.pieceSize) {
      // A body of one piece goes out with the headers.
      spec.fixedBody.resize(total);
      std::size_t got = 0;
      if (const int error = total ? readPiece(spec.fixedBody.data(), total, got) : 0) {
        command->FreeBuffers();
        SetError(error);
        Log().Error(kModule, __LINE__, "ReadRequest", GetError(), {});
        return false;
      }
      spec.fixedBody.resize(got);
    } else if (built) {
      // The reader refers to local variables such as sent and total, so it may only be called
      // while Send below is running.
      spec.readBody = readPiece;
    }

    const int error = session->Send(spec);
    // Done on success and failure alike: it releases the memory and closes the body file. The
    // tree, the parameters and the path stay, so the same command can be sent again.
    if (built) command->FreeBuffers();
    if (error) {
      SetError(error);
      Log().Error(kModule, __LINE__, "SendRequest", GetError(), {});
      return false;
    }
  } catch (const std::bad_alloc&) {
    if (built) command->FreeBuffers();
    SetError(xwire::kErrorOutOfMemory);
    return false;
  }

  Log().Line("");
  Log().StampedLine("ReceiveResponse");
  std::string headers = session->ReplyHeaders();
  if (headers.size() > kLoggedHeaderLimit) headers.resize(kLoggedHeaderLimit);
  Log().Write(headers);

  status_ = static_cast<int>(session->Status());
  // A header that is absent, not a number or negative leaves the length at 0, which later code
  // treats as not announced.
  if (const auto length = session->ReplyHeader("Content-Length")) {
    int value = 0;
    if (xwire::ParseDecimalText(*length, value) && value >= 0) contentLength_ = value;
  }
  session->Progress().downloadTotal = static_cast<std::uint32_t>(contentLength_);
  session->Progress().downloadDone = 0;
  if (const auto type = session->ReplyHeader("Content-Type")) contentType_ = xwire::ContentTypeOfReply(*type);
  // The error sits in the shared state, so one recorded there by another thread during the
  // exchange makes this fail too.
  return GetError() == 0;
}

// Returns an error number, or 0 with got telling the size; 0 with got at 0 is the end of the body.
// The session is looked up anew for each piece, so a close from another thread is noticed at the
// next call.
int CQelNet::ReadPiece(char* buffer, std::size_t size, std::size_t& got) {
  xwire::CInternetSessionEx* session = Session();
  if (!session) return xwire::kInternetIncorrectHandleState;
  const int error = session->Read(buffer, size, got);
  if (error || got == 0) return error;
  xwire::SessionProgress& progress = session->Progress();
  progress.downloadDone += static_cast<std::uint32_t>(got);
  progress.lastActivity = GetTickCount(state_->clock);
  // The announced length decides, not the size of this piece: up to 65535 the content itself is
  // logged, above that only the counts. A reply without a length counts as 0 and has its content
  // logged.
  if (static_cast<std::uint32_t>(contentLength_) > kLoggedBodyLimit)
    Log().StampedLine(xwire::Format("%zu(%u/%d) bytes Received", got, progress.downloadDone.load(), contentLength_));
  else
    Log().Write(std::string_view(buffer, got));
  return 0;
}

bool CQelNet::Read(void* buffer, unsigned size, int* bytesRead) {
  ClearError();
  std::size_t got = 0;
  // A size of 0 succeeds without touching the session, so it cannot serve as a test for an open
  // one.
  const int error = size == 0 ? 0 : ReadPiece(static_cast<char*>(buffer), size, got);
  if (bytesRead) *bytesRead = static_cast<int>(got);
  if (error) {
    SetError(error);
    Log().Error(kModule, __LINE__, "Read", GetError(), {});
  }
  return GetError() == 0;
}

// Collects the whole body in memory, then parses it into the command in place of the request.
bool CQelNet::ReceiveXml(CQelCmd& command) {
  ClearError();
  const std::size_t piece = PieceSize(static_cast<std::uint32_t>(contentLength_));
  const xwire::ReplyLimits limits;
  std::string body;
  try {
    std::string buffer(piece, '\0');
    for (;;) {
      std::size_t got = 0;
      if (const int error = ReadPiece(buffer.data(), buffer.size(), got)) {
        SetError(error);
        Log().Error(kModule, __LINE__, "ReceiveXml", GetError(), {});
        return false;
      }
      if (got == 0) break;
      // Checked before the append, so the collected body never grows past the limit, whatever
      // length the reply announced.
      if (body.size() + got > limits.maxBytes) {
        Log().ProcessError(kModule, __LINE__, "XML reply too large.");
        SetError(xwire::kErrorBadXml);
        return false;
      }
      body.append(buffer.data(), got);
    }
  } catch (const std::bad_alloc&) {
    SetError(xwire::kErrorOutOfMemory);
    return false;
  }
  // A reply without a body cannot hold a document and is reported as a reset connection.
  if (body.empty()) {
    SetError(xwire::kInternetConnectionReset);
    Log().Error(kModule, __LINE__, "ReceiveXml", GetError(), "empty reply");
    return false;
  }
  // Reset comes only after the whole body has arrived: a transfer that fails earlier leaves the
  // command with its request intact. From here on its parameters, file path and key text are gone
  // as well.
  command.Reset();
  if (!xwire::ReadXmlReply(command, body, limits)) SetError(command.GetError());
  return GetError() == 0;
}

bool CQelNet::WriteBodyToFile(const char* path, bool append) {
  ClearError();
  if (!path || !*path) {
    SetError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Each return before Commit drops the temporary file's content, and the old target stays in
  // place.
  DownloadFile file(path, append);
  if (file.Error()) {
    SetError(file.Error());
    Log().Error(kModule, __LINE__, "CreateFile", GetError(), path);
    return false;
  }
  std::string buffer(PieceSize(static_cast<std::uint32_t>(contentLength_)), '\0');
  std::uint64_t written = 0;
  for (;;) {
    std::size_t got = 0;
    if (const int error = ReadPiece(buffer.data(), buffer.size(), got)) {
      SetError(error);
      Log().Error(kModule, __LINE__, "ReceiveToFile", GetError(), {});
      return false;
    }
    if (got == 0) break;
    if (const int error = file.Write(buffer.data(), got)) {
      SetError(error);
      Log().Error(kModule, __LINE__, "WriteFile", GetError(), path);
      return false;
    }
    written += got;
  }
  // An empty body counts as a failure and is not committed, so it cannot replace an existing file
  // with nothing. When appending, written counts only the downloaded bytes, not the copied ones.
  if (written == 0) {
    SetError(xwire::kInternetConnectionReset);
  } else if (const int error = file.Commit()) {
    SetError(error);
    Log().Error(kModule, __LINE__, "WriteFile", GetError(), path);
  }
  return GetError() == 0;
}

// Does not look at the status: after a 404 it would store the error page, so the caller checks
// GetStatus first.
bool CQelNet::ReceiveToFile(const char* path) {
  try {
    return WriteBodyToFile(path, false);
  } catch (const std::bad_alloc&) {
    SetError(xwire::kErrorOutOfMemory);
    return false;
  }
}

// One full exchange, with the same command as request and reply. The steps' results show up in the
// recorded error, which the close leaves standing, so it is read last.
bool CQelNet::Post(int port, const char* path, CQelCmd& command) {
  if (OpenSession(port)) {
    if (SendRequest(0, path, &command)) {
      // Only 200 is accepted. Another status, even 204, fails without its body being read, and the
      // command keeps its request.
      if (status_ == kStatusOk)
        ReceiveXml(command);
      else
        SetError(xwire::kHttpInvalidServerResponse);
    }
    CloseSession();
  }
  return GetError() == 0;
}

// One full GET into a file, with the command, if given, supplying only the query. As in Post, the
// session is closed however the transfer ended, and the recorded error gives the result.
bool CQelNet::GetToFile(int port, const char* path, CQelCmd* command, const char* filePath, bool append) {
  if (OpenSession(port)) {
    if (SendRequest(1, path, command)) {
      if (status_ == kStatusOk) {
        try {
          WriteBodyToFile(filePath, append);
        } catch (const std::bad_alloc&) {
          SetError(xwire::kErrorOutOfMemory);
        }
      } else {
        SetError(xwire::kHttpInvalidServerResponse);
      }
    }
    CloseSession();
  }
  return GetError() == 0;
}
