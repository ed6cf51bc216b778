/*
 * Checks typed destination values and brings their full-width characters to ASCII. ToHalfWidth
 * converts a whole text or leaves it alone, and the fax and mail checks run it first so that their
 * position rules see only half-width characters. The company and person checks test length and
 * separators without converting. Texts come in by reference: the fax check leaves the half-width
 * form behind even if a later rule refuses it, the name checks leave a cut text, and the mail
 * check changes nothing.
 */
#include "telesend/input_checks.h"

#include <string_view>

namespace telesend {
namespace {

struct CharClass {
  // One bit of the `classMask` that ToHalfWidth takes; a class whose bit is not set is skipped.
  unsigned bit;
  // The two strings run in parallel: the index found here picks the character in `halfWidth`, so
  // both need the same length and order. U+FF10 is at index 9 of the digits and gives "0", the
  // last of "1234567890".
  std::u16string_view fullWidth;
  std::u16string_view halfWidth;
};

// The classes after printable ASCII, in the order a character is tried.
const CharClass kClasses[] = {
    {0x100, u"\uFF01", u"!"},
    {0x200, u"\uFF24\uFF26\uFF2E\uFF30\uFF33\uFF34\uFF38\uFF44\uFF46\uFF4E\uFF50\uFF53\uFF54\uFF58", u"DFNPSTXdfnpstx"},
    {0x1, u"\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16\uFF17\uFF18\uFF19\uFF10", u"1234567890"},
    {0x2,
     u"\uFF21\uFF22\uFF23\uFF24\uFF25\uFF26\uFF27\uFF28\uFF29\uFF2A\uFF2B\uFF2C\uFF2D\uFF2E\uFF2F\uFF30\uFF31\uFF32"
     u"\uFF33\uFF34\uFF35\uFF36\uFF37\uFF38\uFF39\uFF3A\uFF41\uFF42\uFF43\uFF44\uFF45\uFF46\uFF47\uFF48\uFF49\uFF4A"
     u"\uFF4B\uFF4C\uFF4D\uFF4E\uFF4F\uFF50\uFF51\uFF52\uFF53\uFF54\uFF55\uFF56\uFF57\uFF58\uFF59\uFF5A",
     u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},
    {0x10, u"\uFF0D", u"-"},
    {0x20, u"\uFF03", u"#"},
    {0x40, u"\uFF0A", u"*"},
    {0x80, u"\uFF0F", u"/"},
    {0x400, u"\uFF20\uFF0E\uFF3F\uFF01\uFF04\uFF05\uFF06\u0027\uFF0B\uFF1D\uFF1F\uFF3E\u2018\u007E\uFF5B\uFF5D\uFF5C",
     u"@._!$%&'+=?^`~{}|"},
};

constexpr std::u16string_view kFaxLetters = u"DFNPSTXdfnpstx";
constexpr std::u16string_view kMailSymbols = u"-@._!$%&'+=?^`~{}|";

bool IsFaxLetter(char16_t c) { return kFaxLetters.find(c) != std::u16string_view::npos; }

bool HoldsAny(const std::u16string& text, std::u16string_view characters) {
  return text.find_first_of(characters) != std::u16string::npos;
}

// Empty gives FALSE; longer than `limit` is cut and gives FALSE.
BOOL CheckLength(std::u16string& text, std::size_t limit) {
  if (text.empty()) return FALSE;
  if (text.size() > limit) {
    text.resize(limit);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// Tries the chosen classes for each character and takes the first that holds it in either width.
// The output has one unit for each unit of input, so a length checked before still holds after. An
// empty text gives TRUE.
BOOL ToHalfWidth(std::u16string& text, unsigned classMask) {
  std::u16string converted;
  converted.reserve(text.size());
  for (const char16_t c : text) {
    // This range ends at 0x7F, so with bit 0x1000 a DEL passes here and CheckMailAddress has to
    // look for it itself.
    if ((classMask & 0x1000) != 0 && c >= 0x20 && c <= 0x7F) {
      converted += c;
      continue;
    }
    bool taken = false;
    for (const CharClass& charClass : kClasses) {
      if ((classMask & charClass.bit) == 0) continue;
      if (const std::size_t at = charClass.fullWidth.find(c); at != std::u16string_view::npos) {
        converted += charClass.halfWidth[at];
        taken = true;
      } else if (charClass.halfWidth.find(c) != std::u16string_view::npos) {
        converted += c;
        taken = true;
      }
      if (taken) break;
    }
    // One character outside the chosen classes refuses the whole text; `text` is replaced only
    // after the loop, so the caller keeps what was there.
    if (!taken) return FALSE;
  }
  text = std::move(converted);
  return TRUE;
}

BOOL CheckFaxNumber(std::u16string& text) {
  if (text.empty() || text.size() > 40) return FALSE;
  if (!ToHalfWidth(text, kFaxNumberClasses)) return FALSE;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "/" and a fax letter are valid only as a pair: "12/D3" passes both tests, "12//3" fails at
    // the first "/" and "12D3" fails at the "D".
    if (text[i] == u'/' && (i + 1 == text.size() || !IsFaxLetter(text[i + 1]))) return FALSE;
    if (IsFaxLetter(text[i]) && (i == 0 || text[i - 1] != u'/')) return FALSE;
  }
  return TRUE;
}

BOOL CheckMailAddress(std::u16string& text) {
  if (text.empty() || text.size() > 50) return FALSE;
  // The conversion goes to a copy: the caller's text stays as typed even when the address is
  // accepted.
  std::u16string ascii = text;
  if (!ToHalfWidth(ascii, kMailAddressClasses)) return FALSE;
  int ats = 0;
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    const bool last = i + 1 == ascii.size();
    if (ascii[i] == u'@') {
      if (++ats > 1) return FALSE;
      // A dot may not touch the "@" on either side, so "a.@b" and "a@.b" are both refused.
      if ((i > 0 && ascii[i - 1] == u'.') || (!last && ascii[i + 1] == u'.')) return FALSE;
    } else if (ascii[i] == u'.' && !last && ascii[i + 1] == u'.') {
      return FALSE;
    }
  }
  if (ats == 0) return FALSE;
  // Refuses a trailing "@" or "." too, which the loop lets through; back() needs the non-empty
  // text that the first test ensures.
  if (kMailSymbols.find(ascii.back()) != std::u16string_view::npos) return FALSE;
  // The device reads "," and ":" as separators, and the block cannot carry a DEL.
  return HoldsAny(ascii, u",:\x7F") ? FALSE : TRUE;
}

BOOL CheckCompanyName(std::u16string& text) {
  // An over-long name is refused once but stays cut: 60 characters come back as 50 with FALSE, and
  // the same string then passes the length test on a second call.
  if (!CheckLength(text, 50)) return FALSE;
  return HoldsAny(text, u",:/") ? FALSE : TRUE;
}

BOOL CheckPersonName(std::u16string& text) {
  if (!CheckLength(text, 30)) return FALSE;
  // Unlike a company name, a person's name may hold "/": "A/B" is accepted here and refused there.
  return HoldsAny(text, u",:") ? FALSE : TRUE;
}

}  // namespace telesend
