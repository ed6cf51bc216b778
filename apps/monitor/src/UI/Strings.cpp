/*
 * Holds the program's built-in texts and version record, and offers two ways to read a text by
 * number. LoadLrcString goes through the lrc reader and so can return a localized text, while
 * LoadStringFromApp asks only the table here and throws for a missing number. The table and the
 * version record are set up by namespace-scope objects during static initialization.
 */
#include "UI/Strings.h"

#include "System/SystemError.h"
#include "lrc/lrc_reader.h"
#include "platform/string_table.h"
#include "platform/version_resource.h"

namespace Watchpost {
namespace {

constexpr DWORD kResourceNameNotFound = 1814;  // ERROR_RESOURCE_NAME_NOT_FOUND

// The numbers tie this table to the constants in Resources.h and to literals in the code, such as
// 122 and 133 in the user list, so renumbering an entry means changing those too. Texts 106, 111,
// 112 and 127 are data: LoadColumnWidths splits "80,380" into 80 and 380 and throws on a piece
// that is not an integer. In Qt menus and buttons a single & makes the next character the shortcut
// key.
const platform::StringTableEntry kStrings[] = {
    {104, u"Add Monitored Users Wizard"},
    {105, u"The user will be added."},
    {106, u"170,100,150,115"},
    {107, u"Enter the user account ID and password."},
    {108, u"Account ID"},
    {109, u"Password"},
    {110, u"Select a machine."},
    {111, u"36,120,120"},
    {112, u"80,380"},
    {113, u"Failed to load the settings."},
    {114, u"Select a user, then enter the password."},
    {115, u"Is it OK to execute processing?"},
    {116, u"Failed to save the settings."},
    {117, u"Event Details"},
    {120, u"The registration capacity has been exceeded.  Additional users cannot be added."},
    {121, u"Machine Name"},
    {122, u"User Name"},
    {123, u"Event"},
    {124, u"Remarks"},
    {125, u"Date/Time"},
    {126, u"User Monitor Settings"},
    {127, u"36,130,150,250"},
    {128, u"Login to Deskharbor"},
    {130, u"IP Address or Host name"},
    {131, u"HTTP Port No."},
    {132, u"HTTPS Port No."},
    {133, u"No."},
    {134, u"Status"},
    {135, u"Notification Settings"},
    {136, u"Yes"},
    {137, u"No"},
    {144, u"Monitoring"},
    {145, u"Connection error"},
    {146, u"Not monitoring"},
    {147, u"Detail Settings"},
    {150, u"Recordable Number"},
    {151, u"Max."},
    {152, u"Monitoring Interval"},
    {153, u"minutes"},
    {155, u"Event Log Viewer"},
    {161, u"Users have not been registered on this machine."},
    {162, u"&Exit"},
    {163, u"&Change Machine..."},
    {164, u"&Enter machine manually"},
    {165, u"&Event notification using popup messages"},
    {166, u"Pre&view..."},
    {167, u"&Print"},
    {172, u"&Save..."},
    {175, u"Failed to initialize an application."},
    {177, u"Saving failed."},
    {178, u"Failed to access a file stored in Deskharbor."},
    {180, u"Communication error occurred."},
    {181, u"&About..."},
    {182, u"Only one user can be registered per machine.  Do you want to close the \"Add Monitored Users Wizard\"?"},
    {183, u"Event &Log Viewer..."},
    {184, u"About"},
    {185, u"&Settings..."},
    {186, u"&Refresh"},
    {187, u"&Add..."},
    {188, u"&Notification items..."},
    {189, u"&Detail Settings..."},
    {190, u"&Remove"},
    {191, u"Change &Status"},
    {192, u"&Close"},
    {193, u"&Use SSL"},
    {194, u"&Select notification items."},
    {195, u"Login(&W)"},
    {196, u"&All Confirm"},
    {200, u"MFP"},
    {201, u"User"},
    {202, u"Settings"},
    {203, u"minutes"},
    {204, u"Time to pop-up event elimination"},
    {205, u"(In the case of 0, it does not eliminate. )"},
    {206, u"A document is &readed when click Preview, Print and Save."},
    {207, u"A confirmatio&n message is displayed when deleting a document. "},
    {210, u"Event Count"},
    {211, u" piece"},
    {212, u"&Delete"},
    {213, u"Do you want to delete the document?"},
    {214, u"There is not authority to delete."},
    {215, u"The document has been deleted."},
    {0xE000, u"KVO Watchpost"},
    {0xF021, u"An unsupported operation was attempted."},
    {0xF110, u"Please enter an integer."},
};
const platform::ModuleStringTable g_strings(kStrings);

}  // namespace

// The program's version: the record in its file and the resource registered beside its string
// table, which the About box reads, from one source.
PLATFORM_FILE_VERSION(
    "Translation=040904B0\n"
    "FileVersion=1.0.0.1\n"
    "ProductVersion=1.0.0.1\n"
    "LegalCopyright=Copyright (C) 2026 Tervane\n");
namespace {
const platform::ModuleVersionResource g_version(platform_file_version_record);
}  // namespace

std::u16string LoadLrcString(UINT id) { return CLrcReader::LoadString(id); }

// Bypasses the localized file, so a translation cannot alter texts that are read as data, such as
// the column widths. Number 118, for example, has no entry and throws.
std::u16string LoadStringFromApp(UINT id) {
  std::u16string text;
  if (!platform::LoadModuleString(g_strings.Module(), id, text)) {
    // SystemError() is given no code, so the last error is set right before it is built; a call
    // placed between the two could overwrite it.
    SetLastError(kResourceNameNotFound);
    BOOST_THROW_EXCEPTION(SystemError());
  }
  return text;
}

}  // namespace Watchpost
