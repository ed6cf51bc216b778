/*
 * Runs one HTTP request at a time on a libcurl easy handle attached to a multi handle, driven by
 * the caller's own thread. Send clears the per-transfer state, configures the handle and pumps
 * Drive until OnHeader has seen a final header block; Read then pumps the same transfer for body
 * bytes. The callbacks run inside libcurl calls and hand over their results through members:
 * OnWrite fills spill_, which Read empties. Close only sets closed_ and, if asked, wakes the poll;
 * Drive, Read and OnProgress look at the flag. A closed session needs Renew before it can send
 * again.
 */
#include "internet_session.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/gui_thread.h"
#include "wininet_errors.h"

namespace xwire {
namespace {

constexpr long kReceiveBufferSize = 65536;
constexpr long kMinUploadBuffer = 16384;
constexpr long kMaxUploadBuffer = 524288;
// The longest Drive sleeps before it looks at closed_ again; a wakeup or socket activity ends the
// sleep sooner.
constexpr int kPollMs = 1000;
// A GUI thread that waits serves its events this often, so a dialog stays live.
constexpr int kGuiPollMs = 15;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Header lines keep their CR LF.
constexpr std::string_view kHeaderBlanks = " \t\r\n";

// Gives the three digits after the first blank, or 0 if they are not there: "HTTP/1.1 404 Not
// Found" has its blank at index 8 and reads 404 from indexes 9 to 11.
long StatusOfLine(std::string_view line) {
  // "HTTP/1.x NNN reason"
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos || line.size() < blank + 4) return 0;
  long status = 0;
  for (std::size_t i = blank + 1; i < blank + 4; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    status = status * 10 + (line[i] - '0');
  }
  return status;
}

}  // namespace

CInternetSessionEx::CInternetSessionEx(platform::Clock& clock) : clock_(clock) {
  GlobalInit();
  multi_ = curl_multi_init();
  easy_ = curl_easy_init();
  url_ = curl_url();
  progress_.Notify(0, GetTickCount(clock_));
}

// The easy handle must leave the multi handle before either is cleaned up. The header list and the
// URL go last, because the easy handle refers to them until then.
CInternetSessionEx::~CInternetSessionEx() {
  Detach();
  if (easy_) curl_easy_cleanup(easy_);
  if (multi_) curl_multi_cleanup(multi_);
  if (headerList_) curl_slist_free_all(headerList_);
  if (url_) curl_url_cleanup(url_);
}

// The flag is set before the wakeup, so the woken Drive finds it. On the session's own thread no
// wakeup is needed: the loop checks the flag when control returns to it.
void CInternetSessionEx::Close(bool fromOtherThread) {
  closed_ = true;
  if (fromOtherThread && multi_) curl_multi_wakeup(multi_);
}

// Resets the transfer state without a lock, so no Send or Read may be running on the session
// meanwhile.
void CInternetSessionEx::Renew() {
  Detach();
  serveGui_ = false;
  readBody_ = nullptr;
  bodyOpen_ = false;
  headersDone_ = false;
  done_ = false;
  spill_.clear();
  spillPosition_ = 0;
  closed_ = false;
  progress_.uploadTotal = 0;
  progress_.uploadDone = 0;
  progress_.downloadTotal = 0;
  progress_.downloadDone = 0;
  progress_.uploadPhase = 1;
  progress_.Notify(0, GetTickCount(clock_));
}

// A status of 0 repeats the last one, so that only the tick moves on.
void CInternetSessionEx::Touch(std::uint32_t status) {
  progress_.Notify(status ? status : progress_.lastStatus.load(), GetTickCount(clock_));
}

void CInternetSessionEx::Detach() {
  if (attached_) curl_multi_remove_handle(multi_, easy_);
  attached_ = false;
}

std::optional<std::string> CInternetSessionEx::ReplyHeader(std::string_view name) const {
  std::string_view block = replyHeaders_;
  bool first = true;
  while (!block.empty()) {
    const std::size_t end = block.find('\n');
    const std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
    if (first) {  // the status line
      first = false;
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos &&
        platform::AsciiEqualsNoCase(platform::AsciiTrim(line.substr(0, colon), kHeaderBlanks), name))
      return std::string(platform::AsciiTrim(line.substr(colon + 1), kHeaderBlanks));
  }
  return std::nullopt;
}

