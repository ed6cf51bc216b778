#pragma once

// The top menu's language names: a LANGID's display name is text 50100 plus its place here.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/locale.h"

namespace rollout {

struct LanguageName {
  LANGID langId;
  UINT textId;
};

std::span<const LanguageName> LanguageNameTable();
// The text id of `langId`'s name; nullopt when the table has no such LANGID.
std::optional<UINT> LanguageNameId(LANGID langId);

// One entry of the language list: the name shown and its LANGID.
struct LanguageItem {
  std::u16string name;
  LANGID langId;
};
// The media's languages as the list shows them, in file order: those without a name left out,
// and one whose name starts an earlier item of the same language folder too.
std::vector<LanguageItem> LanguageListItems(const std::vector<LANGID>& media,
                                            const std::function<std::u16string(UINT)>& text,
                                            const std::function<std::u16string(LANGID)>& folderCode);

}  // namespace rollout
