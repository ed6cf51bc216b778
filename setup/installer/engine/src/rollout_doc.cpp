/*
 * Builds the installer's whole state at start and rebuilds parts of it when the language or the
 * device changes. The constructor reads the setting file, selects language and system, then has
 * the media, modules, manuals and options built in that order, and last loads the libraries and
 * fonts. The selections are shared by reference with the media and the module manager, so a
 * rebuild picks up their current values.
 */
#include "rollout/rollout_doc.h"

#include "lrc/lrc_file.h"
#include "lrc/lrc_reader.h"
#include "platform/locale.h"
#include "platform/module.h"
#include "rollout/path_names.h"

namespace rollout {
namespace {

// The progress bar stands at 20 when the lists begin; 40 for modules and 15 for manuals bring it
// to 75, before the step to 90.
constexpr int kModuleShare = 40;
constexpr int kManualShare = 15;
constexpr int kRebuildShare = 100;

// The character set of the .lrc file beside the language library; 0 without one.
DWORD LrcCharset(HMODULE library) {
  if (!library) return 0;
  const std::u16string path = CLrcReader::GetDefaultPath(library);
  lrc::LrcFile* file = lrc::LrcOpenW(path.c_str());
  const DWORD charset = file && file->stringTable ? file->stringTable->charset : 0;
  lrc::LrcClose(file);
  // Only 1 to 254 is accepted as a character set; 0 and larger values count as none.
  return charset >= 1 && charset <= 254 ? charset : 0;
}

}  // namespace

CRolloutDoc::CRolloutDoc(RolloutServices services) : services_(std::move(services)) {
  media_ = services_.makeMedia(config_, devices_, language_, os_);
  // The modules and the options take the media by reference, so it has to exist before them.
  modules_ = std::make_unique<CInstallerModuleManager>(config_, devices_, choices_, *media_, *services_.products);
  options_ = std::make_unique<COptionManager>(*media_, services_.makeInstaller);

  StartupDialog* startup = services_.startup;
  if (startup && !startup->IsCreated()) startup->Create();
  // A partly read file leaves partly filled lists: the wizard offers what there is.
  config_.Load(services_.settingFile.c_str());
  SetPosition(10);
  // The device selection starts on the first device.
  language_.Reset();
  // Reset has already put a usable language in place, which stays if the system's own is not among
  // the configured ones.
  language_.SelectByLangId(GetSystemDefaultLangID());
  if (config_.GetOSCount() > 0) os_.SetIndex(0);
  SetPosition(20);

  media_->Build();
  modules_->BuildModuleLists(startup, kModuleShare);
  media_->BuildManuals(startup, kManualShare);
  options_->Build();
  SetPosition(90);
  ResetChoices();
  LoadLanguageLibrary();
  LoadSuiteLibraries();
  LoadFonts();
  SetPosition(100);
  if (startup && startup->IsCreated()) startup->Close();
}

CRolloutDoc::~CRolloutDoc() {
  securityPrint_.Unload();
  deviceSearch_.Unload();
  authentication_.Unload();
  // Options and modules go first, while the media they refer to still exists.
  options_.reset();
  modules_.reset();
}

void CRolloutDoc::SetPosition(int position) {
  if (services_.startup) services_.startup->SetPosition(position);
}

// The defaults have to come first, since the later steps adjust what they set.
void CRolloutDoc::ResetChoices() {
  choices_.LoadDefaults();
  choices_.Reset();
  choices_.ApplySetting();
  choices_.Normalize();
}

void CRolloutDoc::LoadLanguageLibrary() {
  resources_.Load(media_->GetResourceLibraryPath());
  resources_.OpenLrc();
}

void CRolloutDoc::LoadSuiteLibraries() {
  const auto pathOf = [this](const std::u16string& name) { return media_->FindUtilityFile(name); };
  // A library that fails to load leaves its wrapper empty, which turns its features off.
  authentication_.Load(pathOf(media_->GetAuthenticationLibraryName()).c_str());
  deviceSearch_.Load(pathOf(media_->GetDeviceSearchLibraryName()).c_str());
  securityPrint_.Load(pathOf(media_->GetSecurityPrintLibraryName()).c_str());
}

void CRolloutDoc::LoadFonts() {
  if (!services_.fonts) return;
  const HMODULE chain[] = {resources_.Module(), platform::CurrentModule()};
  // The language library is searched before the program's own module. If none is loaded, the span
  // skips the null first entry.
  const std::span<const HMODULE> modules = resources_.Module() ? std::span(chain) : std::span(chain).subspan(1);
  fonts_.Load(LrcCharset(resources_.Module()), *services_.fonts, InstallerFontTable::ResourceStrings(modules));
}

// Keeps the user's choices. The language library comes before the fonts, because LoadFonts reads
// its character set and strings. No dialog is passed, so the rebuild shows no startup progress.
void CRolloutDoc::ReloadForLanguage() {
  media_->Build();
  modules_->BuildModuleLists(nullptr, kRebuildShare);
  media_->BuildManuals(nullptr, kRebuildShare);
  options_->Build();
  LoadLanguageLibrary();
  LoadSuiteLibraries();
  LoadFonts();
}

// Another device brings other modules, so the choices are reset once the new lists stand. The
// option packages are left as they are.
void CRolloutDoc::ReloadForDevice() {
  media_->Build();
  modules_->BuildModuleLists(nullptr, kRebuildShare);
  media_->BuildManuals(nullptr, kRebuildShare);
  LoadLanguageLibrary();
  LoadSuiteLibraries();
  ResetChoices();
  LoadFonts();
}

}  // namespace rollout
