#include "pagemill/texts.h"

#include "platform/message_box.h"
#include "platform/string_table.h"

namespace pagemill {
namespace {

// Message boxes and captions (20005 and 21101 have no text here), progress texts and labels.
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
    {8001, u"B/W"},
    {8002, u"Color"},
    {8003, u"USB"},
};
const platform::ModuleStringTable g_strings(kStrings);

}  // namespace

std::u16string ProgramText(UINT id) {
  std::u16string text;
  platform::LoadModuleString(g_strings.Module(), id, text);
  return text;
}

void ShowStopBox(UINT textId, UINT captionId) {
  // The program's window layer answers the hook; without one the box goes unseen.
  platform::AnswerByHook({nullptr, ProgramText(textId), ProgramText(captionId), MB_ICONERROR});
}

}  // namespace pagemill
