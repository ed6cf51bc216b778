/*
 * Carries one HTTP exchange with a device over the command library. Open starts a session, Send
 * issues the request and checks the status, and then one of the receive methods takes the body.
 * Failures become exceptions, most of them derived from Error.
 */
#include "HTTP/Net.h"

#include "HTTP/Errors.h"
#include "HTTP/Parser.h"
#include "bramble/win32_category.h"
#include "platform/error.h"

namespace Watchpost::HTTP {
namespace {

constexpr DWORD kInternetErrorFirst = 12000;
constexpr DWORD kInternetErrorLast = 12174;

}  // namespace

Net::Net(const std::string& host)
    : connection_(xwire::CreateXmlConnection(xwire::LinkedXmlApi(), host.c_str())), host_(host) {
  if (connection_) return;
  const DWORD error = GetLastError();
  // Codes from 12000 to 12174, both included, become an Error, which callers can catch and try
  // again; another code becomes a system_error that keeps its number.
  if (error >= kInternetErrorFirst && error <= kInternetErrorLast) BOOST_THROW_EXCEPTION(Error());
  BOOST_THROW_EXCEPTION(bramble::system_error(static_cast<int>(error), bramble::win32_category()));
}

Net::~Net() { Close(); }

// Does nothing without an open session, so Open and the destructor can call it at any time. The
// connection is reset only after its session has been closed.
void Net::Close() {
  if (!session_.IsOpen()) return;
  session_.Close();
  HttpXmlNetReset(connection_.get());
}

// Ends the session in the library but, unlike Close, leaves session_ untouched and does not reset
// the connection.
void Net::Abort() { HttpXmlNetCloseSession(connection_.get()); }

void Net::Open(int port, bool ssl, const Timeout& timeout) {
  // An earlier session is closed and the connection reset first, so the settings below are made
  // after the reset and apply to the new session.
  Close();
  if (ssl) HttpXmlNetSetSecure(connection_.get(), 1);
  HttpXmlNetSetTimeouts(connection_.get(), timeout.connect, timeout.retry, timeout.send, timeout.receive);
  session_ = xwire::XmlSession(connection_, port);
  if (!session_.IsOpen()) BOOST_THROW_EXCEPTION(OpenFailure());
}

void Net::SetCredentials(const std::string& user, const std::string& password) {
  HttpXmlNetSetCredentials(connection_.get(), user.c_str(), password.c_str());
}

void Net::Send(MethodTag method, const std::string& path, HXMLCMD command) {
  const int libraryMethod = method == MethodTag::Get ? HTTPXML_METHOD_GET : HTTPXML_METHOD_POST;
  if (!HttpXmlNetSendRequest(connection_.get(), libraryMethod, path.c_str(), command)) BOOST_THROW_EXCEPTION(Error());
  const int status = HttpXmlNetGetStatus(connection_.get());
  if (status == 200) return;
  if (status == 403) BOOST_THROW_EXCEPTION(NoAuthority());
  BOOST_THROW_EXCEPTION(ServerError());
}

// A length that is zero or negative gives an empty body. The limit is checked before the buffer is
// allocated, so an announced length cannot force a huge allocation.
std::vector<std::uint8_t> Net::Recv() {
  const int announced = HttpXmlNetGetContentLength(connection_.get());
  if (announced <= 0) return {};
  const auto length = static_cast<std::size_t>(announced);
  if (length > kMaxReceiveBytes) BOOST_THROW_EXCEPTION(InvalidResponse());
  std::vector<std::uint8_t> body(length);
  std::size_t filled = 0;
  // The library hands the body out as it arrives; a read of nothing before the end is a short body.
  while (filled < length) {
    int got = 0;
    if (!HttpXmlNetRead(connection_.get(), body.data() + filled, static_cast<unsigned>(length - filled), &got) ||
        got <= 0)
      BOOST_THROW_EXCEPTION(Error());
    filled += static_cast<std::size_t>(got);
  }
  return body;
}

void Net::RecvXml(XML::Parser& parser) {
  // Clears what the parser's command holds from an earlier reply before the new one is read into
  // it.
  HttpXmlCmdReset(parser.Get());
  if (!HttpXmlNetReceiveXml(connection_.get(), parser.Get())) BOOST_THROW_EXCEPTION(Error());
  if (HttpXmlNetGetContentType(connection_.get()) != HTTPXML_TYPE_XML) BOOST_THROW_EXCEPTION(InvalidResponse());
}

void Net::RecvAndSaveFile(const std::string& path) {
  if (!HttpXmlNetReceiveToFile(connection_.get(), path.c_str())) BOOST_THROW_EXCEPTION(Error());
}

ContentKind Net::GetContentKind() const {
  switch (HttpXmlNetGetContentType(connection_.get())) {
    case HTTPXML_TYPE_XML:
      return ContentKind::Xml;
    case HTTPXML_TYPE_TIFF:
      return ContentKind::Tiff;
    case HTTPXML_TYPE_PDF:
      return ContentKind::Pdf;
    case HTTPXML_TYPE_JPEG:
      return ContentKind::Jpeg;
    default:
      return ContentKind::Other;
  }
}

}  // namespace Watchpost::HTTP
