#include "platform/activation_context.h"

#include <mutex>
#include <set>

#include "platform/error.h"

namespace platform {
namespace {

struct ActivationContext {};

// The handles given out and not yet released, so that a stray value is never freed.
struct LiveContexts {
  std::mutex mutex;
  std::set<ActivationContext*> handles;
};

LiveContexts& Live() {
  static LiveContexts* live = new LiveContexts;
  return *live;
}

}  // namespace

HANDLE CreateActCtxW(const ACTCTXW* context) {
  if (context == nullptr || context->cbSize < sizeof(ACTCTXW) || context->lpSource == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_ACTCTX_HANDLE;
  }
  auto* handle = new ActivationContext;
  std::lock_guard lock(Live().mutex);
  Live().handles.insert(handle);
  return handle;
}

void ReleaseActCtx(HANDLE context) {
  auto* handle = static_cast<ActivationContext*>(context);
  std::lock_guard lock(Live().mutex);
  if (Live().handles.erase(handle) != 0) delete handle;
}

}  // namespace platform
