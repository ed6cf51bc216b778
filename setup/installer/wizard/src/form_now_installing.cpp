/*
 * Runs the installation while showing a list of modules with a mark for each result. Showing the
 * page builds the list and calls OnInstall, which checks the Windows Installer engine, records the
 * existing printers and starts the worker. InstallWorker goes through the modules and reports
 * states; AfterInstall reacts to them and passes page work to the GUI thread through SendCommand.
 * At the end the new printers are written to the document, a shortcut may be created, and OnNext
 * chooses the following page. The flag running_ keeps a second run from starting meanwhile.
 */
#include "rollout_ui/form_now_installing.h"

#include <QCloseEvent>
#include <QLabel>
#include <QShowEvent>
#include <chrono>

#include "lrc/lrc_reader.h"
#include "platform/ascii.h"
#include "platform/format.h"
#include "platform/gui_thread.h"
#include "platform/message_box.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "rollout/file_manager.h"
#include "rollout/msi_library.h"
#include "rollout/rollout_doc.h"
#include "rollout/shortcut.h"
#include "rollout_ui/after_install_strings.h"
#include "rollout_ui/resource_chain.h"
#include "rollout_ui/rollout_app.h"

namespace rollout {
namespace {

constexpr int kText = 5075;
constexpr int kCsidlDesktop = 0x0000;
constexpr int kFaxModule = 12;
constexpr int kExcludedModelsModule = 17;
constexpr auto kPauseBeforeNext = std::chrono::milliseconds(2000);
// The pages after an installation.
constexpr int kPageNetworkEnd = 6, kPageLocalEnd = 24, kPageConnectUsb = 25, kPageUpdateEnd = 26;

constexpr ControlPair kLayout[] = {{5039, 8082}, {5040, 8083}, {5041, 8084}, {kText, 8081}, {0, 0}};
constexpr ControlPair kTexts[] = {{kText, 40060}, {0, 50000}, {0, 0}};
constexpr ControlPair kFonts[] = {{kText, 3}, {5048, 3}, {0, 0}};
constexpr UINT kSteps[] = {40025, 40026, 40027, 40028, 40029, 40030};

// Exit codes of a Windows Installer run that count as success (a restart asked or started).
bool InstallerRunSucceeded(DWORD exitCode) { return exitCode == 0 || exitCode == 1641 || exitCode == 3010; }

bool ContainsNoCase(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& candidate : names)
    if (platform::AsciiEqualsNoCase(candidate, name)) return true;
  return false;
}

}  // namespace

CFormNowInstalling::CFormNowInstalling()
    : CFormInstallerConfirmModuleView("CFormNowInstalling", 207, kLayout, kTexts, kFonts) {
  RegisterAfterInstallStrings();
  for (int id : {5039, 5040, 5041, 5048}) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::number(id));
  }
  // The text above the list; with InstallStep set its rectangle is the list area.
  auto* text = new QLabel(this);
  text->setObjectName(QString::number(kText));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

CFormNowInstalling::~CFormNowInstalling() {
  // A worker waiting for this thread is served until it ends; what it sends meanwhile is dropped.
  closing_ = true;
  worker_.Reset([] { platform::gui::ServeGuiWhileWaiting(std::chrono::milliseconds(20)); });
  redistributable_.Close();
  printersAtStart_.Clear();
  printersPerModule_.Clear();
}

std::vector<UINT> CFormNowInstalling::GetSteps() { return FilterSteps(kSteps); }
UINT CFormNowInstalling::GetCurrentStep() { return 40028; }

void CFormNowInstalling::SetupControls() {
  // An InstallStep of -1 means none is set; the list then keeps its usual area.
  if (GetDocument()->Config().InstallStep != -1) SetListArea(kText);
}

int CFormNowInstalling::GetItemCount() {
  return GetDocument() ? static_cast<int>(GetDocument()->Modules().ByConnection().Count()) : 0;
}

