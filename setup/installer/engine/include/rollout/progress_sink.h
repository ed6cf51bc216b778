#pragma once

// Where a long start-up step reports its progress: the start-up dialog, or nothing.
namespace rollout {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual int GetPosition() const = 0;
  virtual void Advance(int amount) = 0;
  virtual void SetPosition(int position) = 0;
};

}  // namespace rollout
