/*
 * Plans one installation or removal and drives it step by step. Run walks the sequence, tests each
 * step's condition against this object and hands the step to RunAction, which makes sure of
 * costing before the file, registry and shortcut actions. Costing resolves the folders, publishes
 * them as properties and fixes a state for the features and then the components; conditions, path
 * lookups and actions read those maps. After the last step the product is registered or
 * unregistered, and only then is the journal committed. A failure or an exception on the way rolls
 * the journal back.
 */
#include "session.h"

#include <algorithm>

#include "condition.h"
#include "platform/text.h"
#include "product_files.h"

namespace msiexec {
namespace {

namespace fs = std::filesystem;

// The names of a "A,B,C" list property; `all` when it is "ALL".
std::vector<std::u16string> NameList(const std::u16string& value, bool& all) {
  // Only the whole value counts: "ALL,Extra" is a plain list of two names.
  all = value == u"ALL";
  std::vector<std::u16string> names;
  for (std::size_t start = 0; start < value.size();) {
    // min turns the npos after the last comma into the end of the value. "A,,B" gives A and B,
    // since the empty part at 2 has comma == start and is passed over.
    const std::size_t comma = std::min(value.find(u',', start), value.size());
    if (comma > start) names.push_back(value.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

bool Listed(const std::vector<std::u16string>& names, const std::u16string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

Session::Session(Package package, fs::path packagePath, std::map<std::u16string, std::u16string> properties,
                 std::optional<platform::InstalledProduct> installed, Log& log)
    : package_(std::move(package)),
      packagePath_(std::move(packagePath)),
      properties_(std::move(properties)),
      installed_(std::move(installed)),
      log_(log),
      journal_(JournalPath(), log) {
  // Joining an empty last part leaves a trailing separator, so formatted text can put a file name
  // straight after the property.
  properties_[u"SourceDir"] = platform::Utf8ToWide((packagePath_.parent_path() / "").string());
  if (installed_) properties_[u"Installed"] = u"1";
  // operator[] makes a missing entry, so an unset level and an empty one both become 1.
  if (properties_[u"INSTALLLEVEL"].empty()) properties_[u"INSTALLLEVEL"] = u"1";
}

// Looked up afresh on each call, so a custom action that sets REMOVE changes the answer. A list of
// feature names is not a removal of the product: such a run still ends in Register.
bool Session::Removing() const { return Property(u"REMOVE") == u"ALL"; }

std::u16string Session::Property(std::u16string_view name) const {
  const auto found = properties_.find(std::u16string(name));
  return found == properties_.end() ? std::u16string() : found->second;
}

// Compares the first column and returns the first match. The pointer goes into the given table, so
// it holds only while that table is unchanged.
const Row* Session::FindRow(const std::vector<Row>& rows, std::u16string_view key) const {
  for (const Row& row : rows)
    if (row[0] == key) return &row;
  return nullptr;
}

std::optional<int> Session::ComponentInstalled(std::u16string_view name) const {
  const Row* component = FindRow(package_.components, name);
  if (!component) return std::nullopt;
  if (!installed_) return kStateAbsent;
  // The store knows the components with a key file; one without is taken as installed with its product.
  if (FindRow(package_.files, (*component)[3]) == nullptr) return kStateLocal;
  // Component codes are compared without regard to case, as Register does when it merges old and
  // new components.
  const bool recorded = std::any_of(installed_->components.begin(), installed_->components.end(), [&](const auto& c) {
    return platform::CompareNoCase(c.code, (*component)[1]) == 0;
  });
  return recorded ? kStateLocal : kStateAbsent;
}

std::optional<int> Session::FeatureInstalled(std::u16string_view name) const {
  if (!FindRow(package_.features, name)) return std::nullopt;
  return installed_ ? kStateLocal : kStateAbsent;
}

// Until costing has filled the map, a component of the package answers kStateUnknown; nullopt is
// kept for names the package lacks.
std::optional<int> Session::ComponentAction(std::u16string_view name) const {
  if (!FindRow(package_.components, name)) return std::nullopt;
  const auto found = componentActions_.find(std::u16string(name));
  return found == componentActions_.end() ? kStateUnknown : found->second;
}

std::optional<int> Session::FeatureAction(std::u16string_view name) const {
  if (!FindRow(package_.features, name)) return std::nullopt;
  const auto found = featureActions_.find(std::u16string(name));
  return found == featureActions_.end() ? kStateUnknown : found->second;
}

bool Session::ComponentGoesLocal(std::u16string_view component) const {
  return ComponentAction(component) == kStateLocal;
}

// Empty before costing, when no folders are resolved. With the product installed, a component this
// run does not put down still has its folder.
std::u16string Session::ComponentFolder(std::u16string_view component) const {
  const Row* row = FindRow(package_.components, component);
  if (!row || !(ComponentGoesLocal(component) || installed_)) return {};
  const auto folder = folders_.find((*row)[2]);
  return folder == folders_.end() ? std::u16string() : platform::Utf8ToWide((folder->second / "").string());
}

std::u16string Session::FilePath(std::u16string_view file) const {
  const Row* row = FindRow(package_.files, file);
  if (!row) return {};
  const std::u16string folder = ComponentFolder((*row)[1]);
  return folder.empty() ? folder : folder + LongName((*row)[2]);
}

bool Session::Fail(const std::string& why) {
  log_.Line("Error: " + why);
  return false;
}

// Does its work once. costed_ is set only after everything succeeded, and later calls keep the
// states chosen then, even if properties have changed since. Actions call it themselves, so a
// sequence without CostFinalize still works.
bool Session::Cost() {
  if (costed_) return true;
  const auto folders = ResolveDirectories(package_, properties_);
  if (!folders) return Fail("a directory has no parent");
  folders_ = *folders;
  // Published before the features are chosen, so that their conditions can already read the folder
  // properties.
  for (const auto& [name, folder] : folders_) properties_[name] = platform::Utf8ToWide((folder / "").string());
  if (!ChooseFeatures()) return false;
  costed_ = true;
  return true;
}

bool Session::ChooseFeatures() {
  const bool removing = Removing();
  bool addAll = false, removeAll = false;
  const std::vector<std::u16string> added = NameList(Property(u"ADDLOCAL"), addAll);
  const std::vector<std::u16string> removed = NameList(Property(u"REMOVE"), removeAll);
  const int installLevel = ParseInteger(Property(u"INSTALLLEVEL")).value_or(1);
  for (const Row& feature : package_.features) {
    int level = ParseInteger(feature[2]).value_or(0);
    for (const Row& condition : package_.featureConditions) {
      if (condition[0] != feature[0]) continue;
      const std::optional<bool> holds = EvaluateCondition(condition[2], *this);
      if (!holds) return Fail("bad condition of feature " + platform::WideToUtf8(feature[0]));
      // Conditions that hold replace the level in table order, so the last one wins.
      if (*holds) level = ParseInteger(condition[1]).value_or(level);
    }
    // With INSTALLLEVEL 1 a feature of level 3 stays out unless ADDLOCAL names it or is ALL. Level
    // 0 stays out even then, and so does a level that is no number.
    bool local = level > 0 && (level <= installLevel || addAll || Listed(added, feature[0]));
    // Applied after ADDLOCAL, so a feature named in both lists is not installed.
    if (removing || removeAll || Listed(removed, feature[0])) local = false;
    featureActions_[feature[0]] = local ? kStateLocal : (installed_ ? kStateAbsent : kStateUnknown);
  }
  // A feature below one that stays away stays away too.
  for (bool changed = true; changed;) {
    changed = false;
    // A child may stand before its parent in the table, so one pass is not enough. With rows C
    // (below B) and B (below A), and A absent, the first pass changes B and the second C. A change
    // only ever takes a feature out of local, so the loop ends.
    for (const Row& feature : package_.features) {
      const auto parent = featureActions_.find(feature[1]);
      if (feature[1].empty() || feature[1] == feature[0] || parent == featureActions_.end()) continue;
      if (parent->second != kStateLocal && featureActions_[feature[0]] == kStateLocal) {
        featureActions_[feature[0]] = parent->second;
        changed = true;
      }
    }
  }
  for (const Row& component : package_.components) {
    // A removal takes each component away without evaluating its condition.
    if (removing) {
      componentActions_[component[0]] = kStateAbsent;
      continue;
    }
    // Without features each component is selected and only its condition decides; otherwise one
    // local feature that links to it is enough.
    bool selected = package_.features.empty();
    for (const Row& link : package_.featureComponents)
      selected = selected || (link[1] == component[0] && featureActions_[link[0]] == kStateLocal);
    if (selected) {
      const std::optional<bool> holds = EvaluateCondition(component[4], *this);
      if (!holds) return Fail("bad condition of component " + platform::WideToUtf8(component[0]));
      selected = *holds;
    }
    componentActions_[component[0]] = selected ? kStateLocal : kStateUnknown;
  }
  return true;
}

std::vector<Row> Session::Sequence() const {
  if (package_.sequence.empty()) {
    // A package without a sequence gets the actions that put its tables down or take them away.
    std::vector<Row> actions;
    // Both halves can share one list: RemoveFiles and RemoveRegistryValues return at once outside
    // a removal, and in a removal no component goes local, so InstallFiles and WriteRegistryValues
    // find nothing to do.
    for (const char16_t* name : {u"CostFinalize", u"RemoveShortcuts", u"RemoveRegistryValues", u"RemoveFiles",
                                 u"InstallFiles", u"WriteRegistryValues", u"CreateShortcuts"})
      actions.push_back({name, u"", u""});
    return actions;
  }
  std::vector<std::pair<int, Row>> numbered;
  for (const Row& row : package_.sequence) {
    const std::optional<int> number = ParseInteger(row[2]);
    if (number && *number > 0) numbered.emplace_back(*number, row);  // below 1: the end dialogs
  }
  // Stable, so that steps of the same number keep their table order.
  std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Row> actions;
  for (auto& [number, row] : numbered) actions.push_back(std::move(row));
  return actions;
}

bool Session::RunAction(const std::u16string& action) {
  if (action == u"CostFinalize") return Cost();
  if (action == u"InstallFiles") return Cost() && InstallFiles();
  if (action == u"RemoveFiles") return Cost() && RemoveFiles(false);
  if (action == u"RemoveShortcuts") return Cost() && RemoveFiles(true);
  if (action == u"WriteRegistryValues") return Cost() && WriteRegistryValues();
  if (action == u"RemoveRegistryValues") return Cost() && RemoveRegistryValues();
  if (action == u"CreateShortcuts") return Cost() && CreateShortcuts();
  if (action == u"ForceReboot") return ForceReboot();
  if (action == u"ScheduleReboot") {
    restart_ = true;
    return true;
  }
  if (const Row* custom = FindRow(package_.customActions, action)) return RunCustomAction(*custom);
  return true;  // the other standard actions have nothing to do here
}

bool Session::RunSequence() {
  for (const Row& step : Sequence()) {
    const std::string name = platform::WideToUtf8(step[0]);
    // Evaluated just before its step and not up front, so it sees the properties and states that
    // earlier steps set.
    const std::optional<bool> holds = EvaluateCondition(step[1], *this);
    if (!holds) return Fail("bad condition of action " + name);
    if (!*holds) {
      log_.Line("Skipping action: " + name + " (condition is false)");
      continue;
    }
    log_.Line("Action start: " + name);
    if (!RunAction(step[0])) return Fail("action " + name + " failed");
  }
  // Register reads the folders, so costing is made sure of here for a sequence in which no step
  // asked for it.
  return Cost() && (Removing() ? Unregister() : Register());
}

DWORD Session::Run() {
  log_.Properties(properties_);
  bool done = false;
  try {
    done = RunSequence();
  } catch (const std::exception& error) {
    Fail(error.what());
  }
  // A failed commit clears done, so the run is rolled back like one with a failed action.
  if (done && !journal_.Commit()) done = Fail("cannot record the end of the run");
  if (!done) {
    log_.Line("Rolling back");
    journal_.Rollback();
    return kInstallFailure;
  }
  return restart_ ? kRestartNeeded : 0;
}

}  // namespace msiexec
