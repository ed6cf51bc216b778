// Plays a language resource library of the installer: the top menu's texts in French and a place
// for the option button, which the program's own table does not give.
#include "platform/string_table.h"

namespace {

const platform::StringTableEntry kStrings[] = {
    {8224, u"40,292,200,54"},
    {40035, u"Installer les pilotes"},
    {40040, u"Installe les pilotes de la machine choisie."},
    {40038, u"Choisir la langue"},
};
const platform::ModuleStringTable g_strings(kStrings);

}  // namespace
