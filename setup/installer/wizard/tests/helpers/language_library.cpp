// Plays a language resource library of the installer: texts the program's own table lacks, the
// titles of a check list by the state of its groups.
#include "platform/string_table.h"

namespace {

const platform::StringTableEntry kStrings[] = {
    {40184, u"Recommended software is listed."},
    {40185, u"Optional software is listed."},
    {40186, u"All software is listed."},
};
const platform::ModuleStringTable g_strings(kStrings);

}  // namespace
