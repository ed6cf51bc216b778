/*
 * Posts a cover page over HTTP as multipart/form-data and stores the server's answer in a file.
 * The BuildMultipartBody overloads prepare the text around the data: two write a head file that
 * ends where the data must begin, the third returns the closing delimiter. PostMultipart then
 * streams head file, data file and closing text through ReadBody as one body, while WriteAnswer
 * saves what comes back. Transfer drives curl between these callbacks and applies the time-out on
 * the caller's clock.
 */
#include "leafwright/multipart_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/error.h"
#include "platform/text.h"

namespace leafwright {

namespace {

constexpr int kInternetTimeout = 12002;
constexpr int kInternetInvalidUrl = 12005;
constexpr int kInternetNameNotResolved = 12007;
constexpr int kInternetCannotConnect = 12029;
constexpr std::size_t kChunkBytes = 65535;

std::string Narrow(std::u16string_view text) {
  // Every text of the body is ASCII, so the bytes in any code page are its characters.
  return platform::WideToUtf8(text);
}

std::string DelimiterLine() { return "--" + std::string(kMultipartBoundary) + "\r\n"; }

// The empty line ends the part's header. The value is inserted as it is, so it must not contain
// the delimiter.
std::string TextPart(const char* name, const std::string& value) {
  return DelimiterLine() + "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

// Ends right after the empty line: the next byte sent is the first of the data file, so anything
// added here would become part of the data.
std::string FilePartHead(const char* name) {
  return DelimiterLine() + "Content-Disposition: form-data; name=\"" + name +
         "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
}

int WriteNewFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), std::streamsize(text.size()));
  // Closing before the test flushes the buffer, so a write that fails only then, as on a full
  // disk, still gives -1. A failed open ends the same way.
  out.close();
  return out ? 0 : -1;
}

