#include "connection_state.h"

#include "http_xml_app.h"
#include "wininet_errors.h"

namespace xwire {

bool CheckSessionTime(ConnectionState& state) {
  std::lock_guard lock(state.lock);
  if (!state.session) return true;
  SessionProgress& progress = state.session->Progress();
  std::uint32_t limit;
  switch (progress.lastStatus) {
    case kStatusConnecting:
      limit = (state.connectRetries + 1) * state.connectTimeout;
      break;
    case kStatusSending:
      limit = state.sendTimeout;
      break;
    default:
      limit = state.receiveTimeout;
      break;
  }
  // The session's thread may stamp new activity while this runs: the stamp is read before the
  // clock, so that one taken after the reading cannot make the difference wrap to 49 days.
  const std::uint32_t lastActivity = progress.lastActivity;
  const std::uint32_t elapsed = GetTickCount(state.clock) - lastActivity;
  if (elapsed <= limit || state.session->IsClosed()) return false;
  state.RecordError(kInternetTimeout);
  state.session->Close(true);
  TheApp().Log().StampedLine("SessionTimeout");
  return true;
}

bool CancelSession(ConnectionState& state) {
  std::lock_guard lock(state.lock);
  if (!state.session || state.session->IsClosed()) return false;
  state.RecordError(kInternetOperationCancelled);
  state.session->Close(true);
  TheApp().Log().StampedLine("SessionCancelled");
  return true;
}

std::optional<int> SessionPercent(ConnectionState& state) {
  std::lock_guard lock(state.lock);
  if (!state.session) return std::nullopt;
  return ProgressPercent(state.session->Progress());
}

}  // namespace xwire
