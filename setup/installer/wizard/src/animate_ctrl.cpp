/*
 * Plays a silent movie in a label: Open decodes the whole file into images, Play picks a range and
 * starts the timer, and Tick moves from frame to frame. Because the frames are all held in memory,
 * playing needs no further file access. Stop and Close end the playing, and Close also drops the
 * frames.
 */
#include "rollout_ui/animate_ctrl.h"

#include <algorithm>

#include "platform/atomic_file.h"
#include "platform/text.h"
#include "rollout_ui/avi_reader.h"

namespace rollout {

CAnimateCtrl::CAnimateCtrl(QWidget* parent) : QLabel(parent) {
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

bool CAnimateCtrl::Open(const std::u16string& path) {
  // The old movie goes first, so a failed Open leaves the control empty with the reason in error_.
  Close();
  std::string bytes;
  if (const std::error_code error = platform::ReadWholeFile(platform::WideToUtf8(path), bytes, kMaxAviBytes)) {
    error_ = "the movie cannot be read: " + error.message();
    return false;
  }
  AviReadResult read = ReadAvi(bytes);
  if (!read.ok) {
    error_ = read.error;
    return false;
  }
  for (auto& pixels : read.movie.frames) {
    QImage image(read.movie.width, read.movie.height, QImage::Format_RGB32);
    for (int y = 0; y < read.movie.height; ++y) {
      std::copy_n(pixels.data() + static_cast<std::size_t>(y) * read.movie.width, read.movie.width,
                  reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    }
    frames_.push_back(std::move(image));
  }
  // The movie's rate, kept between 10 ms and 10 s a frame.
  timer_.setInterval(std::clamp<int>(static_cast<int>(read.movie.microSecondsPerFrame / 1000), 10, 10000));
  Show(0);
  return true;
}

bool CAnimateCtrl::Play(int from, int to, int repeat) {
  if (to == -1) to = FrameCount() - 1;
  // A refused call leaves a movie that is already playing untouched. A negative repeat passes and
  // plays without end.
  if (frames_.empty() || from < 0 || from > to || to >= FrameCount() || repeat == 0) return false;
  from_ = from, to_ = to, repeat_ = repeat;
  Show(from_);
  timer_.start();
  return true;
}

void CAnimateCtrl::Stop() {
  if (!timer_.isActive()) return;
  // The timer stops before the callback runs, so a callback that calls Stop again returns at once.
  timer_.stop();
  if (onStop) onStop();
}

void CAnimateCtrl::Close() {
  Stop();
  frames_.clear();
  frame_ = 0;
  clear();
}

void CAnimateCtrl::Tick() {
  if (frame_ < to_) return Show(frame_ + 1);
  // repeat_ counts passes: Play(0, 2, 2) shows 0, 1, 2, 0, 1, 2 and stops on the next tick with
  // frame 2 still on show.
  if (repeat_ > 0 && --repeat_ == 0) return Stop();
  Show(from_);
}

void CAnimateCtrl::Show(int frame) {
  frame_ = frame;
  if (frame >= 0 && frame < FrameCount()) setPixmap(QPixmap::fromImage(frames_[frame]));
}

}  // namespace rollout
