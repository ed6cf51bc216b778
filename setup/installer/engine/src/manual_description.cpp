// The readers of a manual's description: the description file's sections and a PDF's XMP values.
#include <cstdlib>
#include <string>

#include "platform/text.h"
#include "erase_all.h"
#include "rollout/manual.h"

namespace rollout {
namespace {

// The positions 0, 1 and 2 are the section numbers used below. The line break is part of each
// header, so a header without CR LF after it is not recognised.
constexpr std::u16string_view kHeaders[] = {u"[Title]\r\n", u"[Contents]\r\n", u"[Font]\r\n"};

// The text of section `which`: from its header to the nearest following header of the three
// (first occurrences), trailing CR and LF removed. False when the header is missing.
bool Section(std::u16string_view text, std::size_t which, std::u16string& section) {
  std::size_t starts[3];
  // All three are located first because the sections may come in any order and each ends where the
  // next one begins.
  for (std::size_t i = 0; i < 3; ++i) starts[i] = text.find(kHeaders[i]);
  if (starts[which] == std::u16string_view::npos) return false;
  const std::size_t begin = starts[which] + kHeaders[which].size();
  std::size_t end = text.size();
  for (std::size_t i = 0; i < 3; ++i) {
    if (i != which && starts[i] != std::u16string_view::npos && starts[i] > starts[which] && starts[i] < end) {
      end = starts[i];
    }
  }
  section.assign(text.substr(begin, end > begin ? end - begin : 0));
  while (!section.empty() && (section.back() == u'\r' || section.back() == u'\n')) section.pop_back();
  return true;
}

// The size of a [Font] section: 1 without "Size", E_FAIL when the line holds no decimal integer.
HRESULT ParseFontSize(std::u16string section, int& size) {
  // Without CR the line ends plainly at LF.
  EraseAll(section, u"\r");
  const std::size_t start = section.find(u"Size");
  if (start == std::u16string::npos) return 1;
  std::u16string line = section.substr(start, section.find(u'\n', start) - start);
  // "Size = 12 ; note" loses the word and the equals sign, then everything from the semicolon on,
  // then the outer blanks, and 12 remains.
  EraseAll(line, u"Size");
  EraseAll(line, u"=");
  line = line.substr(0, line.find(u';'));
  const std::size_t first = line.find_first_not_of(u" \t");
  if (first == std::u16string::npos) return E_FAIL;
  line = line.substr(first, line.find_last_not_of(u" \t") - first + 1);
  const std::string digits = platform::WideToUtf8(line);
  // At most ten characters, a leading minus included, may remain: -5 passes, while +5, 1.5 and a
  // lone minus are refused.
  if (digits.size() > 10 || digits.find_first_not_of("0123456789", digits[0] == '-' ? 1 : 0) != std::string::npos ||
      digits == "-") {
    return E_FAIL;
  }
  const long value = std::strtol(digits.c_str(), nullptr, 10);
  // Ten digits can exceed an int: where long has 64 bits, 9999999999 is refused here.
  if (value > INT32_MAX || value < INT32_MIN) return E_FAIL;
  size = static_cast<int>(value);
  return 0;
}

}  // namespace

HRESULT ParseManualDescription(std::u16string_view text, std::u16string& title, std::u16string& contents,
                               int& fontSize) {
  // Text after the first NUL is ignored.
  text = text.substr(0, text.find(u'\0'));
  std::u16string section;
  // A missing section leaves the caller's title or contents unchanged, and a failure over the font
  // size does not undo them.
  if (Section(text, 0, section)) title = section;
  if (Section(text, 1, section)) contents = section;
  if (!Section(text, 2, section) || section.empty()) return 1;
  return ParseFontSize(section, fontSize);
}

// Takes the default-language item between two tags. A missing start tag is a failure, whereas 1
// says that the item or its end was not found in these bytes, which more of the file may supply.
// The value is written only on success.
HRESULT ExtractXmpValue(std::string_view bytes, std::u16string_view startTag, std::u16string_view endTag,
                        std::u16string& value) {
  // The caller's buffer is padded with NULs when the file is shorter, so the text ends at the
  // first one.
  const std::u16string text = platform::Utf8ToWide(bytes.substr(0, bytes.find('\0')));
  if (text.empty()) return E_FAIL;
  const std::size_t start = text.find(startTag);
  if (start == std::u16string::npos) return E_FAIL;
  constexpr std::u16string_view kItem = u"<rdf:li xml:lang=\"x-default\">";
  const std::size_t item = text.find(kItem, start);
  if (item == std::u16string::npos) return 1;
  const std::size_t begin = item + kItem.size();
  const std::size_t itemEnd = text.find(u"</rdf:li>", begin);
  const std::size_t end = text.find(endTag, begin);
  if (itemEnd == std::u16string::npos || end == std::u16string::npos) return 1;
  // The item has to close before the end tag; otherwise it does not belong to this element.
  if (itemEnd > end) return E_FAIL;
  value = text.substr(begin, itemEnd - begin);
  // Each coded line feed, five characters, becomes CR LF, and the search goes on after those two:
  // "a&#xA;b" turns into a, CR, LF, b.
  for (std::size_t at = value.find(u"&#xA;"); at != std::u16string::npos; at = value.find(u"&#xA;", at + 2)) {
    value.replace(at, 5, u"\r\n");
  }
  return 0;
}

}  // namespace rollout
