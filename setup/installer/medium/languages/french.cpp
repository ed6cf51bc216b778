// The medium's French resource library of the installer: its texts under the program's ids.
#include "platform/string_table.h"

namespace {

const platform::StringTableEntry kStrings[] = {
    {40098, u"Pilote d'imprimante GDI"},
    {40104, u"Pilote de numérisation"},
    {40106, u"Pilote de télécopie"},
    {40108, u"Utilitaires"},
    {40110, u"Watchpost"},
    {40114, u"Pilote d'imprimante et de numérisation GDI"},
    {40182, u"Utiliser le kit Deskharbor"},
};
const platform::ModuleStringTable g_strings(kStrings);

}  // namespace
