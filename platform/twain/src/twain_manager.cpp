// The data source manager: loads the sources applications open, relays their triplets and queues
// the sources' notices for the application's event loop.
#include "platform/twain_manager.h"

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/export_guard.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

// Routes each triplet that enters through DSM_Entry: control triplets with DAT_NULL are notices
// from a source, those with a destination go to that source, and the rest are for the manager. One
// Manager record holds the loaded sources, the Id counter and the last condition code. An
// application opens the manager, then a source, and must close its sources before the manager
// closes. Notices wait in their source's queue until the application passes an event to that
// source.
struct LoadedSource {
  HMODULE module = nullptr;
  DSENTRYPROC entry = nullptr;
  TW_IDENTITY identity{};
  bool open = false;
  std::deque<TW_UINT16> notices;
};

// The application and the sources draw their Ids from the same counter, which closing does not
// reset. Sources are held by pointer, so a LoadedSource* stays valid while the vector grows.
struct Manager {
  bool open = false;
  TW_UINT16 condition = TWCC_SUCCESS;
  TW_UINT32 nextId = 1;
  std::vector<std::unique_ptr<LoadedSource>> sources;
};

Manager& State() {
  static Manager manager;
  return manager;
}

// The registered module names, in registry order.
std::vector<std::u16string> RegisteredSources() {
  std::vector<std::u16string> names;
  platform::RegistryKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, std::u16string(platform::kTwainSourcesKey)) != ERROR_SUCCESS) return names;
  for (DWORD index = 0;; ++index) {
    WCHAR name[MAX_PATH];
    // RegEnumValueW overwrites length with the length of the name it read, so the buffer's
    // capacity is set again for each value.
    DWORD length = MAX_PATH;
    if (RegEnumValueW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

LoadedSource* FindById(TW_UINT32 id) {
  for (auto& source : State().sources)
    if (source->identity.Id == id) return source.get();
  return nullptr;
}

// The bound keeps the comparison inside the field even when a name fills it without a terminator.
bool SameProductName(const TW_IDENTITY& a, const TW_IDENTITY& b) {
  return std::strncmp(a.ProductName, b.ProductName, sizeof a.ProductName) == 0;
}

// Loads a registered module and reads its identity; nullptr when it is no usable source.
std::unique_ptr<LoadedSource> Load(const std::u16string& moduleName, TW_IDENTITY* application) {
  auto source = std::make_unique<LoadedSource>();
  source->module = platform::LoadLibrary(moduleName);
  if (!source->module) return nullptr;
  source->entry = reinterpret_cast<DSENTRYPROC>(platform::GetProcAddress(source->module, "DS_Entry"));
  // The source fills in its own identity here. LoadedSource does not release its module, so a
  // record dropped on failure needs the explicit FreeLibrary.
  if (!source->entry ||
      source->entry(application, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source->identity) != TWRC_SUCCESS) {
    platform::FreeLibrary(source->module);
    return nullptr;
  }
  return source;
}

// The loaded source the application names, loading registered ones as needed.
LoadedSource* FindOrLoad(TW_IDENTITY* application, const TW_IDENTITY& wanted) {
  // An empty product name accepts the first source already loaded, else the first registered one
  // that loads.
  const bool any = wanted.ProductName[0] == '\0';
  for (auto& source : State().sources)
    if (any || SameProductName(source->identity, wanted)) return source.get();
  for (const auto& name : RegisteredSources()) {
    auto source = Load(name, application);
    if (!source) continue;
    // A module already loaded under another name is the same source.
    bool known = false;
    for (auto& loaded : State().sources) known = known || loaded->module == source->module;
    if (known) {
      platform::FreeLibrary(source->module);
      continue;
    }
    // A source that does not match stays in the list too, so a later search finds it without
    // loading it again.
    State().sources.push_back(std::move(source));
    LoadedSource* added = State().sources.back().get();
    // Replaces whatever Id the source reported. If the application got 1 and wants the second of
    // two registered sources, the first becomes 2 and the second 3.
    added->identity.Id = State().nextId++;
    if (any || SameProductName(added->identity, wanted)) return added;
  }
  return nullptr;
}

void UnloadAll() {
  for (auto& source : State().sources) platform::FreeLibrary(source->module);
  State().sources.clear();
}

// Keeps the reason for the next DAT_STATUS query, as the caller itself sees only TWRC_FAILURE.
TW_UINT16 Fail(TW_UINT16 condition) {
  State().condition = condition;
  return TWRC_FAILURE;
}

TW_UINT16 OpenSource(TW_IDENTITY* application, TW_IDENTITY* wanted) {
  if (!wanted) return Fail(TWCC_BADVALUE);
  LoadedSource* source = FindOrLoad(application, *wanted);
  if (!source) return Fail(TWCC_NODS);
  // The source gets a copy, so nothing it writes there can change the stored Id that FindById
  // relies on.
  TW_IDENTITY identity = source->identity;
  const TW_UINT16 result = source->entry(application, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity);
  if (result == TWRC_SUCCESS) {
    source->open = true;
    source->notices.clear();
    *wanted = source->identity;
  }
  return result;
}

// Triplets addressed to the manager itself.
TW_UINT16 ToManager(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  Manager& manager = State();
  if (dg != DG_CONTROL) return Fail(TWCC_BADPROTOCOL);
  // Answered before the check for an open manager, so the reason for a refused open or close can
  // still be read.
  if (dat == DAT_STATUS && msg == MSG_GET) {
    if (!data) return Fail(TWCC_BADVALUE);
    *static_cast<TW_STATUS*>(data) = TW_STATUS{manager.condition, 0};
    // Reading uses the condition up: after TWCC_SEQERROR is fetched, a second query gives
    // TWCC_SUCCESS.
    manager.condition = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  if (dat == DAT_PARENT && msg == MSG_OPENDSM) {
    if (manager.open) return Fail(TWCC_SEQERROR);
    manager.open = true;
    // The application's Id, which its sources use to tell it from other callers.
    if (origin) origin->Id = manager.nextId++;
    return TWRC_SUCCESS;
  }
  if (dat == DAT_PARENT && msg == MSG_CLOSEDSM) {
    if (!manager.open) return Fail(TWCC_SEQERROR);
    for (auto& source : manager.sources) {
      // Refused before anything is unloaded, so the manager and its sources remain usable.
      if (source->open) return Fail(TWCC_SEQERROR);
    }
    UnloadAll();
    manager.open = false;
    return TWRC_SUCCESS;
  }
  if (!manager.open) return Fail(TWCC_SEQERROR);
  if (dat == DAT_IDENTITY && msg == MSG_OPENDS) return OpenSource(origin, static_cast<TW_IDENTITY*>(data));
  return Fail(TWCC_BADPROTOCOL);
}

// A notice from a source to its application: queued for the application's event loop.
TW_UINT16 FromSource(TW_IDENTITY* origin, TW_UINT16 dat, TW_UINT16 msg) {
  // The origin of a notice is the source, found by the Id that the manager assigned to it.
  LoadedSource* source = origin ? FindById(origin->Id) : nullptr;
  if (!source || dat != DAT_NULL || (msg != MSG_XFERREADY && msg != MSG_CLOSEDSREQ)) return Fail(TWCC_BADPROTOCOL);
  source->notices.push_back(msg);
  return TWRC_SUCCESS;
}

TW_UINT16 ToSource(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (!State().open) return Fail(TWCC_SEQERROR);
  LoadedSource* source = FindById(dest->Id);
  if (!source || !source->open) return Fail(TWCC_BADDEST);
  TW_UINT16 result = source->entry(origin, dg, dat, msg, data);
  if (dg == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_CLOSEDS && result == TWRC_SUCCESS) {
    source->open = false;
    source->notices.clear();
  }
  // The source handles the event first, then one notice replaces its result, oldest first. Two
  // queued notices therefore take two events to deliver.
  if (msg == MSG_PROCESSEVENT && data && !source->notices.empty()) {
    static_cast<TW_EVENT*>(data)->TWMessage = source->notices.front();
    source->notices.pop_front();
    result = TWRC_DSEVENT;
  }
  return result;
}

}  // namespace

SUITE_EXPORT TW_UINT16 DSM_Entry(TW_IDENTITY* pOrigin, TW_IDENTITY* pDest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                 TW_MEMREF pData) {
  // The fallback only stores a code and allocates nothing, so it can still run when memory is
  // short.
  return platform::GuardExport(
      [&]() -> TW_UINT16 {
        // Tested before pDest, since a notice that names a destination would otherwise be looked
        // up as a triplet for a source.
        if (DG == DG_CONTROL && DAT == DAT_NULL) return FromSource(pOrigin, DAT, MSG);
        if (pDest) return ToSource(pOrigin, pDest, DG, DAT, MSG, pData);
        return ToManager(pOrigin, DG, DAT, MSG, pData);
      },
      []() noexcept { return Fail(TWCC_LOWMEMORY); });
}
