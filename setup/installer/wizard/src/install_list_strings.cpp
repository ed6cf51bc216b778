#include "rollout_ui/install_list_strings.h"

#include "platform/string_table.h"

namespace rollout {
namespace {

// A local page takes its network twin's positions.
const platform::StringTableEntry kStrings[] = {
    // The heading of a confirmation list, tall enough to hold the list below it.
    {8141, u"320,100,440,320"},
    // The add-or-update pages: the list, the question and the two choices below it.
    {8142, u"320,100,440,250"},
    {8143, u"320,360,440,50"},
    {8144, u"340,420,300,26"},
    {8145, u"340,452,300,26"},
    {40014, u"Install"},
    {40080, u"Select the applications to add a shortcut to the startup menu."},
    {40081, u"Select the applications to add a shortcut to the desktop."},
    {40156, u"The following software will be installed:"},
    {40158, u"Do you want to add this as new software, or do you want to update the existing software?"},
    {40159, u"The following software will be updated."},
    {40160, u"The following software is already installed:"},
    {40161, u"Add"},
    {40162, u"Update"},
    {40180, u"Select the applications to add a shortcut to the desktop."},
};

}  // namespace

void RegisterInstallListStrings() { static const platform::ModuleStringTable table(kStrings); }

}  // namespace rollout
