/*
 * Looks up user interface texts by numeric id, first in an optional language file and then in a
 * built-in English table. OpenLanguageFile() sets the one file handle that the other functions
 * share, so it has to run before texts are fetched if translations are to show. Strings handed out
 * by the lrc_plain library are copied and then given back to it.
 */
#include "copyrelay/texts.h"

#include <map>

#include "lrc_plain/lrc_plain.h"

namespace copyrelay {
namespace {

const std::map<UINT, const char*> kStringTable = {
    {200, "Copy Relay"},
    {201, "&OK"},
    {202, "&Cancel"},
    {203, "&Retry"},
    {211, "Copy Relay - Configuration"},
    {212, "Folder Settings"},
    {213, "Not used"},
    {214, "Used"},
    {215, "&Register/Edit ..."},
    {216, "&Erase"},
    {217, "Cannot connect to the server."},
    {221, "General"},
    {222, "Print &Log"},
    {223, "Dis&play print errors in popup window"},
    {224, "&Delete printed document"},
    {225, "Retention period"},
    {226, "Days"},
    {227, "Hours"},
    {228, "Li&mit memory size"},
    {231, "Network Settings"},
    {232, "&IP Address:"},
    {233, "&Search ..."},
    {234, "&HTTP Port No.:"},
    {235, "H&TTPS Port No.:"},
    {236, "P&erform secure communications"},
    {241, "Detailed Folder Settings"},
    {242, "Shared Folder:"},
    {243, "&Browse ..."},
    {244, "&Printer:"},
    {245, "&Margin ..."},
    {246, "&Name:"},
    {247, "&Account:"},
    {248, "Pass&word:"},
    {250, "Please select a shared folder to monitor."},
    {251, "Margin detail settings"},
    {252, "(Unit : mm)"},
    {253, "(Unit : inch)"},
    {254, "&Top:"},
    {255, "&Left:"},
    {256, "&Right:"},
    {257, "&Bottom:"},
    {261, "Version"},
    {262, "Copy Relay"},
    {271, "Print error"},
    {272, "Print error occurred.\nTry again?"},
    {500, "Printer is not found.\nPlease install printer driver."},
    {501, "The selected folder is already registered."},
    {502,
     "Since the setting has been updated by another computer, the folder setting could not be registered.\nPlease "
     "try again."},
    {503, "The password contains invalid characters."},
    {32771, "&Configuration ..."},
    {32772, "&Version ..."},
    {32773, "&Exit"},
};

// Shared by the functions below without a lock; replacing it affects the next lookup, not texts
// already copied out.
lrc_plain::LrcFile* languageFile = nullptr;

}  // namespace

// The old handle is closed before it is replaced, so at most one file is held. An empty path only
// closes, which is how shutdown uses it.
void OpenLanguageFile(const std::filesystem::path& path) {
  lrc_plain::LrcClose(languageFile);
  languageFile = path.empty() ? nullptr : lrc_plain::LrcOpenA(path.string().c_str());
}

// The result tells whether the id was known, and text is overwritten either way: an id such as
// 999, found in neither source, gives false and an empty string.
bool LoadResourceText(UINT id, std::string& text) {
  if (char* found = lrc_plain::LrcGetStringA(languageFile, id)) {
    text = found;
    lrc_plain::LrcFreeString(languageFile, found);
    return true;
  }
  const auto row = kStringTable.find(id);
  text = row == kStringTable.end() ? "" : row->second;
  return row != kStringTable.end();
}

std::string ResourceText(UINT id) {
  std::string text;
  LoadResourceText(id, text);
  return text;
}

// Falls back to "-" when the library gives no version string.
std::string GetLanguageVersion() {
  char* version = lrc_plain::LrcGetVersionA(languageFile);
  std::string text = version ? version : "-";
  lrc_plain::LrcFreeString(languageFile, version);
  return text;
}

}  // namespace copyrelay
