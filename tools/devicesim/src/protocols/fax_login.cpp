/*
 * Keeps fax jobs that arrive in browser mode and answers the login page that later asks about one
 * of them. HoldFaxJob() turns a received job into a HeldFaxJob and appends it to the device
 * state's heldFaxJobs; a GET on the login path searches that same list and replies with a small
 * HTML page. The job must therefore have been held before the page is requested, otherwise the
 * answer is 404.
 */
#include "devicesim/fax_login.h"

#include <algorithm>

#include "devicesim/protocols.h"
#include "devicesim/received_host_job.h"

namespace devicesim {

namespace {

constexpr const char* kFaxLoginPath = "/FAXLOGIN.HTM";

// Puts the text into the markup unescaped, so callers pass only fixed words, numbers checked by
// EightDigits() and names filtered by Plain().
Answer Page(int status, const std::string& text) {
  Answer answer;
  answer.status = status;
  answer.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
  answer.body = "<html><head><title>Fax login</title></head><body><p>" + text + "</p></body></html>\n";
  return answer;
}

bool EightDigits(const std::string& text) {
  return text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Names and addresses on the page are shown only when plain (they come from jobs).
std::string Plain(const std::string& text) {
  // Empty text counts as plain and comes back empty.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '-' ||
           c == '_' || c == ':';
  });
  return plain ? text : "(not shown)";
}

Answer Login(const Request& request, const DeviceState& state) {
  const std::string serviceNo = QueryValue(request.target, "SERVICENO");
  const std::string sender = QueryValue(request.target, "SENDERIP");
  const std::string digest = QueryValue(request.target, "DIGEST");
  if (!EightDigits(serviceNo) || sender.empty()) return Page(400, "The fax login needs SERVICENO and SENDERIP.");
  // Searches from the newest job back, so when two held jobs carry the same service number the
  // later one answers.
  const auto held = std::find_if(state.heldFaxJobs.rbegin(), state.heldFaxJobs.rend(),
                                 [&](const HeldFaxJob& job) { return job.serviceNo == serviceNo; });
  if (held == state.heldFaxJobs.rend()) return Page(404, "No fax job " + serviceNo + " is held.");
  if (held->sender != sender) return Page(403, "Fax job " + serviceNo + " was sent from another computer.");
  // A job without a user needs no digest. With a user, the query's digest must equal the one held
  // from the job, and that one must also have matched when the job was decoded.
  if (!held->user.empty() && (digest.empty() || digest != held->digest || !held->digestMatches))
    return Page(403, "Fax job " + serviceNo + " needs its user's login.");
  const std::string owner = held->user.empty() ? std::string() : " of " + Plain(held->user);
  return Page(200, "Fax job " + serviceNo + owner + " from " + Plain(sender) + " is held for sending.");
}

}  // namespace

std::optional<HeldFaxJob> HeldFaxJobOf(const ReceivedJob& job, const DeviceState& state) {
  // Only fax jobs in browser mode are read whole.
  if (std::none_of(job.pjlHeader.begin(), job.pjlHeader.end(),
                   [](const std::string& line) { return line.find("FAXBROWSER=ON") != std::string::npos; }))
    return std::nullopt;
  try {
    // Decoding may throw on malformed data, which the handler below turns into no held job, so a
    // bad job does not disturb the caller.
    const ReceivedHostJob received = DecodeHostJob(job.bytes, state);
    const HostJob& fax = received.job;
    if (fax.language != "GDIF" || fax.Setting("FAXBROWSER") != "ON" || !EightDigits(fax.Setting("FAXSERVERID")))
      return std::nullopt;
    HeldFaxJob held;
    held.serviceNo = fax.Setting("FAXSERVERID");
    held.user = fax.Setting("USERNAME");
    held.sender = fax.Setting("SENDERIP");
    if (!fax.blocks.empty() && fax.blocks.front().digest) held.digest = *fax.blocks.front().digest;
    held.digestMatches = received.digest == DigestCheck::Match;
    held.job = job.number;
    return held;
  } catch (const std::exception&) {
    return std::nullopt;  // a job the device cannot read holds nothing
  }
}

void HoldFaxJob(Device& device, const ReceivedJob& job) {
  // The job is decoded against a snapshot, so Update() has only the short list change to do.
  const auto held = HeldFaxJobOf(job, device.Snapshot());
  if (!held) return;
  device.Update([&](DeviceState& state) {
    state.heldFaxJobs.push_back(*held);
    // The oldest entry is at the front and goes first; one is added per call, so removing one is
    // enough to stay within the limit.
    if (state.heldFaxJobs.size() > kHeldFaxJobLimit) state.heldFaxJobs.erase(state.heldFaxJobs.begin());
  });
}

void RegisterFaxLogin(RouteTable& routes) {
  Route route;
  route.method = "GET";
  route.path = kFaxLoginPath;
  route.body = RouteBody::Raw;
  route.handler = [](const Request& request, Device& device) {
    return device.Read([&](const DeviceState& state) { return Login(request, state); });
  };
  routes.Add(std::move(route));
}

}  // namespace devicesim
