#pragma once

// The history of pages left for another: "< Back" takes the newest.
#include <deque>

namespace rollout {

class CIntStack {
 public:
  void Push(int value) { items_.push_back(value); }
  // The newest entry, removed; 0 when the history is empty.
  int Pop() {
    if (items_.empty()) return 0;
    const int value = items_.back();
    items_.pop_back();
    return value;
  }
  bool IsEmpty() const { return items_.empty(); }
  std::size_t GetCount() const { return items_.size(); }
  const std::deque<int>& Items() const { return items_; }

 private:
  std::deque<int> items_;
};

}  // namespace rollout
