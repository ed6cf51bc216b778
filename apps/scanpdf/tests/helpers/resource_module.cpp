// A resource library for the localisation tests: a string table of its own, copied beside a
// program as "<name>r.so".
#include "platform/string_table.h"

namespace {

const platform::StringTableEntry kStrings[] = {
    {20005, u"Resource: only here"},
    {21001, u"Resource: unable to connect"},
    {8002, u"Resource: colour"},
};
const platform::ModuleStringTable g_strings(kStrings);

}  // namespace
