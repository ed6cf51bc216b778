/*
 * Answers HTTP or HTTPS requests for the simulated device. The constructor sends the registered
 * methods to Handle, which converts the request, reads its body, logs it and lets CarryOut either
 * play the path's fault or send the dispatcher's answer. Bind must come before Start, and Stop
 * ends the server and joins its thread. Handlers run on httplib's worker threads and share the
 * objects behind services_, while the converted request belongs to one call.
 */
#include "http_listener.h"

#include <sys/socket.h>

#include <chrono>
#include <stdexcept>

#include "connection_control.h"
#include "devicesim/command_answers.h"
#include "guarded_server.h"
#include "platform/ascii.h"

namespace devicesim {
namespace {

// How often a held request checks whether its client has hung up.
constexpr std::chrono::milliseconds kHoldPollInterval{50};

void Write(const Answer& answer, httplib::Response& out) {
  out.status = answer.status;
  std::string contentType;
  for (const auto& [name, value] : answer.headers) {
    // The content type is held back because set_content writes that header itself. Without a body
    // or a type, set_content is skipped and no empty Content-Type goes out.
    if (platform::AsciiEqualsNoCase(name, "content-type"))
      contentType = value;
    else
      out.set_header(name, value);
  }
  if (!answer.body.empty() || !contentType.empty()) out.set_content(answer.body, contentType);
}

// Leaves the body empty; Handle fills it through ReadBody.
Request Convert(const httplib::Request& in, const std::string& scheme) {
  Request request;
  request.scheme = scheme;
  request.method = in.method;
  request.path = in.path;
  request.target = in.target;
  request.peer = in.remote_addr;
  for (const auto& [name, value] : in.headers) {
    // httplib adds the peer's addresses as headers of its own.
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
    request.headers.emplace_back(name, value);
  }
  return request;
}

}  // namespace

HttpListener::HttpListener(const ListenerServices& services, const Certificate* certificate)
    : services_(services), scheme_(certificate ? "https" : "http") {
  server_ = std::make_unique<GuardedServer>(services_.limits, certificate);
  // httplib takes ownership of the pool returned here and deletes it.
  server_->new_task_queue = [threads = services_.limits.workerThreads] { return new httplib::ThreadPool(threads); };
  server_->set_payload_max_length(services_.maxBodyBytes);
  server_->set_keep_alive_timeout(1);  // so that stopping never waits long for idle clients
  // httplib's default also sets SO_REUSEPORT, which would let two simulators share a fixed port.
  server_->set_socket_options([](socket_t socket) {
    const int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  });
  // Handlers with a content reader get the body unread, so ReadBody can enforce the limit and keep
  // the raw bytes. The others pass null, which Handle takes as an empty body.
  const auto withBody = [this](const httplib::Request& in, httplib::Response& out,
                               const httplib::ContentReader& reader) { Handle(in, out, &reader); };
  const auto withoutBody = [this](const httplib::Request& in, httplib::Response& out) { Handle(in, out, nullptr); };
  // Every path goes to the dispatcher, which knows the routes; request lines are short (httplib
  // refuses targets over 8 KiB), so matching them against ".*" stays cheap.
  server_->Post(".*", withBody);
  server_->Put(".*", withBody);
  server_->Patch(".*", withBody);
  server_->Delete(".*", withBody);
  server_->Get(".*", withoutBody);
  server_->Options(".*", withoutBody);
}

HttpListener::~HttpListener() { Stop(); }

std::uint16_t HttpListener::Bind(const std::string& address, std::uint16_t port) {
  // An int, so that it can hold the -1 which stands for a failed bind on both paths.
  int bound = port;
  if (port == 0) {
    bound = server_->bind_to_any_port(address);
  } else if (!server_->bind_to_port(address, port)) {
    bound = -1;
  }
  if (bound <= 0)
    throw std::runtime_error("cannot listen for " + scheme_ + " on " + address + " port " + std::to_string(port));
  return static_cast<std::uint16_t>(bound);
}

void HttpListener::Start() {
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() only takes effect once the server runs.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void HttpListener::Stop() {
  // Makes Stop harmless before Start and on a second call, which the destructor relies on.
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

void HttpListener::Handle(const httplib::Request& in, httplib::Response& out,
                          const httplib::ContentReader* reader) const {
  Request request = Convert(in, scheme_);
  int failedStatus = 0;
  const bool bodyRead = !reader || ReadBody(in, *reader, request.body, out, failedStatus);

  LoggedRequest entry;
  entry.time = std::chrono::system_clock::now();
  entry.scheme = request.scheme;
  entry.version = in.version;
  RequestHead head = CurrentRequestHead();
  entry.requestLine = std::move(head.requestLine);
  entry.headerLines = std::move(head.headerLines);
  entry.method = request.method;
  entry.path = request.path;
  entry.target = request.target;
  entry.headers = request.headers;
  entry.body = request.body;
  // Logged before the body check and the fault, so refused, held and dropped requests show up too.
  // After a failed read the entry has the part of the body that was accepted.
  services_.log.Add(std::move(entry));

  if (!bodyRead) {
    Write(TextAnswer(failedStatus, failedStatus == 413 ? "request body too large" : "request body unreadable"), out);
    return;
  }
  // The request's path selects the fault; a path without an entry gets a default Fault.
  CarryOut(services_.faults.Find(request.path).value_or(Fault{}), request, in, out);
}

bool HttpListener::ReadBody(const httplib::Request& in, const httplib::ContentReader& reader, std::string& body,
                            const httplib::Response& out, int& status) const {
  // httplib would parse a multipart body itself and keep only the parts; the simulator reads the
  // raw bytes (for the log and its own bounded parser), so the type is hidden while it reads.
  // The request object is httplib's own, non-const one.
  auto& mutableIn = const_cast<httplib::Request&>(in);
  const bool multipart = in.is_multipart_form_data();
  const std::string contentType = in.get_header_value("Content-Type");
  // Convert has already copied the headers, so the log and the dispatcher still see the real type.
  if (multipart) mutableIn.headers.erase("Content-Type");
  bool tooLarge = false;
  const bool read = reader([&](const char* data, std::size_t size) {
    // Tested before appending, so the body stays within the limit: with a limit of 10 and 8 bytes
    // held, a chunk of 3 is refused and 8 remain. A body of exactly 10 is accepted.
    if (body.size() + size > services_.maxBodyBytes) {
      tooLarge = true;
      return false;
    }
    body.append(data, size);
    return true;
  });
  // Put back before the outcome is looked at, so the request is whole again after a failed read
  // too.
  if (multipart) mutableIn.headers.emplace("Content-Type", contentType);
  if (read) return true;
  // httplib itself refuses (413) a Content-Length over the limit without reading the body.
  status = tooLarge || out.status == 413 ? 413 : 400;
  return false;
}

void HttpListener::CarryOut(const Fault& fault, Request& request, const httplib::Request& in,
                            httplib::Response& out) const {
  // The delay comes before the action, whichever it is. WaitFor returning true means the simulator
  // is stopping.
  if (fault.delay.count() > 0 && services_.stop.WaitFor(fault.delay)) {
    DropConnection(ConnectionSocket(in));  // stopping: the delayed answer is never sent
    return;
  }
  // Only Answer and WrongType ask the dispatcher; under the other actions the request has no
  // effect through it.
  switch (fault.action) {
    case FaultAction::Answer:
      Write(services_.dispatcher.Respond(request), out);
      return;
    case FaultAction::NoAnswer:
      HoldWithoutAnswer(in);
      return;
    case FaultAction::Close:
      out.status = 200;
      // Announces a length and then fails on the first call for data, so the client gets a head
      // whose promised body does not arrive.
      out.set_content_provider(kClosedAnswerLength, std::string(kXmlContentType),
                               [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
      return;
    case FaultAction::Status:
      out.status = fault.status;
      return;
    case FaultAction::MalformedBody:
      out.status = 200;
      out.set_content(std::string(kMalformedAnswerBody), std::string(kXmlContentType));
      return;
    case FaultAction::Empty:
      out.status = 200;
      out.set_header("Content-Type", std::string(kXmlContentType));
      return;
    case FaultAction::ResultWord:
      Write(XmlAnswer(ResultResponse(fault.result)), out);
      return;
    case FaultAction::WrongType: {
      // The dispatcher carries out the request as usual, and just the label on its answer is
      // replaced.
      Answer answer = services_.dispatcher.Respond(request);
      std::erase_if(answer.headers, [](const auto& header) { return header.first == "Content-Type"; });
      answer.headers.emplace_back("Content-Type", "text/html");
      Write(answer, out);
      return;
    }
  }
}

// Keeps one worker thread busy until the client closes or the simulator stops, so many held
// requests can use up the pool. With a negative socket there is nothing to probe and the stop
// signal alone ends the wait.
void HttpListener::HoldWithoutAnswer(const httplib::Request& in) const {
  const int socket = ConnectionSocket(in);
  while (!services_.stop.WaitFor(kHoldPollInterval))
    if (socket >= 0 && PeerHasClosed(socket)) break;
  DropConnection(socket);
}

}  // namespace devicesim
