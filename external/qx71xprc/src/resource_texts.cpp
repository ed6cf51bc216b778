// qx71xprc: the resource library of the printer interface DLL's texts, with the same string ids as
// the DLL's own table.
#include "platform/string_table.h"
#include "ui_strings.h"

namespace {

const platform::ModuleStringTable g_strings(qx71xpui::UiStrings());

}  // namespace
