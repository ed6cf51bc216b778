/*
 * Serves Windows-style resource lookups from tables that modules register about themselves.
 * Constructing a ModuleResourceTable adds its entries under the module's handle, and destroying it
 * takes them out. FindResourceW searches these tables and returns an entry's address as the HRSRC,
 * which LoadResource and SizeofResource turn back into the entry. A mutex guards the list but not
 * the entries, so results are valid only while their module stays loaded.
 */
#include "platform/module_resource.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/module.h"

namespace platform {
namespace {

// The owner identifies the registration for removal, since one module may register several tables.
struct Registration {
  const ModuleResourceTable* owner;
  HMODULE module;
  std::span<const ResourceEntry> entries;  // the module's static data
};

// Every loaded module's tables, in registration order. Never destroyed: modules may unregister
// from their own static destructors after this library's have run.
class Registry {
 public:
  static Registry& Instance() {
    static Registry* registry = new Registry;
    return *registry;
  }

  void Add(const ModuleResourceTable* owner, HMODULE module, std::span<const ResourceEntry> entries) {
    std::lock_guard lock(mutex_);
    registrations_.push_back({owner, module, entries});
  }

  void Remove(const ModuleResourceTable* owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [owner](const Registration& r) { return r.owner == owner; });
  }

  // The entry, or nullptr with the error that says what is missing.
  const ResourceEntry* Find(HMODULE module, WORD type, WORD id, DWORD& error) const {
    std::lock_guard lock(mutex_);
    // The error narrows as the search gets closer: no table for the module, then no such type,
    // then no such ID. A later table without the type must not undo a closer match, hence the test
    // before the second step.
    error = ERROR_RESOURCE_DATA_NOT_FOUND;
    for (const Registration& r : registrations_) {
      if (r.module != module) continue;
      if (error == ERROR_RESOURCE_DATA_NOT_FOUND) error = ERROR_RESOURCE_TYPE_NOT_FOUND;
      for (const ResourceEntry& entry : r.entries) {
        if (entry.type != type) continue;
        error = ERROR_RESOURCE_NAME_NOT_FOUND;
        // The pointer leads into the module's own data and not into registrations_, so it survives
        // growth of the vector. Among duplicates the first one registered wins.
        if (entry.id == id) return &entry;
      }
    }
    return nullptr;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Registration> registrations_;
};

HMODULE Resolve(HMODULE module) {
  // The main program's tables are registered under its real handle, so a null module must be
  // replaced by that handle before comparing. It is opened once and kept.
  static HMODULE main = ::dlopen(nullptr, RTLD_LAZY);
  return module ? module : main;
}

// Keeps the low 16 bits. For a name given as text that number means nothing, so FindResourceW also
// tests IS_INTRESOURCE.
WORD IdOf(LPCWSTR resource) { return static_cast<WORD>(reinterpret_cast<ULONG_PTR>(resource)); }

const ResourceEntry* EntryOf(HRSRC resource) { return reinterpret_cast<const ResourceEntry*>(resource); }

}  // namespace

// The module is recognised by the address of its entries, so they must be static data of that
// module and not a copy on the heap or stack.
ModuleResourceTable::ModuleResourceTable(std::span<const ResourceEntry> entries)
    : module_(ModuleFromAddress(entries.data())) {
  Registry::Instance().Add(this, module_, entries);
}

ModuleResourceTable::~ModuleResourceTable() { Registry::Instance().Remove(this); }

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (type == nullptr || !IS_INTRESOURCE(type)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  DWORD error = ERROR_SUCCESS;
  // The search runs before the name is checked, so that its error can tell a missing type from a
  // missing name.
  const ResourceEntry* entry = Registry::Instance().Find(Resolve(module), IdOf(type), IdOf(name), error);
  if (entry != nullptr && IS_INTRESOURCE(name)) return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(entry));
  // A name given as text is never found, but the type's absence is said first.
  SetLastError(entry != nullptr ? ERROR_RESOURCE_NAME_NOT_FOUND : error);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (resource == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Nothing is copied or allocated: the result is the module's own data. The module argument is
  // not needed, as the entry holds its pointer.
  return const_cast<BYTE*>(EntryOf(resource)->data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  if (resource == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return EntryOf(resource)->size;
}

// After a miss the last error is the one from the last module asked. Null is also the result when
// a null entry has the resource.
HMODULE FindResourceModule(std::span<const HMODULE> chain, LPCWSTR name, LPCWSTR type) {
  if (chain.empty()) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  for (HMODULE module : chain)
    if (FindResourceW(module, name, type) != nullptr) return module;
  return nullptr;
}

// The first module in the chain that has the resource wins, so earlier modules override later
// ones. The span refers to the module's data and owns nothing.
std::span<const BYTE> ResourceBytes(std::span<const HMODULE> chain, LPCWSTR name, LPCWSTR type) {
  // Walks the chain itself: a null entry (the main program) that has the resource is a find.
  if (chain.empty()) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  for (HMODULE module : chain) {
    if (const HRSRC resource = FindResourceW(module, name, type)) {
      return {static_cast<const BYTE*>(LockResource(LoadResource(module, resource))), SizeofResource(module, resource)};
    }
  }
  return {};
}

}  // namespace platform
