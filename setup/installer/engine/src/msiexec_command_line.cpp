/*
 * Composes the argument texts for msiexec, without the program's name. A table maps a module id to
 * three builder functions, one each for install, remove and update, and Build picks the row and
 * calls the builder with the caller's parts. GetUiLevelSwitch and BuildInstallProperties produce
 * texts of the kind those parts carry, the interface switch and the trailing properties.
 */
#include "rollout/msiexec_command_line.h"

#include <array>

namespace rollout {
namespace {

using Builder = std::u16string (*)(const MsiexecParts&);

// The spacing is shared out: model ends with a space, extra follows it directly, and properties
// must bring their own leading space. With /qb, the PCL6 model, no extra and " ADDSHORTCUT=TRUE"
// the tail reads: /qb MODELSELECT=PCL6  REBOOT=R ADDSHORTCUT=TRUE.
std::u16string Install(const MsiexecParts& p, const std::u16string& model, bool withProperties) {
  std::u16string text = u"/i \"" + p.package + u"\" " + p.uiSwitch + u" " + model + p.extra + u" REBOOT=R";
  if (withProperties) text += p.properties;
  return text;
}

std::u16string InstallPlain(const MsiexecParts& p) { return Install(p, u"", true); }
std::u16string InstallPcl5e(const MsiexecParts& p) { return Install(p, u"MODELSELECT=PCL5e ", true); }
std::u16string InstallPcl6(const MsiexecParts& p) { return Install(p, u"MODELSELECT=PCL6 ", true); }
std::u16string InstallBare(const MsiexecParts& p) { return Install(p, u"", false); }
std::u16string InstallBarePcl5e(const MsiexecParts& p) { return Install(p, u"MODELSELECT=PCL5e ", false); }
std::u16string InstallBarePcl6(const MsiexecParts& p) { return Install(p, u"MODELSELECT=PCL6 ", false); }
// Removal names the product code and not the package, so it works without the media.
std::u16string Remove(const MsiexecParts& p) { return u"/x " + p.productCode + u" " + p.uiSwitch + u" REBOOT=R"; }
std::u16string Update(const MsiexecParts& p) {
  // The v in vomus makes Windows Installer run from the given package and renew its cached copy,
  // which a changed package under the same product code needs.
  return u"/i \"" + p.package + u"\" " + p.uiSwitch + u" REINSTALLMODE=vomus REINSTALL=ALL REBOOT=R";
}
std::u16string Nothing(const MsiexecParts&) { return {}; }

struct Row {
  int id;
  Builder install;
  Builder remove;
  Builder update;
};

// The ids are matched by search, not by position. Ids 6 to 10 install without the properties the
// user chose, and 13 has empty texts for all three operations.
constexpr std::array<Row, 20> kRows{{
    {1, InstallPlain, Remove, Update},     {2, InstallPcl5e, Remove, Update},    {3, InstallPcl6, Remove, Update},
    {4, InstallPlain, Remove, Update},     {5, InstallPlain, Remove, Update},    {6, InstallBare, Remove, Update},
    {7, InstallBarePcl5e, Remove, Update}, {8, InstallBarePcl6, Remove, Update}, {9, InstallBare, Remove, Update},
    {10, InstallBare, Remove, Update},     {11, InstallPlain, Remove, Update},   {12, InstallPlain, Remove, Update},
    {13, Nothing, Nothing, Nothing},       {14, InstallPlain, Remove, Update},   {15, InstallPlain, Remove, Update},
    {16, InstallPlain, Remove, Update},    {17, InstallPlain, Remove, Update},   {18, InstallPlain, Remove, Update},
    {19, InstallPlain, Remove, Update},    {20, InstallPlain, Remove, Update},
}};

}  // namespace

// Any value outside 2 to 6 falls back to /qn, which shows no interface.
std::u16string GetUiLevelSwitch(int installingProgress) {
  switch (installingProgress) {
    case 2:
      return u"/qb";
    case 3:
      return u"/qb-";
    case 4:
      return u"/qb+";
    case 5:
      return u"/qf";
    case 6:
      return u"/qr";
    default:
      return u"/qn";
  }
}

// Each property is written only if the module's page flags ask for it, and each begins with a
// space so that it can be appended. With both first flags set, shortcut chosen and startup not,
// the text is " ADDSHORTCUT=TRUE ADDSTARTUP=FALSE". A record without an entry counts as having no
// flags and gives an empty text.
std::u16string BuildInstallProperties(const InstallChoices& choices, const ModuleData& record) {
  const DWORD flags = record.entry ? record.entry->pageFlags : 0;
  const auto truth = [](int choice) { return choice ? u"TRUE" : u"FALSE"; };
  std::u16string text;
  if (flags & kPageShortcut) text += std::u16string(u" ADDSHORTCUT=") + truth(record.shortcutChoice);
  if (flags & kPageStartup) text += std::u16string(u" ADDSTARTUP=") + truth(record.startupChoice);
  // Address and folders are passed on only for connection 1, whatever the flags say.
  if (choices.connection == 1) {
    if (flags & kPageDeviceAddress) text += u" ADDRESSE=" + choices.deviceAddress.Format();
    if (flags & kPageInstallFolder) text += u" INSTALLDIR=\"" + choices.GetInstallFolder() + u"\"";
    if (flags & kPageProgramFolder) text += u" STARTFOLDER=\"" + choices.GetProgramFolder() + u"\"";
  }
  return text;
}

namespace MsiexecCommandLine {

// An unknown id gives nullopt, whereas id 13 gives a present but empty text; callers must tell the
// two apart.
std::optional<std::u16string> Build(MsiexecOperation operation, int id, const MsiexecParts& parts) {
  for (const Row& row : kRows) {
    if (row.id != id) continue;
    switch (operation) {
      case MsiexecOperation::Install:
        return row.install(parts);
      case MsiexecOperation::Remove:
        return row.remove(parts);
      case MsiexecOperation::Update:
        return row.update(parts);
    }
  }
  return std::nullopt;
}

std::u16string BuildOptionPackage(const std::u16string& package) { return u"/i \"" + package + u"\" REBOOT=R"; }

}  // namespace MsiexecCommandLine
}  // namespace rollout
