#pragma once

// A module's dialog templates: each template id names a Qt widget class compiled into the module,
// the way its string table names texts. A module declares its table once, as a static array and
// a static registration beside it:
//
//   const platform::gui::DialogTableEntry kDialogs[] = {{112, &MakeAboutPage}};
//   const platform::gui::ModuleDialogTable g_dialogs(kDialogs);
//
// The registration finds the module that holds the array, so a host that gets (module, template
// id), as a property sheet gets a page, builds the module's widget.
#include <span>

#include "platform/export.h"
#include "platform/types.h"

class QWidget;

namespace platform::gui {

struct DialogTableEntry {
  UINT templateId;
  QWidget* (*create)(QWidget* parent);
};

class PLATFORM_API ModuleDialogTable {
 public:
  // `entries` must be static data of the registering module.
  explicit ModuleDialogTable(std::span<const DialogTableEntry> entries);
  ~ModuleDialogTable();
  ModuleDialogTable(const ModuleDialogTable&) = delete;
  ModuleDialogTable& operator=(const ModuleDialogTable&) = delete;

  HMODULE Module() const { return module_; }

 private:
  HMODULE module_;
};

// A new widget of the module's template `templateId` (a null module names the main program);
// null when the module has no such template.
PLATFORM_API QWidget* CreateDialogFromTemplate(HMODULE module, UINT templateId, QWidget* parent);

}  // namespace platform::gui
