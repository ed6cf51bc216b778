/*
 * Keeps the most recent requests in memory, bounded both by their number and by the total size of
 * their bodies. A mutex guards the entries and the running byte total together, and readers get
 * copies, so they can use them while new requests are logged.
 */
#include "devicesim/request_log.h"

namespace devicesim {

std::string LoggedRequest::Header(std::string_view name) const { return FindHeader(headers, name).value_or(""); }

void RequestLog::Add(LoggedRequest entry) {
  if (limits_.maxEntries == 0) return;
  // Cutting the body to the total limit first ensures that it fits once enough old entries are
  // gone.
  if (entry.body.size() > limits_.maxBodyBytes) {
    entry.body.resize(limits_.maxBodyBytes);
    entry.bodyTruncated = true;
  }
  std::lock_guard lock(mutex_);
  while (!entries_.empty() &&
         (entries_.size() >= limits_.maxEntries || bodyBytes_ + entry.body.size() > limits_.maxBodyBytes)) {
    bodyBytes_ -= entries_.front().body.size();
    entries_.pop_front();
  }
  bodyBytes_ += entry.body.size();
  entries_.push_back(std::move(entry));
}

std::vector<LoggedRequest> RequestLog::Entries() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

std::vector<LoggedRequest> RequestLog::ForPath(std::string_view path) const {
  std::lock_guard lock(mutex_);
  std::vector<LoggedRequest> matching;
  for (const LoggedRequest& entry : entries_)
    if (entry.path == path) matching.push_back(entry);
  return matching;
}

std::size_t RequestLog::Size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void RequestLog::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  bodyBytes_ = 0;
}

}  // namespace devicesim
