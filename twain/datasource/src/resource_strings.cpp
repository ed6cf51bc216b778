// The resource library of a data source ("<module>r.so"): the texts of its dialogs in the
// resources' wording, found after a language file and before the module's own fallbacks.
#include "platform/string_table.h"

namespace {

const platform::StringTableEntry kStrings[] = {
    // Scan box page.
    {20201, u"&Resolution"},
    {20202, u"No change"},
    {20203, u"200dpi"},
    {20204, u"300dpi"},
    {20205, u"400dpi"},
    {20206, u"&Page range"},
    {20207, u"Current page"},
    {20208, u"All"},
    {20209, u"Pages"},
    {20212, u"Pi&xel type"},
    {20213, u"B/W"},
    {20214, u"Grayscale"},
    {20215, u"Erase document(s)"},
    {20216, u"Delete &after download"},
    {20217, u"&Fixed image size"},
    {20218, u"Off"},
    {20219, u"On"},
    {20220, u"Pre&view"},
    {20221, u"&Download"},
    {20222, u"Sele&ct MFP ..."},
    {20224, u"Refres&h"},
    {20226, u"&Save"},
    {20227, u"Defaul&t"},
    {20228, u"&Exit"},
    {30003, u"No change"},
    {30004, u"Color"},
    {30005, u"B/W / Color"},
    // Scanner Settings dialog.
    {20400, u"Scanner Settings"},
    {20401, u"&Search ..."},
    {20403, u"&OK"},
    {20404, u"&Cancel"},
    {30001, u"&IP address:"},
    {30002, u"&HTTP Port No.:"},
    // Box password dialog.
    {20500, u"TWAIN Box Password"},
    {20501, u"&Password:"},
    {20502, u"&OK"},
    {20503, u"&Cancel"},
    {20504, u"[0001-9999]"},
    // Progress window and the source dialog's tabs.
    {20701, u"Cancel"},
    {20801, u"TWAIN Box"},
    {20803, u"Information"},
};
const platform::ModuleStringTable g_strings(kStrings);

}  // namespace
