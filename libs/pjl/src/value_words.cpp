/*
 * Turns setting numbers into the words and numbers sent for them. Word looks an index up in one of
 * the constant tables, while the three number checks pass an allowed value through unchanged. None
 * of them reports an error to the caller: a value that does not fit is logged and replaced, so the
 * caller always gets something to send.
 */
#include "value_words.h"

#include <algorithm>

#include "debug_log.h"

namespace pjlkit {

// A word's position is the index callers pass, so order and repeats matter: 1 and 2 both give
// GDIF.
const WordTable kLanguageWords{"ENTER LANGUAGE", {"GDIP", "GDIF", "GDIF", "GDIX"}, 0};
const WordTable kSecurityWords{"SECURITY", {"OFF", "ON"}, 0};
// ON comes first here, unlike in the OFF/ON tables, so index 0 means ON and the default 1 means
// OFF.
const WordTable kFaxBrowserWords{"FAXBROWSER", {"ON", "OFF"}, 1};
const WordTable kFaxItemWords{"FAXITEM", {"TX", "PRIVATE", "PUBLIC"}, 0};
const WordTable kFaxTxDocWords{"FAXTXDOC", {"OFF", "ON"}, 0};
const WordTable kDuplexWords{"DUPLEX", {"OFF", "ON"}, 0};
// The default is LEFT, not OFF: index 7 is outside the five words and gives words[3].
const WordTable kStapleWords{"STAPLE", {"OFF", "UPPER", "LOWER", "LEFT", "RIGHT"}, 3};
const WordTable kStaplePointWords{"STAPLEPOINT", {"UPPERLEFT", "MIDDLE", "UPPERRIGHT"}, 0};
const WordTable kPunchWords{"PUNCH", {"OFF", "UPPER", "LOWER", "LEFT", "RIGHT"}, 3};
const WordTable kPunchHolesWords{"PUNCHHOLES", {"2", "3"}, 0};
const WordTable kBindingWords{"BINDING", {"LONGEDGE", "SHORTEDGE"}, 0};
const WordTable kStackWords{"STACK", {"OFF", "SHIFT", "ROTATE"}, 0};
const WordTable kEconomodeWords{"ECONOMODE", {"OFF", "ON"}, 0};
const WordTable kOutputOrderWords{"OUTPUTORDER", {"NORMAL", "REVERSE"}, 0};
const WordTable kOutbinWords{"OUTBIN", {"UPPER", "LOWER"}, 0};
const WordTable kImageFormatWords{"IMAGEFORMAT", {"MH", "MMR", "JBIG", "MR"}, 1};
const WordTable kCrissCrossWords{"CRISSCROSS", {"OFF", "ON"}, 0};
const WordTable kInTrayWords{
    "INTRAY", {"AUTO", "TRAY1", "TRAY2", "TRAY3", "TRAY4", "TRAY5", "MANUALTRAY", "LARGETRAY"}, 0};
const WordTable kMediaTypeWords{"MEDIATYPE", {"PLAIN", "TRANSPARENCY", "THICK", "SPECIAL", "POST", "ENVELOPE"}, 0};
const WordTable kOrientationWords{"ORIENTATION", {"PORTRAIT", "LANDSCAPE"}, 0};
const WordTable kOnOffWords{"SWITCH", {"OFF", "ON"}, 0};
// The 24 words take the indexes 0 to 23; 24 or -1 gives A4.
const WordTable kPaperWords{"PAPER",
                            {"A4",     "A5",     "A6",      "LETTER", "LEGAL",      "COM10",     "A3",    "DL",
                             "JISB4",  "JISB5",  "JPOST",   "LEDGER", "HALFLETTER", "EXECUTIVE", "F4",    "MONARCH",
                             "CUSTOM", "JPOSTD", "LEGAL13", "C5",     "8K",         "16K",       "CHOU4", "KAKU2"},
                            0};

// The view returned points into a string literal, so it stays valid after the call.
std::string_view Word(const WordTable& table, int index) {
  if (index >= 0 && index < static_cast<int>(table.words.size())) return table.words[static_cast<std::size_t>(index)];
  // The default index is not checked, so a table needs at least one word and a default inside it.
  const std::string_view fallback = table.words[static_cast<std::size_t>(table.defaultIndex)];
  debuglog::Line("validateArrang: %s index %d is outside the table, %.*s sent\n", table.variable, index,
                 static_cast<int>(fallback.size()), fallback.data());
  return fallback;
}

// The fallback is returned as given, without a check against the set; the same holds for the two
// functions below.
int AllowedNumber(const char* name, int value, std::initializer_list<int> allowed, int fallback) {
  if (std::find(allowed.begin(), allowed.end(), value) != allowed.end()) return value;
  debuglog::Line("%s %d is not allowed, %d sent\n", name, value, fallback);
  return fallback;
}

int AtLeast(const char* name, int value, int minimum, int fallback) {
  if (value >= minimum) return value;
  debuglog::Line("%s %d is below %d, %d sent\n", name, value, minimum, fallback);
  return fallback;
}

// Both ends belong to the range.
int InRange(const char* name, int value, int low, int high, int fallback) {
  if (value >= low && value <= high) return value;
  debuglog::Line("%s %d is outside %d to %d, %d sent\n", name, value, low, high, fallback);
  return fallback;
}

}  // namespace pjlkit