int CInternetSessionEx::Configure(const HttpRequestSpec& spec) {
  std::string host = spec.host;
  // A bare IPv6 address needs brackets in a URL: "::1" becomes "[::1]", while "[::1]" is left
  // alone.
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  // Scheme, host and port are set (and so checked) one by one. The path and query then follow in
  // one whole URL: set as parts, libcurl would rewrite their escapes in lower case.
  if (curl_url_set(url_, CURLUPART_URL, spec.secure ? "https://localhost/" : "http://localhost/", 0) != CURLUE_OK ||
      curl_url_set(url_, CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url_, CURLUPART_PORT, spec.port ? std::to_string(spec.port).c_str() : nullptr, 0) != CURLUE_OK)
    return kInternetInvalidUrl;
  char* origin = nullptr;
  if (curl_url_get(url_, CURLUPART_URL, &origin, 0) != CURLUE_OK) return kInternetInvalidUrl;
  std::string whole(origin);  // "scheme://host:port/"
  curl_free(origin);
  whole.pop_back();
  if (spec.target.empty() || spec.target.front() != '/') whole += '/';
  whole += spec.target;
  if (curl_url_set(url_, CURLUPART_URL, whole.c_str(), CURLU_PATH_AS_IS) != CURLUE_OK) return kInternetInvalidUrl;

  // Wipes the options of the previous request, so each one needed must be set again below. It also
  // comes before the old header list is freed, which the handle would otherwise still point to.
  curl_easy_reset(easy_);
  if (headerList_) curl_slist_free_all(headerList_);
  headerList_ = nullptr;
  for (const std::string& header : spec.headers) {
    curl_slist* grown = curl_slist_append(headerList_, header.c_str());
    // On failure curl_slist_append leaves the old list intact, and headerList_ still owns it;
    // assigning the result directly would leak it.
    if (!grown) return ERROR_OUTOFMEMORY;
    headerList_ = grown;
  }
  if (spec.noContentType && !spec.get) {
    // An empty value takes away the Content-Type curl adds to a POST of its own accord.
    curl_slist* grown = curl_slist_append(headerList_, "Content-Type:");
    if (!grown) return ERROR_OUTOFMEMORY;
    headerList_ = grown;
  }

  curl_easy_setopt(easy_, CURLOPT_CURLU, url_);
  curl_easy_setopt(easy_, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
  // A session's connection ends with its request, as the device's HTTP/1.0 exchange does; none is
  // kept for a later session.
  curl_easy_setopt(easy_, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
  // "*" matches every host, which also overrides a proxy taken from the environment.
  if (spec.direct) curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*");
  if (spec.secure && spec.ignoreCertificateErrors) {
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 0L);
  }
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CInternetSessionEx::OnHeader);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CInternetSessionEx::OnWrite);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  // Progress callbacks are off by default in libcurl; without this OnProgress would not run.
  curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &CInternetSessionEx::OnProgress);
  curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &CInternetSessionEx::OnConnected);
  curl_easy_setopt(easy_, CURLOPT_PREREQDATA, this);

  readBody_ = nullptr;
  bodyOpen_ = false;
  serveGui_ = spec.serveGui;
  if (spec.get) {
    curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
  } else if (spec.readBody) {
    readBody_ = spec.readBody;
    bodyOpen_ = true;
    curl_easy_setopt(easy_, CURLOPT_POST, 1L);
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(spec.pulledLength));
    curl_easy_setopt(easy_, CURLOPT_READFUNCTION, &CInternetSessionEx::OnRead);
    curl_easy_setopt(easy_, CURLOPT_READDATA, this);
    // The piece size is brought into range: 4096 becomes 16384, 65536 stays, 1048576 becomes
    // 524288.
    curl_easy_setopt(easy_, CURLOPT_UPLOAD_BUFFERSIZE,
                     std::clamp(static_cast<long>(spec.pieceSize), kMinUploadBuffer, kMaxUploadBuffer));
  } else {
    // The size must be set before COPYPOSTFIELDS, which otherwise measures the body with strlen
    // and would cut it at a zero byte. libcurl takes its own copy, so the spec need not outlive
    // the send.
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(spec.fixedBody.size()));
    curl_easy_setopt(easy_, CURLOPT_COPYPOSTFIELDS, spec.fixedBody.c_str());
  }
  return 0;
}

