/*
 * Holds the built-in English texts and looks texts up by id through CLrcReader. Each id in the
 * header has an entry in the table, so a new id needs one too.
 */
#include "findhawk_strings.h"

#include "lrc/lrc_reader.h"
#include "platform/string_table.h"

using namespace findhawk::resources;

namespace {

// An '&' marks the mnemonic letter: "&Refresh" answers to Alt+R.
const platform::StringTableEntry kStrings[] = {
    {IDS_APP_NAME, u"Device Search"},
    {IDS_FINDHAWK_TITLE, u"Device Search"},
    {IDS_OK, u"OK"},
    {IDS_CANCEL, u"Cancel"},
    {IDS_REFRESH, u"&Refresh"},
    {IDS_ADDRESS_LABEL, u"IP &Address or Host Name"},
    {IDS_DETECTED_LABEL, u"&Detected Device"},
    {IDS_PORT_GROUP, u"Search Port Number"},
    {IDS_CHANGE_PORT, u"&Change default communication port"},
    {IDS_SEARCHING, u"Searching for devices ..."},
    {IDS_COLUMN_ADDRESS, u"IP Address"},
    {IDS_COLUMN_NAME, u"Device Name"},
    {IDS_ERROR_COMMUNICATION, u"An error has occurred while communicating with the machine."},
    {IDS_ERROR_PROCESS, u"An invalid process has occurred."},
    {IDS_ERROR_MEMORY, u"Insufficient memory, or file access failure."},
};
const platform::ModuleStringTable g_strings(kStrings);

}  // namespace

std::u16string FindhawkText(UINT id) { return CLrcReader::LoadString(id); }
