// Plays a data source module: a string table of its own.
#include "platform/string_table.h"

namespace {

const platform::StringTableEntry kStrings[] = {
    {300, u"Module: in every source"},
    {302, u"Module: only here"},
};
const platform::ModuleStringTable g_strings(kStrings);

}  // namespace
