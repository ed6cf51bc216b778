/*
 * Holds the program's built-in English texts and hands them out by number. The table is wrapped in
 * a module string table at start-up, ProgramText looks numbers up there, and ShowStopBox joins two
 * such texts, body and caption, in an error box. FillFormat puts a value into a text that has a
 * placeholder; it does no lookup itself, so the caller fetches the text first.
 */
#include "pagemill/texts.h"

#include "platform/message_box_window.h"
#include "platform/string_table.h"

namespace pagemill {
namespace {

// Message boxes and captions (20005 and 21101 have no text here), progress texts, labels and the
// dialogs' texts.
const platform::StringTableEntry kStrings[] = {
    {20001, u"Communication"},
    {20002, u"Save"},
    {20003, u"Select MFP"},
    {20004, u"Basic Settings"},
    {21001, u"Unable to connect to the scanner."},
    {21003, u"The file already exists. Replace existing file?"},
    {21004, u"Unable to download the file."},
    {21005, u"Failed to save the file."},
    {21006, u"Failed to save page %2d of the file."},
    {21007, u"No Device Selected."},
    {21008, u"Please enter the  IP address or hostname."},
    {21009, u"Failed to get IP address."},
    {21010, u"No document to save selected."},
    {21011, u"The page number you entered is invalid."},
    {21012, u"Unable to access folder."},
    {21013, u"The path is too deep."},
    {21014, u"Pagemill is already running. "},
    {21015, u"The port number you entered is invalid."},
    {21016, u"The specified folder does not exist."},
    {21017, u"Path/File access error(%d)"},
    {807, u"Authentication failed. (Error Code: 807)"},
    {808, u"This file does not exist. (Error Code: 808)"},
    {810, u"The specified file does not exist. (Error Code: 810)"},
    {811, u"The specified file cannot be deleted. (Error Code: 811)"},
    {15001, u"Now Starting Application"},
    {15002, u"Now Preparing Simple Mode"},
    {15003, u"Now Saving Document(s)"},
    {15004, u"Saved successfully"},
    {15101, u"Pagemill"},
    {15201, u"OK"},
    {15202, u"Cancel"},
    {8001, u"B/W"},
    {8002, u"Color"},
    {8003, u"USB"},
    // Dialog captions and controls.
    {12001, u"Device Name"},
    {12002, u"Connect to"},
    {12101, u"Select MFP"},
    {12102, u"IP address or Hostname "},
    {12103, u"Do not show this dialog when the application starts"},
    {12104, u"Search"},
    {12105, u"OK"},
    {12106, u"Cancel"},
    {12004, u"Specify the Port Number"},
    {12005, u"HTTP Port Number:   (Default:80)"},
    {12006, u"Search Port Number:   (Default:61000)"},
    {12007, u"(0 - 65535)"},
    {12008, u"(0 - 65535)"},
    {10001, u"File Name"},
    {10002, u"Date/Time"},
    {10003, u"Pages"},
    {10004, u"B/W / Color"},
    {10005, u"page(s)"},
    {30001, u"Settings"},
    {30101, u"Mode Change"},
    {30201, u"Delete"},
    {30301, u"Basic Settings"},
    {30302, u"Select MFP"},
    {30303, u"Advanced Mode"},
    {30304, u"Simple Mode"},
    {30401, u"About Pagemill..."},
    {10101, u"Pagemill"},
    {10102, u"Preview"},
    {10103, u"Delete after save"},
    {10104, u"All"},
    {10105, u"Current page"},
    {10106, u"Pages"},
    {10107, u"Save"},
    {10108, u"Exit"},
    {10109, u"Refresh"},
    {10006, u"Page Range"},
    {10007, u"Erase document(s)"},
    {11201, u"Pagemill"},
    {11001, u"Document Information"},
    {11002, u"Device Name:"},
    {11003, u"Box Name:"},
    {11004, u"File Number:"},
    {11005, u"Date/Time:"},
    {11006, u"Pages:"},
    {11007, u"B/W / Color:"},
    {11008, u"Destination Information"},
    {11009, u"Destination Folder:"},
    {11010, u"File Format:"},
    {11101, u"Save"},
    {11102, u"Exit"},
    {13201, u"Basic Settings"},
    {13001, u"Device Name:"},
    {13002, u"Box Name:"},
    {13003, u"Destination Folder:"},
    {13004, u"File Format"},
    {13005, u"Color"},
    {13006, u"B/W"},
    {13007, u"Erase document(s)"},
    {13008, u"Mode"},
    {13101, u"Delete after save"},
    {13102, u"PDF"},
    {13103, u"JPEG"},
    {13104, u"PDF"},
    {13105, u"TIFF"},
    {13106, u"Advanced Mode"},
    {13107, u"Simple Mode"},
    {13108, u"Browse"},
    {13109, u"OK"},
    {13110, u"Cancel"},
    {14101, u"TWAIN Box Password"},
    {14001, u"Password:"},
    {14002, u"(0001 - 9999)"},
    {14201, u"Save Password"},
    {14202, u"OK"},
    {14203, u"Cancel"},
    {101, u"About"},
};
// Built during static initialisation, so ProgramText must not be called from the initialiser of a
// static object in another source file, whose order against this one is not fixed.
const platform::ModuleStringTable g_strings(kStrings);

}  // namespace

std::u16string ProgramText(UINT id) {
  // Starts out empty, and the result of the lookup is not checked: a number without an entry is
  // not reported to the caller.
  std::u16string text;
  platform::LoadModuleString(g_strings.Module(), id, text);
  return text;
}

void ShowStopBox(UINT textId, UINT captionId) {
  // MB_ICONERROR alone means a single OK button, so there is no answer to return. The two
  // temporary strings live until MessageBoxW returns, which keeps their c_str() pointers valid.
  // SaveSettings passes 21005 and 20002: "Failed to save the file." under the caption "Save".
  MessageBoxW(nullptr, ProgramText(textId).c_str(), ProgramText(captionId).c_str(), MB_ICONERROR);
}

// Works by plain search, not by printf rules: the conversion must match the placeholder exactly,
// and its width is not applied. Filling %2d in text 21006 with 7 gives "Failed to save page 7 of
// the file."; asking for %d there finds nothing, because of the 2, and returns the text unchanged.
std::u16string FillFormat(std::u16string_view format, std::u16string_view conversion, std::u16string_view value) {
  std::u16string text(format);
  // find() reports an empty string at position 0, which would put the value in front of the text;
  // with npos an empty conversion changes nothing.
  const std::size_t at = conversion.empty() ? std::u16string::npos : text.find(conversion);
  // Only the first match is replaced, and the inserted value is not searched again, so a percent
  // sign in it stays as it is.
  if (at != std::u16string::npos) text.replace(at, conversion.size(), value);
  return text;
}

}  // namespace pagemill