int CInternetSessionEx::Send(const HttpRequestSpec& spec) {
  if (closed_ || !IsValid()) return ERROR_INVALID_HANDLE;
  // The handle of an earlier transfer has to be removed first, since curl_multi_add_handle refuses
  // one that is already attached.
  Detach();
  bodyError_ = 0;
  connected_ = false;
  headerBlock_.clear();
  replyHeaders_.clear();
  headersDone_ = false;
  status_ = 0;
  done_ = false;
  result_ = CURLE_OK;
  paused_ = false;
  spill_.clear();
  spillPosition_ = 0;
  bodyBytes_ = 0;
  lastUploaded_ = 0;
  lastDownloaded_ = 0;
  progress_.uploadPhase = 1;
  if (const int error = Configure(spec)) return error;
  if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return kInternetInternalError;
  attached_ = true;
  Touch(kStatusConnecting);

  // Drive also returns 0 when the transfer ends early, so the headers are checked again below. A
  // transfer that fails after its headers still makes Send succeed; Read reports that error once
  // the held bytes are used up.
  const int error = Drive([this] { return headersDone_; });
  // The body belongs to the caller's command, which frees it after the send.
  bodyOpen_ = false;
  readBody_ = nullptr;
  if (error) return error;
  if (!headersDone_) return done_ && result_ != CURLE_OK ? TransferError() : kHttpInvalidServerResponse;
  return 0;
}

int CInternetSessionEx::Read(char* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  if (closed_) return kInternetOperationCancelled;
  if (!attached_ || !headersDone_) return kInternetIncorrectHandleState;
  for (;;) {
    if (spillPosition_ < spill_.size()) {
      // A piece may take several calls: 10000 held bytes read with a size of 4096 come out as
      // 4096, 4096 and 1808.
      got = std::min(size, spill_.size() - spillPosition_);
      std::memcpy(buffer, spill_.data() + spillPosition_, got);
      spillPosition_ += got;
      return 0;
    }
    // Looked at only once the held bytes are gone, so the last piece reaches the caller before the
    // end or the error. A clean end answers 0 with `got` still 0.
    if (done_) return TransferError();
    if (paused_) {
      // Cleared before the call, because OnWrite may run inside curl_easy_pause and set it again.
      paused_ = false;
      curl_easy_pause(easy_, CURLPAUSE_CONT);  // may hand over the held bytes at once
      continue;
    }
    if (const int error = Drive([this] { return spillPosition_ < spill_.size(); })) return error;
  }
}

int CInternetSessionEx::TransferError() const {
  if (result_ == CURLE_OK) return 0;
  // The body reader's own error number goes first; libcurl knows only that a callback aborted the
  // transfer.
  if (bodyError_) return bodyError_;
  // A reply cut off before its first body byte is an empty reply; later, an aborted one.
  if (result_ == CURLE_PARTIAL_FILE && bodyBytes_ == 0) return kInternetConnectionReset;
  // A reply head that is not HTTP: libcurl calls a status line it cannot read an unsupported
  // protocol (HTTP/0.9) and a head over its size limit a shortage of memory.
  if (connected_ && !headersDone_ && (result_ == CURLE_UNSUPPORTED_PROTOCOL || result_ == CURLE_OUT_OF_MEMORY))
    return kHttpInvalidServerResponse;
  long verifyResult = 0;
  curl_easy_getinfo(easy_, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
  return WinInetError(result_, verifyResult);
}

int CInternetSessionEx::Drive(const std::function<bool()>& satisfied) {
  for (;;) {
    if (closed_) return kInternetOperationCancelled;
    int running = 0;
    if (curl_multi_perform(multi_, &running) != CURLM_OK) return kInternetInternalError;
    int left = 0;
    // The result is kept at once, since a message is delivered a single time and later calls rely
    // on done_ and result_.
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg == CURLMSG_DONE) {
        done_ = true;
        result_ = message->data.result;
      }
    }
    // Checked again because a Close during the perform must win over a result that arrived with
    // it.
    if (closed_) return kInternetOperationCancelled;
    if (satisfied() || done_) return 0;
    if (curl_multi_poll(multi_, nullptr, 0, serveGui_ ? kGuiPollMs : kPollMs, nullptr) != CURLM_OK)
      return kInternetInternalError;
    if (serveGui_) platform::gui::ServeGuiWhileWaiting(std::chrono::milliseconds(kGuiPollMs));
  }
}

