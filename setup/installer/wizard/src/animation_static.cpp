/*
 * Shows a series of bitmaps in a label, one for each timer tick. The frames come from a folder,
 * from the caller or from the installer's own bitmaps, and replace those held before. Each tick
 * shows the current frame and then advances, so the first picture appears one interval after the
 * start. Loading frames does not start the timer.
 */
#include "rollout_ui/animation_static.h"

#include <algorithm>
#include <filesystem>

#include "platform/ascii.h"
#include "platform/text.h"
#include "rollout_ui/resource_chain.h"

namespace rollout {

CAnimationStatic::CAnimationStatic(QWidget* parent) : QLabel(parent) {
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { AnimationTimerProc(); });
}

void CAnimationStatic::SetBitmapDirectory(const std::u16string& folder) {
  frames_.clear();
  if (folder.empty()) return;
  struct BMP_FILE_INFO {
    std::u16string name;
    QImage bitmap;
  };
  std::vector<BMP_FILE_INFO> files;
  std::error_code error;
  // With the error code given, a folder that cannot be opened yields no entries, and so no frames,
  // instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(platform::WideToUtf8(folder), error)) {
    if (!entry.is_regular_file(error)) continue;
    if (!platform::AsciiEqualsNoCase(entry.path().extension().string(), ".bmp")) continue;
    const std::u16string name = platform::Utf8ToWide(entry.path().filename().string());
    QImage bitmap(QString::fromStdString(entry.path().string()), "BMP");
    if (bitmap.isNull()) continue;
    files.push_back({name, std::move(bitmap)});
  }
  // Directory order is unspecified, so the names set the sequence. They compare as text: "10.bmp"
  // comes before "2.bmp", and numbered files need leading zeros.
  std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (auto& file : files) frames_.push_back(std::move(file.bitmap));
}

void CAnimationStatic::SetFrames(std::vector<QImage> frames) { frames_ = std::move(frames); }

void CAnimationStatic::StartAnimation() {
  StopAnimation();
  // The interval is read only here, so a change takes effect at the next start. currentFrame is
  // kept, and the animation resumes where it stood.
  timer_.start(interval);
  timerId_ = kAnimationTimerId;
}

void CAnimationStatic::StopAnimation() {
  timer_.stop();
  timerId_ = 0;
}

void CAnimationStatic::NextFrame() {
  if (currentFrame + 1 < static_cast<int>(frames_.size())) {
    ++currentFrame;
  } else if (loop) {
    currentFrame = 0;
  } else {
    StopAnimation();
  }
}

void CAnimationStatic::PreviousFrame() {
  if (currentFrame - 1 >= 0) {
    --currentFrame;
  } else if (loop) {
    // With three frames, going back from 0 leads to 2; with none it gives -1, which the range
    // check in AnimationTimerProc catches.
    currentFrame = static_cast<int>(frames_.size()) - 1;
  } else {
    StopAnimation();
  }
}

void CAnimationStatic::AnimationTimerProc() {
  if (timerId_ != kAnimationTimerId) return;
  if (currentFrame >= 0 && currentFrame < static_cast<int>(frames_.size())) {
    setPixmap(QPixmap::fromImage(frames_[currentFrame]));
  }
  NextFrame();
}

void LoadUsbConnectionFrames(CAnimationStatic& animation) {
  animation.SetFrames({LoadInstallerBitmap(30056), LoadInstallerBitmap(30057)});
}

}  // namespace rollout
