/*
 * Lets the manual build report to a ProgressSink: an adapter living only for the Build call
 * forwards position reads and writes unchanged, and without a sink the build gets a null progress.
 */
#include "rollout/media_lookups.h"

namespace rollout {
namespace {

// The manual build's progress on the document's sink.
class SinkProgress : public ManualBuildProgress {
 public:
  explicit SinkProgress(ProgressSink& sink) : sink_(sink) {}
  int GetPos() const override { return sink_.GetPosition(); }
  void SetPos(int position) override { sink_.SetPosition(position); }

 private:
  ProgressSink& sink_;
};

}  // namespace

void MediaLookups::BuildManuals(ProgressSink* progress, int span) {
  if (!progress) {
    manuals_.Build(nullptr, span);
    return;
  }
  SinkProgress adapter(*progress);
  manuals_.Build(&adapter, span);
}

}  // namespace rollout
