/*
 * Supplies the library's texts by number and fills in their single placeholder. Text fetches a
 * string through CLrcReader, and the two TextWith functions pass its result to Replace. The
 * placeholders are plain search text, not printf formats, so an argument containing a percent sign
 * is inserted as it is.
 */
#include "ugate_strings.h"

#include "lrc/lrc_reader.h"
#include "platform/error.h"
#include "platform/string_table.h"
#include "platform/text.h"

using namespace ugate::resources;

namespace {

// The ampersand marks a label's access key; "&HTTP" and "H&TTPS" use H and T so that the two port
// fields do not clash. The %s and %d must match what the TextWith functions search for.
const platform::StringTableEntry kStrings[] = {
    {IDS_OK, u"&OK"},
    {IDS_CANCEL, u"&Cancel"},
    {IDS_COMM_TITLE, u"Communication Settings"},
    {IDS_SECURE, u"Perform &secure communications"},
    {IDS_USER_MODE_TITLE, u"User Authentication"},
    {IDS_EDIT_MODE_TITLE, u"User Authentication"},
    {IDS_HTTP_PORT, u"&HTTP Port No.:"},
    {IDS_HTTP_RANGE, u"(1-65535)"},
    {IDS_HTTPS_PORT, u"H&TTPS Port No.:"},
    {IDS_HTTPS_RANGE, u"(1-65535)"},
    {IDS_USER_NAME, u"User &Name:"},
    {IDS_PASSWORD, u"&Password:"},
    {IDS_USER_ID, u"User &ID:"},
    {IDS_ERR_COMMUNICATION, u"An error has occurred while communicating with the printer."},
    {IDS_ERR_IRRECOVERABLE, u"An irrecoverable error has occurred."},
    {IDS_ERR_SYSTEM, u"An error has occurred in the operating system."},
    {IDS_ERR_ACCESS, u"An error has occurred while accessing %s."},
    {IDS_ASK_RECONNECT, u"Could not connect to printer.\nChange settings and re-connect?"},
    {IDS_ERR_AUTHENTICATION,
     u"Authentication failed.\nPlease confirm the user name and password, and then enter the password again.\n"
     u"The password is case-sensitive."},
    {IDS_ERR_NUMBER, u"Error No.: %d"},
    {IDS_ERR_NO_USERS,
     u"There is no user registered into the machine.\nPlease login to Deskharbor and register a user."},
    {IDS_ERR_NOT_NETWORK, u"Available only for network connection."},
};
const platform::ModuleStringTable g_strings(kStrings);

std::u16string Replace(std::u16string text, std::u16string_view placeholder, std::u16string_view value) {
  const auto at = text.find(placeholder);
  // Only the first match is replaced. A text without the placeholder comes back unchanged, and the
  // argument is then not shown.
  if (at != std::u16string::npos) text.replace(at, placeholder.size(), value);
  return text;
}

}  // namespace

namespace ugate {

std::u16string Text(UINT id) {
  const DWORD error = GetLastError();
  std::u16string text = CLrcReader::LoadString(id);
  SetLastError(error);
  return text;
}

std::u16string TextWith(UINT id, std::u16string_view argument) { return Replace(Text(id), u"%s", argument); }

std::u16string TextWithNumber(UINT id, DWORD number) {
  // The cast makes large codes negative: 5 gives "Error No.: 5", while 0xFFFFFFFF gives "Error
  // No.: -1".
  return Replace(Text(id), u"%d", platform::Utf8ToWide(std::to_string(static_cast<int>(number))));
}

}  // namespace ugate
