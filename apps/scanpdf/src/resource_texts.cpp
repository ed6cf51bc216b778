// Pagemillr: the resource-only library of Pagemill's texts that its own string table lacks, the
// start-up error box's caption and text, so the box is never empty.
#include "platform/string_table.h"

namespace {

const platform::StringTableEntry kStrings[] = {
    {20005, u"Pagemill"},
    {21101, u"Pagemill cannot start: the library %s could not be loaded."},
};
const platform::ModuleStringTable g_strings(kStrings);

}  // namespace