// Fills the three outputs in any case; the return value says whether the module gets a row. A
// module missing from the catalogue has parent -1. In update mode being updatable is enough, while
// otherwise the module must be both installable and selected.
bool CFormNowInstalling::GetItem(int position, UINT& nameId, int& moduleId, int& parentId) {
  CInstallerModuleManager& modules = GetDocument()->Modules();
  moduleId = modules.GetIdAt(static_cast<std::size_t>(position));
  parentId = ModuleCatalogue::Find(moduleId) ? ModuleCatalogue::GetParentId(moduleId) : -1;
  nameId = ModuleCatalogue::GetNameId(moduleId);
  const ModuleList& list = modules.ByConnection();
  if (GetDocument()->Choices().IsUpdateMode() == 1) return list.IsUpdatable(moduleId);
  return list.IsInstallable(moduleId) && modules.IsSelected(moduleId);
}

// Not the list base's own show, which rebuilds the list without bullets: the rows keep their marks
// while an installation runs.
void CFormNowInstalling::showEvent(QShowEvent* event) {
  CFormInstallerProgressView::showEvent(event);
  // Showing the page again during a run must neither rebuild the list, which would lose its marks,
  // nor start another installation.
  if (running_ || GetDocument() == nullptr) return;
  // The rows have to exist before the run starts, since MarkModuleDone sets bullets on them.
  BuildList(true);
  OnInstall();
}

// The page has no Cancel: closing it is ignored.
void CFormNowInstalling::closeEvent(QCloseEvent* event) { event->ignore(); }

void CFormNowInstalling::OnInstall() {
  CRolloutDoc* document = GetDocument();
  if (running_ || document == nullptr) return;
  // Comes before any other preparation: on failure the user has already been sent back a page and
  // nothing needs undoing.
  if (!EnsureMsiEngine()) return;
  printersAtStart_.Clear();
  // This snapshot has to precede the worker. CollectNewPrinters later compares it with the
  // printers present at the end to find the new ones.
  printersAtStart_.Enumerate(printersAtStart_.before);
  worker_.manager = &document->Modules();
  worker_.choices = &document->Choices();
  // Set before Start because the worker may finish at once, and AfterInstall ignores a finish
  // while running_ is false. A failed start clears it again.
  running_ = true;
  worker_.owner = this;
  worker_.callback = &CFormNowInstalling::AfterInstall;
  if (!worker_.Start(&CFormNowInstalling::InstallWorker)) running_ = false;
}

bool CFormNowInstalling::EnsureMsiEngine() {
  if (MsiLibrary().IsEngineRecent()) return true;
  const std::u16string path = GetDocument()->Media().FindUtilityFile(CInstallerFileManager::GetMsiEngineSetupName());
  bool installed = false;
  // The setup runs with /Q. A file that cannot be opened or started leaves installed false and so
  // takes the same path as a failed run.
  if (SUCCEEDED(redistributable_.Open(path)) && redistributable_.Run(u"/Q")) {
    // Its waiter thread waits for it; the page keeps painting meanwhile.
    while (redistributable_.GetState() == qel::execution::kRunning)
      platform::gui::ServeGuiWhileWaiting(std::chrono::milliseconds(20));
    // The exit code is read before Close, which ends the use of the redistributable on both
    // outcomes.
    installed = InstallerRunSucceeded(redistributable_.GetExitCode());
  }
  redistributable_.Close();
  if (installed) return true;
  ShowMessage(kTextMsiEngineFailed, MB_ICONWARNING);
  if (CRolloutApp* app = CRolloutApp::Current()) app->Back();
  return false;
}

void CFormNowInstalling::InstallWorker(InstallWorkerState& worker) {
  if (worker.manager == nullptr || worker.choices == nullptr) return;
  // Each id of the connection's list is handed to the manager without a test for selection here.
  // The choice between updating and installing depends on the mode alone.
  const std::size_t count = worker.manager->ByConnection().Count();
  for (std::size_t i = 0; i < count; ++i) {
    const int id = worker.manager->GetIdAt(i);
    // Set before the state changes, since AfterInstall reads it to learn which module the state
    // belongs to.
    worker.currentModule = id;
    worker.SetState(InstallWorkerState::kModuleRunning);
    if (worker.choices->IsUpdateMode() == 1)
      worker.manager->InstallOrUpdateModule(id, *worker.choices);
    else
      worker.manager->InstallModule(id, *worker.choices);
    worker.SetState(InstallWorkerState::kModuleDone);
  }
}

