#pragma once

// The parameters given to msiexec for a module's install, removal and update, and for an option's
// package.
#include <optional>
#include <string>

#include "rollout/install_choices.h"
#include "rollout/module_list.h"

namespace rollout {

enum class MsiexecOperation { Install, Remove, Update };

struct MsiexecParts {
  std::u16string package;      // full path of the module's package
  std::u16string uiSwitch;     // GetUiLevelSwitch
  std::u16string extra;        // module line field 7, possibly empty
  std::u16string properties;   // BuildInstallProperties
  std::u16string productCode;  // for a removal
};

// The UI switch of an InstallingProgress value: 1 "/qn", 2 "/qb", 3 "/qb-", 4 "/qb+", 5 "/qf",
// 6 "/qr", anything else "/qn".
std::u16string GetUiLevelSwitch(int installingProgress);

// The property items of the module's page flags, each with its leading blank; the address and
// folder items only on a network connection.
std::u16string BuildInstallProperties(const InstallChoices& choices, const ModuleData& record);

namespace MsiexecCommandLine {
// The parameters of `operation` for module `id`; nullopt for an id without a row. The group of
// utilities (13) answers an empty text: nothing is started.
std::optional<std::u16string> Build(MsiexecOperation operation, int id, const MsiexecParts& parts);
// The form of an option's package.
std::u16string BuildOptionPackage(const std::u16string& package);
}  // namespace MsiexecCommandLine

}  // namespace rollout
