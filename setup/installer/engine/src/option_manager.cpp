/*
 * Finds the optional packages on the media and keeps an opened installer for each. Build walks a
 * fixed catalogue, asks the media for each row's folder and file, and has the factory make an
 * installer suited to the file type. Rows without a folder, a file or an installer that opens are
 * skipped.
 */
#include "rollout/option_manager.h"

#include "platform/text.h"

namespace rollout {
namespace {

constexpr OptionCatalogueEntry kOptions[OptionCatalogue::kCount] = {
    {1, 40170, 40171, u"ANSWERBACK"},
};

bool HasMsiExtension(const std::u16string& name) {
  // The length test comes first because size() - 4 would wrap round for a shorter name.
  return name.size() >= 4 && platform::CompareNoCase(std::u16string_view(name).substr(name.size() - 4), u".msi") == 0;
}

}  // namespace

const OptionCatalogueEntry* OptionCatalogue::Rows() { return kOptions; }

void COptionManager::Clear() {
  for (DATA& option : options_)
    if (option.installer) option.installer->Close();
  options_.clear();
}

void COptionManager::Build() {
  Clear();
  for (const OptionCatalogueEntry& row : kOptions) {
    const std::u16string folder = media_.GetOptionFolder(row.key);
    if (folder.empty()) continue;
    std::u16string name;
    // The order is a preference: a package is looked for only if the folder has no setup.exe.
    for (const char16_t* pattern : {u"setup.exe", u"*.msi"}) {
      name = media_.FindFirstFileName(folder, pattern);
      if (!name.empty()) break;
    }
    if (name.empty()) continue;
    const std::u16string path = folder + name;
    std::unique_ptr<OptionInstaller> installer = makeInstaller_(HasMsiExtension(path));
    if (!installer || installer->Open(path.c_str()) != S_OK) continue;
    options_.push_back({&row, std::move(installer)});
  }
}

}  // namespace rollout