void CFormNowInstalling::AfterInstall(void* owner, int state) {
  // The callback is a plain function pointer, so the page arrives as the untyped owner that
  // OnInstall stored.
  auto& page = *static_cast<CFormNowInstalling*>(owner);
  const int id = page.worker_.currentModule;
  switch (state) {
    case InstallWorkerState::kModuleRunning:
      // Records the printers just before the module is installed, but only for modules whose
      // setting actions will need the difference afterwards.
      if (page.TakesSettingActions(id)) {
        page.printersPerModule_.Clear();
        page.printersPerModule_.Enumerate(page.printersPerModule_.before);
      }
      break;
    case InstallWorkerState::kModuleDone:
      // The bullet is set first, then the settings are applied, so the mark does not wait for
      // them.
      page.SendCommand([&page] { page.OnModuleDone(); });
      page.ApplyModuleSettingActions(id);
      break;
    case InstallWorkerState::kFinished:
      // The exchange lets just one finish through; a repeated one finds running_ already false and
      // does nothing.
      if (!page.running_.exchange(false)) break;
      // The names must be in the document before OnNext, because the network end page reads them
      // when it is shown.
      page.CollectNewPrinters();
      page.CreatePrinterShortcut();
      page.clock_->SleepFor(kPauseBeforeNext);
      page.SendCommand([&page] { page.OnNext(); });
      break;
    default:
      break;
  }
}

void CFormNowInstalling::SendCommand(const std::function<void()>& command) {
  // The command is captured by reference, which relies on RunOnGuiThread returning only after it
  // has run. The closing_ test happens on the GUI thread at the moment of execution, not when the
  // command is sent.
  platform::gui::RunOnGuiThread([this, &command] {
    if (!closing_) command();
  });
}

bool CFormNowInstalling::TakesSettingActions(int id) {
  CRolloutDoc& document = *GetDocument();
  return document.Choices().IsUpdateMode() != 1 && document.Devices().HasSettingActions(id) &&
         !ModuleCatalogue::NeedsUsbConnect(id) && document.Modules().IsSelected(id);
}

void CFormNowInstalling::ApplyModuleSettingActions(int id) {
  // The same test as before the installation, so an "after" list is compared only when a "before"
  // list was taken.
  if (!TakesSettingActions(id)) return;
  printersPerModule_.Enumerate(printersPerModule_.after);
  printersPerModule_.DiffNew();
  // If a module adds several printers, the first new one alone receives the settings. Its name is
  // used before Clear, as newPrinters holds pointers to the printer records.
  if (!printersPerModule_.newPrinters.empty())
    GetDocument()->Devices().ApplySettingActions(id, printersPerModule_.newPrinters.front()->pPrinterName);
  printersPerModule_.Clear();
}

void CFormNowInstalling::OnModuleDone() { MarkModuleDone(worker_.currentModule); }

void CFormNowInstalling::MarkModuleDone(int id) {
  CInstallerModuleManager& modules = GetDocument()->Modules();
  const ModuleList& list = modules.ByConnection();
  bool isGroup = false;
  for (const ModuleCatalogueEntry* row = ModuleCatalogue::Rows();
       row != ModuleCatalogue::Rows() + ModuleCatalogue::kCount; ++row)
    isGroup = isGroup || row->parent == id;
  // A module that is the parent of others gets no mark of its own; its bullet follows from its
  // children below.
  if (!isGroup) SetBullet(id, list.WasInstalledNow(id) ? kBulletInstalled : kBulletFailed);
  if (!ModuleCatalogue::HasParent(id)) return;
  const int parent = ModuleCatalogue::GetParentId(id);
  // A parent is marked once its installable, selected children have been processed. With children
  // A and B, finishing A changes nothing on the parent; after B it shows installed if both
  // succeeded and failed if either did not. The loop stops early when neither flag can hold any
  // longer.
  bool allProcessed = true, allInstalled = true;
  for (std::size_t i = 0; i < list.Count() && (allProcessed || allInstalled); ++i) {
    const int sibling = list.GetIdAt(i);
    if (ModuleCatalogue::GetParentId(sibling) != parent || !list.IsInstallable(sibling) || !modules.IsSelected(sibling))
      continue;
    allProcessed = allProcessed && modules.WasProcessed(sibling);
    allInstalled = allInstalled && list.WasInstalledNow(sibling);
  }
  if (allProcessed) SetBullet(parent, allInstalled ? kBulletInstalled : kBulletFailed);
}

