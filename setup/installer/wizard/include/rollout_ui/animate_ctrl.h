#pragma once

// The animation control: plays a silent AVI movie once, a range of frames at the movie's rate,
// and tells its owner when a play ends, by itself or stopped.
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace rollout {

class CAnimateCtrl : public QLabel {
 public:
  explicit CAnimateCtrl(QWidget* parent = nullptr);

  // Opens the movie at `path`; false, with the reason in LastError(), when it cannot be read.
  bool Open(const std::u16string& path);
  // Plays frames `from` to `to` (-1: the last) `repeat` times (-1: until stopped); false without
  // a movie or for a range outside it.
  bool Play(int from, int to, int repeat);
  void Stop();
  void Close();
  bool IsPlaying() const { return timer_.isActive(); }
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  int CurrentFrame() const { return frame_; }
  const std::string& LastError() const { return error_; }

  // The stop notification.
  std::function<void()> onStop;

 private:
  void Tick();
  void Show(int frame);

  std::vector<QImage> frames_;
  QTimer timer_;
  int frame_ = 0, from_ = 0, to_ = 0, repeat_ = 0;
  std::string error_;
};

}  // namespace rollout
