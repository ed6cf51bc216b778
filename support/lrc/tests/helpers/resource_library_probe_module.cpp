// Plays the resource-only library of a data source module: texts and nothing else.
#include "platform/string_table.h"

namespace {

const platform::StringTableEntry kStrings[] = {
    {300, u"Library: in every source"},
    {301, u"Library: not in the file"},
    {303, u"Library: \u00DCbersicht"},
};
const platform::ModuleStringTable g_strings(kStrings);

}  // namespace
