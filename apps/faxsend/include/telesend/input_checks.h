#pragma once

// The checks a destination typed by hand passes before it becomes a destination. Plain functions
// on the caller's text; none shows a message. Lengths count UTF-16 units before any conversion.
// The texts later go into the fax parameter block, whose destination line is split at "," and
// ":" (and a company from its person at "/"), so the mail address, company and name checks also
// refuse those separators.
#include <string>

#include "platform/types.h"

namespace telesend {

// Character classes of ToHalfWidth, tried in this order: printable ASCII (0x1000), "!" (0x100),
// the fax letters "DFNPSTXdfnpstx" (0x200), digits (0x1), Latin letters (0x2), "-" (0x10),
// "#" (0x20), "*" (0x40), "/" (0x80), mail symbols (0x400). Full-width forms become half-width.
inline constexpr unsigned kFaxNumberClasses = 0x3F1;
inline constexpr unsigned kMailAddressClasses = 0x1000;

// TRUE when every character belongs to an enabled class; `text` then holds the converted form.
// FALSE leaves it unchanged.
BOOL ToHalfWidth(std::u16string& text, unsigned classMask);

// 1 to 40 characters of digits, "-", "*", "#", "!" and pairs of "/" and one of "DFNPSTXdfnpstx";
// once converted, `text` keeps its half-width form even when a later rule refuses it.
BOOL CheckFaxNumber(std::u16string& text);
// 1 to 50 printable ASCII characters with exactly one "@", no "." beside it, no "..", not ending
// in a mail symbol, and no "," or ":".
BOOL CheckMailAddress(std::u16string& text);
// 1 to 50 characters without ",", ":" or "/"; a longer text is cut to 50 and refused.
BOOL CheckCompanyName(std::u16string& text);
// 1 to 30 characters without "," or ":"; a longer text is cut to 30 and refused.
BOOL CheckPersonName(std::u16string& text);

}  // namespace telesend