std::uint64_t FileSize(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

// The body as it is sent: the head file, the data file, the closing text.
struct Body {
  std::ifstream files[2];
  std::string closing;
  // Index of the piece being sent: 0 the head file, 1 the data file, 2 the closing text.
  int part = 0;
  std::size_t closingSent = 0;
  bool failed = false;
};

// Curl calls this until it has the whole body. A head file of 100 bytes is returned by the first
// call; the next call reads 0 bytes from it, moves to part 1 and returns data at once, so a zero
// is returned only after the closing text is used up.
std::size_t ReadBody(char* buffer, std::size_t size, std::size_t count, void* context) {
  auto& body = *static_cast<Body*>(context);
  const std::size_t room = std::min(size * count, kChunkBytes);
  while (body.part < 2) {
    std::ifstream& file = body.files[body.part];
    file.read(buffer, std::streamsize(room));
    const auto got = std::size_t(file.gcount());
    if (got > 0) return got;
    // A read of 0 bytes also happens at the end of a file; only bad() tells a device error from
    // that. Without the test, a broken read would pass as a complete file.
    if (file.bad()) {
      body.failed = true;
      return CURL_READFUNC_ABORT;
    }
    ++body.part;
  }
  const std::size_t n = std::min(room, body.closing.size() - body.closingSent);
  std::memcpy(buffer, body.closing.data() + body.closingSent, n);
  body.closingSent += n;
  return n;
}

struct Answer {
  int fd = -1;
  std::uint64_t bytes = 0;
  bool failed = false;
};

// Any return value other than n makes curl stop the transfer.
std::size_t WriteAnswer(char* data, std::size_t size, std::size_t count, void* context) {
  auto& answer = *static_cast<Answer*>(context);
  const std::size_t n = size * count;
  // Counted before the limit is tested, so the total stays above kMaxAnswerBytes and PostMultipart
  // can tell an oversized answer from a failed write.
  answer.bytes += n;
  if (answer.bytes > kMaxAnswerBytes) {
    answer.failed = true;
    return 0;
  }
  // A write may take only part of the data or be interrupted by a signal; the loop goes on from
  // the first unwritten byte.
  for (std::size_t done = 0; done < n;) {
    const ssize_t written = ::write(answer.fd, data + done, n - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      answer.failed = true;
      return 0;
    }
    done += std::size_t(written);
  }
  return n;
}

struct EasyCleanup {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct MultiCleanup {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct ListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

// The host is checked as a host name or address, never taken as a URL.
std::string PostUrl(const CoverPageRequest& request) {
  const std::unique_ptr<CURLU, UrlCleanup> url(curl_url());
  const std::string host = Narrow(request.host);
  const std::string port = std::to_string(request.port == 0 ? 80 : request.port);
  const std::string path = Narrow(request.objectPath);
  // These characters could end the host early or start a user, port, path or query within it. Port
  // 0 has already become 80 in the text above; the path must begin with a slash.
  if (!url || host.empty() || host.find_first_of("/\\@?#% \t\r\n") != std::string::npos || path.empty() ||
      path.front() != '/' || request.port < 0 || request.port > 65535)
    return {};
  if (curl_url_set(url.get(), CURLUPART_URL, "http://localhost/", 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK)
    return {};
  char* whole = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &whole, 0) != CURLUE_OK) return {};
  std::string text(whole);
  curl_free(whole);
  return text;
}

namespace {

// Call only with a code other than CURLE_OK, which would fall to E_FAIL. The time-out here is one
// curl raised itself; the one Transfer measures is reported through its own flag.
HRESULT TransferError(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return kInternetTimeout;
    case CURLE_COULDNT_RESOLVE_HOST:
      return kInternetNameNotResolved;
    case CURLE_COULDNT_CONNECT:
      return kInternetCannotConnect;
    case CURLE_URL_MALFORMAT:
      return kInternetInvalidUrl;
    default:
      return E_FAIL;
  }
}

}  // namespace

int BuildMultipartBody(const std::filesystem::path& headFile) {
  return WriteNewFile(headFile, TextPart("version", "1") + FilePartHead("datafile"));
}

int BuildMultipartBody(const std::filesystem::path& headFile, std::uint32_t serviceId, int pageNumber) {
  // Eight digits and the terminating zero: a 32-bit id never needs more, and 255 becomes
  // "000000ff".
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", serviceId);
  return WriteNewFile(headFile, TextPart("serviceid", hex) + TextPart("pagenumber", std::to_string(pageNumber)) +
                                    FilePartHead("binfile"));
}

// The leading line break ends the data file's part, which has none of its own; the two dashes
// after the boundary mark the end of the body.
std::u16string BuildMultipartBody() { return u"\r\n--" + platform::Utf8ToWide(kMultipartBoundary) + u"--\r\n"; }

namespace {

// How often the transfer looks at the clock while it waits for the network.
constexpr int kPollMilliseconds = 50;

// Runs the transfer, watching it on `clock`: the time-out counts from the last byte sent until
// the request is sent whole, then from that moment until the answer is whole. 12002 when it ends
// a wait, else what curl answered.
CURLcode Transfer(CURL* easy, std::uint64_t requestLength, platform::Clock& clock, std::chrono::milliseconds timeout,
                  bool& timedOut) {
  timedOut = false;
  const std::unique_ptr<CURLM, MultiCleanup> multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_FAILED_INIT;
  auto waitingSince = clock.Now();
  curl_off_t sentBefore = 0;
  bool sent = false;
  CURLcode result = CURLE_OK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    // No running transfer means it has finished, well or badly; its result is only found in the
    // message queue.
    if (running == 0) {
      int left = 0;
      for (CURLMsg* message = curl_multi_info_read(multi.get(), &left); message;
           message = curl_multi_info_read(multi.get(), &left))
        if (message->msg == CURLMSG_DONE) result = message->data.result;
      break;
    }
    const auto now = clock.Now();
    curl_off_t sentNow = 0;
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sentNow);
    // Any progress restarts the wait while sending. With a time-out of 1000 ms and the last
    // progress seen at 400, the transfer ends at the first look at 1400 or later. Once all is
    // sent, arriving answer bytes do not extend the wait.
    if (!sent && sentNow != sentBefore) waitingSince = now;
    sentBefore = sentNow;
    if (!sent && std::uint64_t(sentNow) >= requestLength) {
      sent = true;
      waitingSince = now;
    }
    if (now - waitingSince >= timeout) {
      // The result is still CURLE_OK here, so the caller must test timedOut before it.
      timedOut = true;
      break;
    }
    // Returns early on network activity. The wait runs in real time, whatever the given clock
    // shows.
    curl_multi_poll(multi.get(), nullptr, 0, kPollMilliseconds, nullptr);
  }
  // The easy handle belongs to the caller and must leave the multi handle before either is cleaned
  // up.
  curl_multi_remove_handle(multi.get(), easy);
  return result;
}

}  // namespace