void CFormNowInstalling::CollectNewPrinters() {
  CRolloutDoc& document = *GetDocument();
  CInstallerModuleManager& modules = document.Modules();
  printersAtStart_.Enumerate(printersAtStart_.after);
  printersAtStart_.DiffNew();
  if (!printersAtStart_.newPrinters.empty()) {
    std::vector<std::string> faxModels, excludedModels, mainModels;
    modules.GetInfModels(kFaxModule, faxModels, nullptr);
    modules.GetInfModels(kExcludedModelsModule, excludedModels, nullptr);
    // With an InstallStep set, the models of installed, non-optional connection drivers count as
    // main models. Otherwise that list stays empty and printers keep the order in which they were
    // found.
    if (document.Config().InstallStep != -1) {
      const ModuleList& list = modules.ByConnection();
      for (std::size_t i = 0; i < list.Count(); ++i) {
        const int id = list.GetIdAt(i);
        if (IsConnectionDriverModule(document.Choices(), id) && list.WasInstalledNow(id) &&
            document.Config().IsModuleOptional(document.Devices().GetSelectedIndex(), id) == 0)
          modules.GetInfModels(id, mainModels, nullptr);
      }
    }
    std::vector<std::u16string> printers, faxPrinters;
    for (const PRINTER_INFO_2W* printer : printersAtStart_.newPrinters) {
      const std::u16string name = printer->pPrinterName ? printer->pPrinterName : u"";
      const std::string driver = platform::WideToUtf8(printer->pDriverName ? printer->pDriverName : u"");
      // The order of tests decides: a driver in the fax list is a fax printer even if another list
      // names it too, and an excluded one is dropped before the main models are looked at.
      if (ContainsNoCase(faxModels, driver))
        faxPrinters.push_back(name);
      else if (ContainsNoCase(excludedModels, driver))
        continue;
      else if (ContainsNoCase(mainModels, driver))
        printers.insert(printers.begin(), name);
      else
        printers.push_back(name);
    }
    // An empty result does not overwrite names the document already has.
    if (!printers.empty()) document.Choices().SetNewPrinterNames(printers);
    if (!faxPrinters.empty()) document.Choices().SetNewFaxPrinterNames(faxPrinters);
  }
  printersAtStart_.Clear();
}

void CFormNowInstalling::CreatePrinterShortcut() {
  CRolloutDoc& document = *GetDocument();
  const InstallChoices& choices = document.Choices();
  // A shortcut is made only for connection 1, outside update mode, and when the user's choices ask
  // for it.
  if (choices.connection != 1 || choices.IsUpdateMode() == 1 || choices.printerShortcut == 0) return;
  CInternetShortCut shortcut;
  if (FAILED(shortcut.SetPathInFolder(kCsidlDesktop, CLrcReader::LoadString(50050) + u".url"))) return;
  shortcut.target = platform::Utf8ToWide(platform::Format("http://%s:%d/",
                                                          platform::WideToUtf8(choices.deviceAddress.Format()).c_str(),
                                                          static_cast<int>(choices.httpPort)));
  std::u16string icon;
  // The icon is optional: if it cannot be copied, the shortcut is saved without one.
  if (document.Media().CopyCommonResource(icon) && !icon.empty()) {
    shortcut.iconFile = icon;
    // By Windows convention a negative index names an icon by resource id, here 100, rather than
    // by position.
    shortcut.iconIndex = -100;
  }
  shortcut.Save();
}

void CFormNowInstalling::OnNext() {
  CRolloutDoc* document = GetDocument();
  CRolloutApp* app = CRolloutApp::Current();
  if (document == nullptr || app == nullptr) return;
  const InstallChoices& choices = document->Choices();
  // Update mode is tested first and so wins over the connection type. For other connections the
  // page depends on whether a module still waits for a USB device to be plugged in.
  if (choices.IsUpdateMode() == 1)
    app->GoToPage(kPageUpdateEnd);
  else if (choices.connection == 1)
    app->GoToPage(kPageNetworkEnd);
  else
    app->GoToPage(document->Modules().LocalAwaitsUsbDevice() ? kPageConnectUsb : kPageLocalEnd);
}

}  // namespace rollout
