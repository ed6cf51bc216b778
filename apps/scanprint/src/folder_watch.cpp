#include "copyrelay/folder_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace copyrelay {
namespace {

// How often the thread looks at the clock while no event comes.
constexpr int kClockSliceMs = 50;
constexpr uint32_t kChanges = IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO;

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

int MakeEvent() {
  const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  return fd;
}

void Signal(int fd) {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

void Drain(int fd) {
  char buffer[4096];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

struct FolderWatch::Impl {
  std::string folder;
  std::chrono::milliseconds autoCheck;
  std::function<void()> requestPass;
  platform::Clock& clock;
  Descriptor stop{MakeEvent()}, restart{MakeEvent()};
  std::mutex folderLock;  // the folder, written by Restart and read by the thread
  std::atomic<DWORD> threadId{0};
  std::thread thread;

  Impl(std::string f, std::chrono::milliseconds a, std::function<void()> r, platform::Clock& c)
      : folder(std::move(f)), autoCheck(a), requestPass(std::move(r)), clock(c) {}

  // A change notice on the current folder; -1 when it cannot be watched (then only the two
  // events and the interval count).
  int Notice() {
    std::string target;
    {
      std::lock_guard lock(folderLock);
      target = folder;
    }
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) return -1;
    if (::inotify_add_watch(fd, target.c_str(), kChanges | IN_ONLYDIR) < 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

  // The first notice is made before the thread starts, so a change right after the watch started
  // is seen.
  Descriptor notice{Notice()};

  // The watch thread: a pass is asked for on each change of the folder and after autoCheck of the
  // clock without one.
  void FolderWatchThread() {
    threadId = DWORD(::syscall(SYS_gettid));
    auto deadline = clock.Now() + autoCheck;
    for (;;) {
      pollfd fds[3] = {{stop.get(), POLLIN, 0}, {restart.get(), POLLIN, 0}, {notice.get(), POLLIN, 0}};
      const int ready = ::poll(fds, notice.get() >= 0 ? 3 : 2, kClockSliceMs);
      if (ready < 0 && errno != EINTR) return;
      if (fds[0].revents) return;
      if (fds[1].revents) {
        Drain(restart.get());
        notice.Reset(Notice());
        continue;
      }
      const bool changed = notice.get() >= 0 && fds[2].revents;
      if (changed) Drain(notice.get());
      if (changed || clock.Now() >= deadline) {
        requestPass();
        deadline = clock.Now() + autoCheck;
      }
    }
  }
};

FolderWatch::FolderWatch(std::string folder, std::chrono::milliseconds autoCheck, std::function<void()> requestPass,
                         platform::Clock& clock)
    : impl_(std::make_unique<Impl>(std::move(folder), autoCheck, std::move(requestPass), clock)) {
  impl_->thread = std::thread([impl = impl_.get()] { impl->FolderWatchThread(); });
}

FolderWatch::~FolderWatch() {
  Signal(impl_->stop.get());
  impl_->thread.join();
}

DWORD FolderWatch::ThreadId() const { return impl_->threadId; }

const std::string& FolderWatch::Folder() const { return impl_->folder; }

void FolderWatch::Restart(const std::string& folder) {
  {
    std::lock_guard lock(impl_->folderLock);
    impl_->folder = folder;
  }
  Signal(impl_->restart.get());
}

}  // namespace copyrelay
