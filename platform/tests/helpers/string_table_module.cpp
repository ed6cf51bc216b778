// A module with a string table of its own, for the string table tests.
#include "platform/string_table.h"

namespace {

const platform::StringTableEntry kStrings[] = {
    {100, u"Probe: shared id"},
    {200, u"Probe: only here"},
};
const platform::ModuleStringTable g_strings(kStrings);

}  // namespace
