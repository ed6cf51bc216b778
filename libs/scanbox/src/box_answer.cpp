/*
 * Turns a parsed device answer into calls on the host's visitor and copies text into fixed-size
 * fields. One pass over the elements sorts them into result codes, entry openers and values; a
 * table decides which values are reported and how their text is read. The running entry count ties
 * each value to the entry opened last, so the result depends on document order.
 */
#include "scanbox/box_answer.h"

#include <algorithm>
#include <string>

#include "platform/text.h"

namespace scanbox {
namespace {

enum class ValueKind { kDecimal, kHex, kText };

struct ElementRule {
  int tag;
  ValueKind kind;
};

// The elements the hosts keep and how each is read; any other element is passed over.
constexpr ElementRule kElementRules[] = {
    {kAttribute, ValueKind::kHex},       {kFolderId, ValueKind::kHex},        {kFolderName, ValueKind::kText},
    {kFileId, ValueKind::kHex},          {kFileName, ValueKind::kText},       {kTimestamp, ValueKind::kText},
    {kPages, ValueKind::kDecimal},       {kImageFormat, ValueKind::kDecimal}, {kRootName, ValueKind::kText},
    {kXPixel, ValueKind::kDecimal},      {kYPixel, ValueKind::kDecimal},      {kXResolution, ValueKind::kDecimal},
    {kYResolution, ValueKind::kDecimal}, {kDataSize, ValueKind::kHex},
};

const ElementRule* RuleOf(int tag) {
  const auto* rule = std::find_if(std::begin(kElementRules), std::end(kElementRules),
                                  [tag](const ElementRule& each) { return each.tag == tag; });
  return rule == std::end(kElementRules) ? nullptr : rule;
}

BoxValue ValueOf(const HttpXmlApiTable& api, HXMLNODE node, const ElementRule& rule, int entry) {
  // ROOTNAME names the listing itself, so it carries -1 wherever it stands.
  BoxValue value{.tag = rule.tag, .entry = rule.tag == kRootName ? -1 : entry};
  switch (rule.kind) {
    case ValueKind::kDecimal: {
      int decimal = 0;
      // A text that is no number leaves the 0 set by default.
      if (api.HttpXmlNodeGetInt(node, &decimal)) value.number = static_cast<DWORD>(decimal);
      break;
    }
    case ValueKind::kHex: {
      unsigned hex = 0;
      if (api.HttpXmlNodeGetHex(node, &hex)) value.number = hex;
      break;
    }
    case ValueKind::kText: {
      const char* text = api.HttpXmlNodeGetText(node);
      value.text = text ? text : "";
      break;
    }
  }
  return value;
}

}  // namespace

bool ReadBoxAnswer(const HttpXmlApiTable& api, HXMLCMD command, const BoxAnswerVisitor& visitor) {
  if (!command) return true;
  std::size_t entries = 0;
  for (HXMLNODE node = api.HttpXmlCmdFindFirst(command, -1); node; node = api.HttpXmlCmdFindNext(command, -1)) {
    const int tag = api.HttpXmlNodeGetTag(node);
    if (tag == kCode) {
      int code = 0;
      const bool readable = api.HttpXmlNodeGetInt(node, &code);
      // Only a refusal returns false; without a code visitor the CODE elements are passed over.
      if (visitor.code && !visitor.code(readable ? std::optional<int>(code) : std::nullopt)) return false;
    } else if (tag == kFolder || tag == kFile) {
      // The bound is checked before opening: with maxEntries 2 the third FOLDER or FILE ends the
      // walk, which still counts as a success.
      if (entries >= visitor.maxEntries) break;
      if (visitor.entry) visitor.entry(static_cast<int>(entries));
      ++entries;
    } else if (const ElementRule* rule = RuleOf(tag); rule && visitor.value) {
      // The count is one ahead of the open entry: 0 gives -1 before the first, 2 gives entry 1.
      visitor.value(ValueOf(api, node, *rule, static_cast<int>(entries) - 1));
    }
  }
  return true;
}

void CopyBoxText(char* field, std::size_t size, std::string_view text) {
  if (size == 0) return;
  // One place is kept for the zero: a field of 8 takes 7 characters.
  const std::size_t length = std::min(text.size(), size - 1);
  std::copy_n(text.begin(), length, field);
  field[length] = 0;
}

void CopyBoxText(WCHAR* field, std::size_t size, std::string_view text) {
  if (size == 0) return;
  // Converted before cutting, so the limit counts UTF-16 units and not source bytes.
  const std::u16string wide = platform::AnsiToWide(text);
  const std::size_t length = std::min(wide.size(), size - 1);
  std::copy_n(wide.begin(), length, field);
  field[length] = 0;
}

}  // namespace scanbox
