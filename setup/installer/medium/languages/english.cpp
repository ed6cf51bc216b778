// The medium's English resource library of the installer: its texts under the program's ids.
#include "platform/string_table.h"

namespace {

const platform::StringTableEntry kStrings[] = {
    {40098, u"GDI Printer Driver"}, {40104, u"Scanner Driver"}, {40106, u"Fax Driver"},
    {40108, u"Utilities"},          {40110, u"Watchpost"},      {40114, u"GDI Printer / Scanner Driver"},
    {40182, u"Use Deskharbor kit"},
};
const platform::ModuleStringTable g_strings(kStrings);

}  // namespace