// Returns 0 when the exchange is complete, whatever HTTP status the server sent; the caller judges
// the answer from its file. The 12000 codes are positive, so compare the result with 0 rather than
// testing its sign.
HRESULT PostMultipart(const CoverPageRequest& request, platform::Clock& clock, std::chrono::milliseconds timeout) {
  // Runs once per process; a failure is remembered and fails later calls too.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return E_FAIL;
  const std::string url = PostUrl(request);
  if (url.empty()) return kInternetInvalidUrl;
  const std::unique_ptr<CURL, EasyCleanup> curl(curl_easy_init());
  if (!curl) return E_FAIL;

  Body body;
  body.files[0].open(request.headFilePath, std::ios::binary);
  body.files[1].open(request.dataFilePath, std::ios::binary);
  if (!body.files[0] || !body.files[1]) return E_FAIL;
  body.closing = Narrow(request.closingText);
  // Announced to the server as the body length and used by Transfer to see when all is sent, so
  // the files must not change until the transfer ends.
  const std::uint64_t length = FileSize(request.headFilePath) + FileSize(request.dataFilePath) + body.closing.size();

  // The header lines of the request, in order; no "Expect" line: the body follows the header.
  std::unique_ptr<curl_slist, ListCleanup> headers;
  // The boundary written here must equal kMultipartBoundary, or the server cannot split the body
  // into parts.
  for (const char* line : {"Accept: text/*,application/*", "User-Agent: Test",
                           "Content-Type: multipart/form-data; boundary=------Tideway", "Expect:"}) {
    // On failure the old list is untouched and still owned by headers; ownership passes to the new
    // head only after the test.
    curl_slist* grown = curl_slist_append(headers.get(), line);
    if (!grown) return E_FAIL;
    (void)headers.release();
    headers.reset(grown);
  }

  Answer answer;
  // Opened before anything is sent, so an unusable path fails without contacting the server. A
  // previous answer is emptied here, and a symbolic link as the last path component is refused.
  answer.fd = ::open(request.answerFilePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (answer.fd < 0) return HRESULT(platform::ErrorFromErrno(errno));

  CURL* easy = curl.get();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_POST, 1L);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(length));
  curl_easy_setopt(easy, CURLOPT_READFUNCTION, ReadBody);
  // Curl keeps plain pointers to body, answer and the header list, so they must live until
  // Transfer returns.
  curl_easy_setopt(easy, CURLOPT_READDATA, &body);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteAnswer);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
  bool timedOut = false;
  const CURLcode result = Transfer(easy, length, clock, timeout, timedOut);
  // A write error may show only at close, so its result is kept for the final return.
  const bool closed = ::close(answer.fd) == 0;
  // Only an oversized answer is removed; after other failures the file stays with what had
  // arrived.
  if (answer.bytes > kMaxAnswerBytes) {
    // What came is no answer of the store's: nothing of it is kept.
    std::error_code ignored;
    std::filesystem::remove(request.answerFilePath, ignored);
  }
  if (timedOut) return kInternetTimeout;
  if (body.failed || answer.failed) return E_FAIL;
  // A server may answer before it has read the whole body, so CURLE_OK alone does not prove that
  // everything went out.
  if (result != CURLE_OK) return TransferError(result);
  // Everything declared was sent: both files whole and the closing text.
  if (body.part < 2 || body.closingSent != body.closing.size()) return E_FAIL;
  return closed ? 0 : E_FAIL;
}

}  // namespace leafwright
