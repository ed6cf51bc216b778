#pragma once

// A static that shows a sequence of bitmaps on a timer, once or in a loop.
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <vector>

namespace rollout {

inline constexpr int kAnimationTimerId = 0x414E4D;

class CAnimationStatic : public QLabel {
 public:
  explicit CAnimationStatic(QWidget* parent = nullptr);

  // The frames become the folder's ".bmp" files that load, in file-name order.
  void SetBitmapDirectory(const std::u16string& folder);
  void SetFrames(std::vector<QImage> frames);
  const std::vector<QImage>& Frames() const { return frames_; }

  // Starts (or restarts) the timer at the static's interval.
  void StartAnimation();
  void StopAnimation();
  bool IsRunning() const { return timer_.isActive(); }
  int TimerId() const { return timerId_; }

  virtual void NextFrame();
  virtual void PreviousFrame();
  // A timer tick: shows the current frame, then steps on.
  void AnimationTimerProc();

  int currentFrame = 0;
  int loop = 1;
  int interval = 1500;

 private:
  std::vector<QImage> frames_;
  QTimer timer_;
  int timerId_ = 0;
};

// The two frames of the USB connection page.
void LoadUsbConnectionFrames(CAnimationStatic& animation);

}  // namespace rollout
