/*
 * Keeps one list of dialog tables, each tied to the module that holds its array. A
 * ModuleDialogTable enters itself when constructed and leaves when destroyed; creating a dialog
 * searches the list under the same mutex.
 */
#include "platform/dialog_table.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/module.h"

namespace platform::gui {
namespace {

struct Registration {
  const ModuleDialogTable* owner;
  HMODULE module;
  std::span<const DialogTableEntry> entries;
};

// Modules that register depend on this library, so they unregister before it goes.
struct Registry {
  std::mutex mutex;
  std::vector<Registration> registrations;
};

// Built at first use, because the registrations are static objects whose constructors can run
// before this library's other statics would be ready.
Registry& Tables() {
  static Registry registry;
  return registry;
}

HMODULE Resolve(HMODULE module) {
  static HMODULE main = ::dlopen(nullptr, RTLD_LAZY);
  return module != nullptr ? module : main;
}

}  // namespace

ModuleDialogTable::ModuleDialogTable(std::span<const DialogTableEntry> entries)
    : module_(ModuleFromAddress(entries.data())) {
  std::lock_guard lock(Tables().mutex);
  Tables().registrations.push_back({this, module_, entries});
}

ModuleDialogTable::~ModuleDialogTable() {
  std::lock_guard lock(Tables().mutex);
  std::erase_if(Tables().registrations, [this](const Registration& r) { return r.owner == this; });
}

QWidget* CreateDialogFromTemplate(HMODULE module, UINT templateId, QWidget* parent) {
  // The creator is only picked under the lock and called after it is released: the mutex is not
  // recursive, and a creator may itself ask for another template.
  QWidget* (*create)(QWidget*) = nullptr;
  {
    std::lock_guard lock(Tables().mutex);
    for (const Registration& r : Tables().registrations) {
      // A module may have several tables; the earliest registered one with the id wins.
      if (r.module != Resolve(module)) continue;
      const auto it = std::find_if(r.entries.begin(), r.entries.end(),
                                   [templateId](const DialogTableEntry& e) { return e.templateId == templateId; });
      if (it != r.entries.end()) {
        create = it->create;
        break;
      }
    }
  }
  return create != nullptr ? create(parent) : nullptr;
}

}  // namespace platform::gui
