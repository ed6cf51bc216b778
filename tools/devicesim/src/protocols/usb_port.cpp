/*
 * Serves the simulated device on a Unix stream socket that takes the place of a USB channel. An
 * acceptor thread gives each connection its own thread, where Serve reads framed operations, lets
 * Handle carry them out and sends back a result word, a length and the bytes. A request comes in
 * one write operation and is answered at once, but the answer waits in the connection's outbox
 * until read operations fetch it. The device lock, the faults and the page download are shared by
 * the connections under mutex_. A host has to open before its other operations are accepted.
 */
#include "devicesim/usb_port.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "devicesim/command_answers.h"
#include "devicesim/command_document.h"
#include "devicesim/scan_box.h"
#include "devicesim/usb_request.h"
#include "connection_threads.h"
#include "dispatcher.h"
#include "platform/sti.h"
#include "platform/sti_channel.h"

namespace devicesim {
namespace {

constexpr std::uint32_t kBoxEscape = 0x1000;
constexpr int kBoxEndOfFile = 603;

// Lowest byte first: 01 02 00 00 gives 513. The bytes are read as unsigned so that 0x80 and above
// don't turn negative, and the top one is widened before the shift to keep it out of an int's sign
// bit.
std::uint32_t GetWord(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::string Word(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// Reads exactly `size` bytes unless the peer leaves or the stop event fires.
bool ReadAll(int socket, int stop, char* out, std::size_t size) {
  // Both descriptors are watched without a timeout, so a reader waiting for its host still wakes
  // when Stop fires the event. Nobody reads the event, so it stays set for every thread.
  pollfd waits[2] = {{socket, POLLIN, 0}, {stop, POLLIN, 0}};
  std::size_t got = 0;
  while (got < size) {
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (waits[1].revents) return false;
    const ssize_t n = ::recv(socket, out + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool SendAll(int socket, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the bytes, hence the loop; MSG_NOSIGNAL turns a vanished host
    // into an error return where SIGPIPE would by default end the process.
    const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string Hex(std::size_t value) {
  char text[20];
  std::snprintf(text, sizeof text, "%zX", value);
  return text;
}

}  // namespace

struct UsbPort::Running {
  int listener = -1;
  int stop = -1;  // an eventfd every wait watches
  // Needed beside the event because a thread waiting on lockFreed can't poll a descriptor.
  std::atomic<bool> stopping{false};
  std::condition_variable lockFreed;
  std::thread acceptor;
  ConnectionThreads connections;
};

// Lives on Serve's stack and is used by that one thread, so its fields need no mutex; id is
// compared with lockHolder_, where 0 means nobody.
struct UsbPort::Connection {
  std::uint64_t id = 0;
  bool opened = false;
  std::string deviceName;
  std::string outbox;  // bytes waiting to be read
};

UsbPort::UsbPort(const RouteTable& routes, Device& device, RequestLog& log, UsbLimits limits,
                 RequestLimits requestLimits)
    : routes_(routes), device_(device), log_(log), limits_(limits), requestLimits_(requestLimits) {}

UsbPort::~UsbPort() { Stop(); }

void UsbPort::SetFaults(UsbFaults faults) {
  std::lock_guard lock(mutex_);
  faults_ = std::move(faults);
}

void UsbPort::Start(const std::string& path) {
  if (running_) throw std::logic_error("the USB port is already started");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path)
    throw std::runtime_error("the USB socket path \"" + path + "\" is empty or too long");
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  auto running = std::make_unique<Running>();
  running->listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const auto bindTo = [&] {
    return ::bind(running->listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  };
  bool bound = running->listener >= 0 && bindTo();
  if (!bound && errno == EADDRINUSE) {
    // A socket file nobody answers on is left from an earlier run; one in use is not taken over.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool inUse = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    if (!inUse && ::unlink(path.c_str()) == 0) bound = bindTo();
  }
  if (!bound || ::listen(running->listener, 8) != 0) {
    // Taken before close, which may overwrite errno.
    const std::string reason = std::strerror(errno);
    if (running->listener >= 0) ::close(running->listener);
    throw std::runtime_error("cannot listen on the USB socket " + path + ": " + reason);
  }
  running->stop = ::eventfd(0, EFD_CLOEXEC);
  if (running->stop < 0) {
    ::close(running->listener);
    ::unlink(path.c_str());
    throw std::runtime_error("cannot make the USB port's stop event");
  }
  path_ = path;
  // Set before the acceptor starts, since its thread reads running_ from its first line.
  running_ = std::move(running);
  running_->acceptor = std::thread([this] {
    pollfd waits[2] = {{running_->listener, POLLIN, 0}, {running_->stop, POLLIN, 0}};
    for (;;) {
      if (::poll(waits, 2, -1) < 0 && errno != EINTR) return;
      if (waits[1].revents) return;
      if (!(waits[0].revents & POLLIN)) continue;
      const int socket = ::accept4(running_->listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (socket < 0) continue;
      if (running_->connections.Reap() >= limits_.maxConnections) {
        ::close(socket);
        continue;
      }
      running_->connections.Start([this, socket] { Serve(socket); });
    }
  });
}

// Wakes the threads first (flag, event, then lockFreed), joins them, and only then closes the
// descriptors they poll. The acceptor is joined before the connections so that none can start
// during JoinAll. Does nothing when the port is not started.
void UsbPort::Stop() {
  if (!running_) return;
  running_->stopping = true;
  const std::uint64_t one = 1;
  if (::write(running_->stop, &one, sizeof one) < 0) {
    // The event is a counter that cannot overflow here; the threads see it either way.
  }
  {
    // Under the mutex a thread in Lock has either yet to test stopping or is already asleep, so
    // the notification can't fall between the two and be lost.
    std::lock_guard lock(mutex_);
    running_->lockFreed.notify_all();
  }
  running_->acceptor.join();
  running_->connections.JoinAll();
  ::close(running_->stop);
  ::close(running_->listener);
  ::unlink(path_.c_str());
  running_.reset();
  std::lock_guard lock(mutex_);
  lockHolder_ = 0;
}

void UsbPort::Serve(int socket) {
  Connection connection;
  {
    std::lock_guard lock(mutex_);
    connection.id = ++nextConnection_;
  }
  char header[platform::kStiFrameHeaderBytes];
  while (ReadAll(socket, running_->stop, header, sizeof header)) {
    const std::uint32_t operation = GetWord(header);
    const std::uint32_t length = GetWord(header + 4);
    if (length > platform::kStiMaxPayload) break;  // a broken channel: the host must open it again
    std::string payload(length, '\0');
    if (!ReadAll(socket, running_->stop, payload.data(), length)) break;
    std::uint32_t result = 0;
    const std::string answer = Handle(connection, operation, payload, result);
    if (!SendAll(socket, Word(result) + Word(static_cast<std::uint32_t>(answer.size())) + answer)) break;
  }
  ::close(socket);
  // Frees a lock the host left behind, or other hosts would stay shut out; does nothing when this
  // connection isn't the holder.
  Unlock(connection);
}

// The order of the tests matters: open works at any time, the rest needs it, and lock and unlock
// come before LockedByOther because a lock request has to be able to wait for another holder. A
// failure sets result and returns no bytes.
std::string UsbPort::Handle(Connection& connection, std::uint32_t operation, const std::string& payload,
                            std::uint32_t& result) {
  result = static_cast<std::uint32_t>(S_OK);
  if (operation == platform::kStiOpen) {
    connection.opened = true;
    connection.deviceName = payload;
    Log(connection, "OPEN", payload, {});
    return {};
  }
  if (!connection.opened) {
    result = static_cast<std::uint32_t>(E_FAIL);
    return {};
  }
  if (operation == platform::kStiLock) {
    result = payload.size() == 4 ? Lock(connection, std::chrono::milliseconds(GetWord(payload.data())))
                                 : static_cast<std::uint32_t>(E_INVALIDARG);
    Log(connection, "LOCK", Hex(result), {});
    return {};
  }
  if (operation == platform::kStiUnlock) {
    Log(connection, "UNLOCK", {}, {});
    std::lock_guard lock(mutex_);
    if (lockHolder_ != connection.id) {
      result = static_cast<std::uint32_t>(STIERR_NEEDS_LOCK);
    } else {
      lockHolder_ = 0;
      running_->lockFreed.notify_all();
    }
    return {};
  }
  if (operation != platform::kStiEscape && operation != platform::kStiWrite && operation != platform::kStiRead) {
    result = static_cast<std::uint32_t>(E_NOTIMPL);
    return {};
  }
  // Holding the lock isn't required: with nobody holding it, every open connection gets through.
  if (LockedByOther(connection)) {
    result = static_cast<std::uint32_t>(STIERR_DEVICE_LOCKED);
    return {};
  }
  if (operation == platform::kStiEscape) {
    if (payload.size() < 8) {
      result = static_cast<std::uint32_t>(E_INVALIDARG);
      return {};
    }
    const std::uint32_t function = GetWord(payload.data());
    Log(connection, "ESCAPE", Hex(function), payload.substr(8));
    bool notImplemented;
    {
      std::lock_guard lock(mutex_);
      notImplemented = faults_.escapeNotImplemented;
    }
    if (notImplemented || function != kBoxEscape) result = static_cast<std::uint32_t>(E_NOTIMPL);
    return {};
  }
  if (operation == platform::kStiWrite) {
    Write(connection, payload);
    return {};
  }
  if (payload.size() != 4) {
    result = static_cast<std::uint32_t>(E_INVALIDARG);
    return {};
  }
  // Never waits for data: asking for 4096 with 10 bytes in the outbox gives those 10, and an empty
  // outbox gives none with S_OK. What is not taken stays for the next read.
  const std::size_t count = std::min<std::size_t>(GetWord(payload.data()), connection.outbox.size());
  std::string bytes = connection.outbox.substr(0, count);
  connection.outbox.erase(0, count);
  return bytes;
}

std::uint32_t UsbPort::Lock(Connection& connection, std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  if (faults_.lockBusy) return static_cast<std::uint32_t>(STIERR_DEVICE_LOCKED);
  // Waits at most maxLockWait, with mutex_ released meanwhile. The holder itself passes at once,
  // and since no count is kept, one unlock frees the lock however often it was taken.
  const bool free = running_->lockFreed.wait_for(lock, std::min(wait, limits_.maxLockWait), [&] {
    return running_->stopping || lockHolder_ == 0 || lockHolder_ == connection.id;
  });
  if (!free || running_->stopping) return static_cast<std::uint32_t>(STIERR_DEVICE_LOCKED);
  lockHolder_ = connection.id;
  return static_cast<std::uint32_t>(S_OK);
}

void UsbPort::Unlock(const Connection& connection) {
  std::lock_guard lock(mutex_);
  if (lockHolder_ != connection.id) return;
  lockHolder_ = 0;
  running_->lockFreed.notify_all();
}

bool UsbPort::LockedByOther(const Connection& connection) {
  std::lock_guard lock(mutex_);
  return lockHolder_ != 0 && lockHolder_ != connection.id;
}

void UsbPort::Write(Connection& connection, const std::string& bytes) {
  std::string error;
  auto parsed = ParseUsbRequest(bytes, error, UsbRequestLimits{.maxBodyBytes = platform::kStiMaxPayload});
  if (!parsed) {
    Log(connection, "WRITE", error, bytes);
    return;
  }
  LoggedRequest entry;
  entry.time = std::chrono::system_clock::now();
  entry.scheme = "usb";
  entry.version = "USB";
  entry.requestLine = parsed->requestLine;
  entry.headerLines = parsed->headerLines;
  entry.method = parsed->request.method;
  entry.path = parsed->request.path;
  entry.target = parsed->request.target;
  entry.headers = parsed->request.headers;
  entry.body = parsed->request.body;
  log_.Add(std::move(entry));

  std::string block;
  const std::string body = Answer(connection, parsed->request, block);
  bool empty;
  {
    std::lock_guard lock(mutex_);
    empty = faults_.emptyAnswer;
  }
  // The length word counts the XML alone and the block follows it uncounted: 120 bytes of XML and
  // a block of 4096 make an outbox of 4 + 120 + 4096 = 4220 bytes.
  std::string framed = Word(empty ? 0 : static_cast<std::uint32_t>(body.size()));
  if (!empty) framed += body;
  connection.outbox = framed + block;  // what a host left unread goes with the next request
}

std::string UsbPort::Answer(Connection& /*connection*/, const Request& request, std::string& block) {
  // The scan box commands are read first: a CODE fault and the page download are the USB
  // channel's own; everything else is answered as over HTTP.
  std::string error;
  const auto body = request.path == "/ScanBox.cgi"
                        ? ParseRequestBody(request.Header("Content-Type"), request.body, error, requestLimits_)
                        : std::nullopt;
  const auto document = body && body->document ? ReadCommandDocument(*body->document, error) : std::nullopt;
  const FormPart* version = body ? body->Part("version") : nullptr;
  const bool boxCommand = document && document->kind == DocumentKind::Job && document->type == "STORAGE" && version &&
                          version->content == "2";
  if (boxCommand) {
    std::optional<int> code;
    {
      std::lock_guard lock(mutex_);
      if (const auto found = faults_.codeByCommand.find(document->command); found != faults_.codeByCommand.end())
        code = found->second;
    }
    // Comes before the command runs, so a DELETE with a code set for it removes nothing.
    if (code) return XmlAnswer(CodeResponse(*code)).body;
    const Element* storage = document->param ? document->param->Child("STORAGE") : nullptr;
    if (document->command == "GETFILE") {
      const std::string fileId = storage ? storage->ChildText("FILEID") : "";
      const std::string page = storage ? storage->ChildText("PAGENUMBER") : "";
      if (!IsBoxPageNumber(page)) return XmlAnswer(CodeResponse(kBoxInvalidString)).body;
      // The page is copied inside Update because found points into the device's state; mutex_ is
      // taken only after Update has returned.
      const auto bytes = device_.Update([&](DeviceState& state) -> std::optional<std::string> {
        const BoxPage* found = FindBoxPage(state.scanBox, fileId, page);
        return found ? std::optional<std::string>(found->bytes) : std::nullopt;
      });
      // The download is the device's, not the connection's: a host may open a connection for
      // each of its commands.
      std::lock_guard lock(mutex_);
      // A failed GETFILE also replaces the earlier download, so GETDATA can't go on with the old
      // page.
      download_ = bytes;
      downloadOffset_ = 0;
      return XmlAnswer(CodeResponse(bytes ? kBoxOk : kBoxNoSuchFile)).body;
    }
    if (document->command == "GETDATA") {
      std::lock_guard lock(mutex_);
      if (!download_) return XmlAnswer(CodeResponse(kBoxNoSuchFile)).body;
      // With blockBytes 4, a 10-byte page comes as 4, 4 and 2 bytes with kBoxOk, kBoxOk and
      // kBoxEndOfFile. A page of 8 bytes ends with its second block, and an empty one gives a
      // single block of 0. After the last block the download is gone and GETDATA gives
      // kBoxNoSuchFile.
      const std::size_t size = std::min(limits_.blockBytes, download_->size() - downloadOffset_);
      block = download_->substr(downloadOffset_, size);
      downloadOffset_ += size;
      const bool last = downloadOffset_ == download_->size();
      if (last) download_.reset();
      Element response = CodeResponse(last ? kBoxEndOfFile : kBoxOk);
      response.Add("DATASIZE", Hex(size));
      // DATASIZE is already set, so this block is one byte shorter than announced.
      if (faults_.shortBlock && !block.empty()) block.pop_back();
      return XmlAnswer(response).body;
    }
  }
  Request dispatched = request;
  // Only the body goes back: this channel carries no status or headers.
  return Dispatcher(routes_, device_, requestLimits_).Respond(dispatched).body;
}

// For operations, and for writes that don't parse; a parsed request gets its own entry in Write.
// The connection's id goes in as a header so that entries of different connections can be told
// apart.
void UsbPort::Log(const Connection& connection, const std::string& method, const std::string& target,
                  std::string body) {
  LoggedRequest entry;
  entry.time = std::chrono::system_clock::now();
  entry.scheme = "usb";
  entry.version = "USB";
  entry.method = method;
  entry.path = "/usb";
  entry.target = target;
  entry.headers = {{"Connection", std::to_string(connection.id)}};
  entry.body = std::move(body);
  log_.Add(std::move(entry));
}

}  // namespace devicesim
