/*
 * Turns datagrams on one UDP socket into calls of the registered observers. A completed receive
 * runs its handler on an I/O thread, which delivers under the lock and then arms the next receive,
 * so the chain keeps itself going while the service runs. Start revives the service before it
 * makes the threads, Close halts both, and Stop adds the join. Copies of a receiver share one
 * state.
 */
#include "Monitor/EventSignalReceiver.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <boost/thread/thread.hpp>

#include "Monitor/EventSignal.h"
#include "System/ConfigSnapshot.h"

namespace Watchpost::Monitor {

namespace {
constexpr int kIOThreads = 3;
}

struct EventSignalReceiver::Pimpl : std::enable_shared_from_this<Pimpl> {
  boost::asio::io_context service;
  std::unique_ptr<boost::thread_group> threads;
  boost::asio::ip::udp::socket socket{service};
  boost::asio::ip::udp::endpoint local{boost::asio::ip::udp::v4(), static_cast<std::uint16_t>(ConfigSnapshot::PORT)};
  boost::asio::ip::udp::endpoint sender;
  std::array<char, 1> buffer{};
  std::vector<EventSignalObserver*> observers;
  std::exception_ptr failure;
  bool started = false;
  bool closed = false;
  bool receiving = false;  // a receive is outstanding (it survives a Stop and serves the next Start)
  mutable std::recursive_mutex lock;

  void Receive() {
    receiving = true;
    socket.async_receive_from(boost::asio::buffer(buffer), sender,
                              [this](const boost::system::error_code&, std::size_t bytes) { OnReceive(bytes); });
  }

  // The error code is not looked at: a datagram longer than the buffer reports truncation and
  // still counts; an empty one or a receive error transfers nothing.
  void OnReceive(std::size_t bytes) {
    std::lock_guard guard(lock);
    receiving = false;
    if (bytes != 0) {
      const EventSignal signal(sender.address());
      // Walks a copy of the list: an observer may add or remove observers from its own call
      // without upsetting the loop. One removed that way is still called in this round.
      for (EventSignalObserver* observer : std::vector(observers)) {
        try {
          observer->OnSignal(signal);
        } catch (const boost::thread_interrupted&) {
          // An interruption leaves through the service's run and ends this thread. No receive is
          // armed then, and as `receiving` is already false, the next Start arms one.
          throw;
        } catch (...) {
          failure = std::current_exception();
        }
      }
    }
    // Armed only after the last observer has returned, since a new receive may overwrite `sender`
    // and `buffer`.
    Receive();
  }
};

EventSignalReceiver::EventSignalReceiver() : pimpl_(std::make_shared<Pimpl>()) {
  pimpl_->socket.open(pimpl_->local.protocol());
  pimpl_->socket.bind(pimpl_->local);
}

EventSignalReceiver::~EventSignalReceiver() {
  // Copies share the state, so only the last one stops the threads.
  if (pimpl_.use_count() != 1) return;
  try {
    Stop();
  } catch (...) {
  }
}

bool EventSignalReceiver::AddObserver(EventSignalObserver& observer) {
  std::lock_guard guard(pimpl_->lock);
  auto& observers = pimpl_->observers;
  if (std::find(observers.begin(), observers.end(), &observer) != observers.end()) return false;
  observers.push_back(&observer);
  return true;
}

bool EventSignalReceiver::RemoveObserver(EventSignalObserver& observer) {
  std::lock_guard guard(pimpl_->lock);
  auto& observers = pimpl_->observers;
  const auto found = std::find(observers.begin(), observers.end(), &observer);
  if (found == observers.end()) return false;
  observers.erase(found);
  return true;
}

void EventSignalReceiver::Start() {
  Pimpl& p = *pimpl_;
  std::lock_guard guard(p.lock);
  p.threads = std::make_unique<boost::thread_group>();
  // A stopped service makes run return at once until it is restarted, so this comes before the
  // threads.
  p.service.restart();
  if (!p.receiving) p.Receive();
  // A handler may be ready at once, but it waits for the lock held here: clearing `failure` below
  // cannot wipe out one from the new run.
  for (int i = 0; i < kIOThreads; ++i) p.threads->create_thread([&p] { p.service.run(); });
  p.failure = nullptr;
  p.started = true;
  p.closed = false;
}

void EventSignalReceiver::Close() {
  Pimpl& p = *pimpl_;
  std::lock_guard guard(p.lock);
  if (p.closed) return;
  // Makes run return without waiting for the outstanding receive, which stays pending; the
  // interruption then reaches an observer blocked at an interruption point.
  p.service.stop();
  if (p.threads) p.threads->interrupt_all();
  p.closed = true;
}

void EventSignalReceiver::Stop() {
  Pimpl& p = *pimpl_;
  std::unique_ptr<boost::thread_group> threads;
  {
    std::lock_guard guard(p.lock);
    if (!p.started) return;
    // Close takes the same lock again, which the recursive mutex allows.
    Close();
    threads = std::move(p.threads);
  }
  // Without the lock: a handler about to call the observers needs it to finish.
  if (threads) threads->join_all();
  std::lock_guard guard(p.lock);
  p.started = false;
}

std::uint16_t EventSignalReceiver::GetPort() const { return pimpl_->socket.local_endpoint().port(); }

std::exception_ptr EventSignalReceiver::LastFailure() const {
  std::lock_guard guard(pimpl_->lock);
  return pimpl_->failure;
}

EventSignalReceiver& GetEventSignalReceiver() {
  static EventSignalReceiver receiver;
  return receiver;
}

}  // namespace Watchpost::Monitor
