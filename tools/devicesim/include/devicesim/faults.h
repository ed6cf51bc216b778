#pragma once

// Faults injected per CGI path, to test how clients cope with a device that misbehaves. A fault
// applies to every request on its path, whatever the method, until it is cleared.
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace devicesim {

enum class FaultAction {
  Answer,         // answer normally (after the delay)
  NoAnswer,       // send nothing; hold the connection until the client leaves or the simulator stops
  Close,          // send the status line and headers of a 200 XML answer, then close without a body
  Status,         // answer with `status` and an empty body
  MalformedBody,  // answer 200 with an XML body that is cut off
  Empty,          // answer 200 with an empty body
  // Set in process only (no state file name):
  ResultWord,  // answer 200 with a RESPONSE document whose RESULT is `result`
  WrongType,   // answer normally, but as "text/html"
};

struct Fault {
  std::chrono::milliseconds delay{0};  // waited before the action
  FaultAction action = FaultAction::Answer;
  int status = 500;    // for FaultAction::Status
  std::string result;  // for FaultAction::ResultWord

  static Fault Delay(std::chrono::milliseconds delay) { return {delay, FaultAction::Answer, 500, {}}; }
  static Fault Do(FaultAction action) { return {std::chrono::milliseconds(0), action, 500, {}}; }
  static Fault WithStatus(int status) { return {std::chrono::milliseconds(0), FaultAction::Status, status, {}}; }
  static Fault Result(std::string word) {
    return {std::chrono::milliseconds(0), FaultAction::ResultWord, 500, std::move(word)};
  }
};

// The body MalformedBody sends: an answer document whose root is never closed.
inline constexpr std::string_view kMalformedAnswerBody =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<RESPONSE><RESULT>SUCCESS</RESULT>";
// The Content-Length that Close announces before it closes the connection.
inline constexpr std::size_t kClosedAnswerLength = 128;

// Action names as the state file writes them: answer, no-answer, close, status, malformed, empty.
std::optional<FaultAction> ParseFaultAction(std::string_view name);
std::string_view FaultActionName(FaultAction action);
// Statuses a Status fault may send: 200 to 599.
bool IsFaultStatus(int status);

class FaultTable {
 public:
  // Throws std::invalid_argument for a Status fault whose status is not IsFaultStatus.
  void Set(const std::string& path, const Fault& fault);
  void Clear(const std::string& path);
  void ClearAll();
  std::optional<Fault> Find(std::string_view path) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Fault, std::less<>> faults_;
};

}  // namespace devicesim
