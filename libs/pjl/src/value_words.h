#pragma once

// The PJL value words of each variable and the allowed numbers. An index outside a table, or a
// number outside its set, gives the default; the replacement is logged.
#include <initializer_list>
#include <string_view>
#include <vector>

namespace pjlkit {

struct WordTable {
  const char* variable;
  std::vector<std::string_view> words;
  int defaultIndex;
};

extern const WordTable kLanguageWords;
extern const WordTable kSecurityWords;
extern const WordTable kFaxBrowserWords;
extern const WordTable kFaxItemWords;
extern const WordTable kFaxTxDocWords;
extern const WordTable kDuplexWords;
extern const WordTable kStapleWords;
extern const WordTable kStaplePointWords;
extern const WordTable kPunchWords;
extern const WordTable kPunchHolesWords;
extern const WordTable kBindingWords;
extern const WordTable kStackWords;
extern const WordTable kEconomodeWords;
extern const WordTable kOutputOrderWords;
extern const WordTable kOutbinWords;
extern const WordTable kImageFormatWords;
extern const WordTable kCrissCrossWords;
extern const WordTable kInTrayWords;
extern const WordTable kMediaTypeWords;
extern const WordTable kOrientationWords;
extern const WordTable kOnOffWords;  // PAGEDUPLEX, SLOWSPEED
extern const WordTable kPaperWords;

// validateArrang: the word at `index`, or the table's default.
std::string_view Word(const WordTable& table, int index);

// A number from its allowed set (or at least `minimum`), else the default.
int AllowedNumber(const char* name, int value, std::initializer_list<int> allowed, int fallback);
int AtLeast(const char* name, int value, int minimum, int fallback);
int InRange(const char* name, int value, int low, int high, int fallback);

}  // namespace pjlkit
