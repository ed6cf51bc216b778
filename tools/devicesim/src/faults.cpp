/*
 * Holds at most one fault per path and turns fault actions into names and back. The table is
 * touched only under its mutex, and Find returns a copy, so a caller keeps no reference into a map
 * that another thread may change.
 */
#include "devicesim/faults.h"

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace devicesim {
namespace {

// Serves both directions of the lookup. The count must equal the number of entries: a spare one
// would have an empty name, which ParseFaultAction would then match for empty text.
constexpr std::array<std::pair<FaultAction, std::string_view>, 6> kActionNames{{
    {FaultAction::Answer, "answer"},
    {FaultAction::NoAnswer, "no-answer"},
    {FaultAction::Close, "close"},
    {FaultAction::Status, "status"},
    {FaultAction::MalformedBody, "malformed"},
    {FaultAction::Empty, "empty"},
}};

}  // namespace

std::optional<FaultAction> ParseFaultAction(std::string_view name) {
  for (const auto& [action, actionName] : kActionNames)
    if (actionName == name) return action;
  return std::nullopt;
}

bool IsFaultStatus(int status) { return status >= 200 && status <= 599; }

std::string_view FaultActionName(FaultAction action) {
  for (const auto& [candidate, name] : kActionNames)
    if (candidate == action) return name;
  return {};
}

void FaultTable::Set(const std::string& path, const Fault& fault) {
  // The status matters only for this action: 200 and 599 pass, 199 and 600 throw before the table
  // is touched.
  if (fault.action == FaultAction::Status && !IsFaultStatus(fault.status))
    throw std::invalid_argument("fault status " + std::to_string(fault.status) + " is not 200 to 599");
  std::lock_guard lock(mutex_);
  // Replaces an earlier fault of the same path.
  faults_[path] = fault;
}

void FaultTable::Clear(const std::string& path) {
  std::lock_guard lock(mutex_);
  faults_.erase(path);
}

void FaultTable::ClearAll() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

std::optional<Fault> FaultTable::Find(std::string_view path) const {
  std::lock_guard lock(mutex_);
  const auto found = faults_.find(path);
  if (found == faults_.end()) return std::nullopt;
  return found->second;
}

}  // namespace devicesim
