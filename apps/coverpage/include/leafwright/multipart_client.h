#pragma once

// The cover page store's one kind of request: an HTTP POST of multipart form data made of a head
// file (the form parts before the payload), a data file (an XML request or a page image, sent
// byte for byte) and the closing delimiter; the answer's body goes to a file. The call blocks the
// calling thread until the answer is stored or a time-out ends it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/clock.h"
#include "platform/types.h"

namespace leafwright {

inline constexpr char16_t kBoundaryWord[] = u"Tideway";
inline constexpr char kMultipartBoundary[] = "------Tideway";
// CR LF, "--" and the boundary, "--", CR LF.
inline constexpr std::size_t kClosingTextLength = 21;
// The waits of a request: for the connection, for each step of the send, and for the whole answer
// once the request is sent.
inline constexpr std::chrono::milliseconds kPostTimeout{20000};
// Answers longer than this are refused (a store answer is a few kilobytes).
inline constexpr std::uint64_t kMaxAnswerBytes = 4u << 20;

struct CoverPageRequest {
  std::u16string host;
  std::u16string objectPath;
  std::filesystem::path headFilePath;
  std::filesystem::path dataFilePath;
  std::filesystem::path answerFilePath;
  std::u16string closingText;
  std::int32_t port = 0;  // 0: 80
};

// Writes the head of a request that carries an XML document (parts "version" = "1" and
// "datafile"); 0 on success.
int BuildMultipartBody(const std::filesystem::path& headFile);
// Writes the head of a page image upload (parts "serviceid" as 8 lower-case hexadecimal digits,
// "pagenumber" and "binfile"); 0 on success.
int BuildMultipartBody(const std::filesystem::path& headFile, std::uint32_t serviceId, int pageNumber);
// The closing text of the body.
std::u16string BuildMultipartBody();

// The URL the request goes to (port 0 is 80); empty when the host is not a plain host name or
// address, or the object path does not start with "/".
std::string PostUrl(const CoverPageRequest& request);

// Posts the request and stores the answer's body (whatever the HTTP status); 0 on success, else
// the WinINet error of the failed step (12002 time-out, 12005 bad address, 12007 name not
// resolved, 12029 no connection), the system error of an answer file that cannot be made, or
// E_FAIL (a file that cannot be read, a failed send, an answer past kMaxAnswerBytes, whose file
// is removed). Times out on `clock`: no connection within `timeout`, a send that moves no byte
// for `timeout`, or an answer not whole `timeout` after the request was sent (a device that
// never answers, or drips its answer).
HRESULT PostMultipart(const CoverPageRequest& request, platform::Clock& clock = platform::SystemClock(),
                      std::chrono::milliseconds timeout = kPostTimeout);

}  // namespace leafwright