std::size_t CInternetSessionEx::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto& session = *static_cast<CInternetSessionEx*>(self);
  const std::string_view line(data, size * count);
  session.Touch(kStatusReceiving);
  // Each status line starts a new block, so headers of an interim reply do not mix with those of
  // the final one.
  if (line.substr(0, 5) == "HTTP/") session.headerBlock_.clear();
  session.headerBlock_.append(line);
  if (line == "\r\n" || line == "\n") {
    const long status = StatusOfLine(session.headerBlock_);
    // An unreadable status (0) counts as final too, so that Send does not go on waiting for
    // another head.
    if (status >= 200 || status == 0) {  // interim 1xx replies are passed over
      session.replyHeaders_ = session.headerBlock_;
      curl_easy_getinfo(session.easy_, CURLINFO_RESPONSE_CODE, &session.status_);
      session.headersDone_ = true;
    }
    session.headerBlock_.clear();
  }
  return size * count;
}

std::size_t CInternetSessionEx::OnWrite(char* data, std::size_t size, std::size_t count, void* self) {
  auto& session = *static_cast<CInternetSessionEx*>(self);
  if (session.spillPosition_ < session.spill_.size()) {
    session.paused_ = true;  // the caller has not read the last piece yet
    // libcurl keeps the refused bytes and delivers them again after the unpause, so nothing is
    // lost and spill_ holds one piece at most.
    return CURL_WRITEFUNC_PAUSE;
  }
  session.spill_.assign(data, size * count);
  session.spillPosition_ = 0;
  session.bodyBytes_ += size * count;
  return size * count;
}

std::size_t CInternetSessionEx::OnRead(char* data, std::size_t size, std::size_t count, void* self) {
  auto& session = *static_cast<CInternetSessionEx*>(self);
  // Send closes the body before it returns. If libcurl still asks for bytes while Read drives the
  // transfer, the upload is aborted instead of calling into the caller's released body.
  if (!session.bodyOpen_ || !session.readBody_) return CURL_READFUNC_ABORT;
  std::size_t got = 0;
  if (const int error = session.readBody_(data, size * count, got)) {
    session.bodyError_ = error;
    return CURL_READFUNC_ABORT;
  }
  session.Touch(0);
  return got;
}

int CInternetSessionEx::OnProgress(void* self, curl_off_t, curl_off_t dlNow, curl_off_t, curl_off_t ulNow) {
  auto& session = *static_cast<CInternetSessionEx*>(self);
  // A nonzero answer makes libcurl abort the transfer, which lets Close take effect inside a
  // running perform.
  if (session.closed_) return 1;
  SessionProgress& progress = session.progress_;
  // Only growth counts as activity: libcurl calls this also when nothing has moved, and those
  // calls must not refresh the tick.
  if (ulNow > session.lastUploaded_) {
    session.lastUploaded_ = ulNow;
    progress.uploadDone = static_cast<std::uint32_t>(ulNow);
    session.Touch(0);
  }
  if (dlNow > session.lastDownloaded_) {
    session.lastDownloaded_ = dlNow;
    session.Touch(0);
  }
  // The whole request is out: what follows is waiting for the reply.
  if (progress.lastStatus == kStatusSending && static_cast<std::uint64_t>(ulNow) >= progress.uploadTotal)
    session.Touch(kStatusReceiving);
  return 0;
}

// libcurl calls this once the connection stands and before the request goes out. From then on,
// TransferError can take an unsupported protocol for a bad reply head.
int CInternetSessionEx::OnConnected(void* self, char*, char*, int, int) {
  auto& session = *static_cast<CInternetSessionEx*>(self);
  session.connected_ = true;
  session.Touch(kStatusSending);
  return CURL_PREREQFUNC_OK;
}

}  // namespace xwire
