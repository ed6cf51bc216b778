// Plays a language resource library of the installer: texts under the program's ids.
#include "platform/string_table.h"

namespace {

const platform::StringTableEntry kStrings[] = {
    {40098, u"Pilote GDI"},
    {40108, u"Utilitaires"},
};
const platform::ModuleStringTable g_strings(kStrings);

}  // namespace
