/*
 * Runs the two wizard pages that ask for the connection and for the installation type. Each page
 * loads its radio buttons from the document's InstallChoices and writes them back when Next is
 * pressed. After that the facts about the choices and the module lists are collected, and a
 * separate function turns them into the next page. The save must come first, because the facts are
 * read from the same choices and modules that it changes.
 */
#include "rollout_ui/first_pages.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "lrc/lrc_reader.h"
#include "platform/qt_text.h"
#include "platform/string_table.h"
#include "rollout/os_code.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/page_controls.h"
#include "rollout_ui/resource_chain.h"
#include "rollout_ui/rollout_app.h"

namespace rollout {
namespace {

constexpr int kBack = 5022, kNext = 5021, kCancel = 5008, kIcon = 5004, kPicture = 5074, kKit = 5112;
// The options word's bit of the kit the kit box offers, and every option bit.
constexpr WORD kKitOption = 0x01, kAllOptions = 31;

// The tables pair a control id with a layout string, a text or a font slot and end at {0, 0}. In
// the text tables control 0 stands for the page itself, so {0, 50000} sets its window title. Such
// an entry would end a layout or font table early.
constexpr ControlPair kConnectionLayout[] = {{5039, 8043}, {5040, 8044}, {5041, 8045}, {5025, 8046}, {5026, 8047},
                                             {5022, 8002}, {5021, 8003}, {5008, 8004}, {5004, 8048}, {5074, 8049},
                                             {5084, 8050}, {5085, 8051}, {5092, 8052}, {5112, 8239}, {0, 0}};
constexpr ControlPair kConnectionTexts[] = {{5025, 40045}, {5026, 40046}, {5022, 40009}, {5021, 40010},
                                            {5008, 40011}, {5084, 40047}, {5085, 40048}, {5092, 40044},
                                            {5112, 40182}, {0, 50000},    {0, 0}};
constexpr ControlPair kConnectionFonts[] = {{5025, 3}, {5026, 3}, {5084, 3}, {5085, 3}, {5092, 3}, {5112, 3}, {0, 0}};

constexpr ControlPair kInstallationLayout[] = {{5039, 8053}, {5011, 8054}, {5019, 8055}, {5022, 8002}, {5021, 8003},
                                               {5008, 8004}, {5040, 8056}, {5041, 8057}, {5074, 8058}, {5086, 8059},
                                               {5088, 8060}, {5004, 8061}, {5092, 8062}, {0, 0}};
constexpr ControlPair kInstallationTexts[] = {{5011, 40051}, {5019, 40052}, {5022, 40009}, {5021, 40010}, {5008, 40011},
                                              {5086, 40053}, {5088, 40054}, {5092, 40050}, {0, 50000},    {0, 0}};
constexpr ControlPair kInstallationFonts[] = {{5039, 3}, {5011, 3}, {5019, 3}, {5086, 3}, {5088, 3}, {5092, 3}, {0, 0}};

// The frame, separators, heading, picture, icon and the Back, Next and Cancel buttons both pages
// share; Next and Cancel are the page's own commands.
void AddCommonControls(CFormInstallerBase& page, const std::function<void()>& next) {
  for (int id : {5039, 5040, 5041, kPicture}) AddLabel(page, id);
  AddLabel(page, 5092, true);
  auto* icon = new CInstallerIcon;
  icon->Attach(kIcon, &page);
  AddBackButton(page, false);
  AddButton<CInstallerMiddleButton>(page, kNext, next);
  AddCancelButton(page);
}

}  // namespace

// Does nothing on a page without a picture label.
void SetPagePicture(CFormInstallerBase& page, UINT id) {
  if (auto* picture = qobject_cast<QLabel*>(page.Control(kPicture))) {
    picture->setPixmap(QPixmap::fromImage(LoadInstallerBitmap(id)));
  }
}

ConnectionFacts ConnectionFactsOf(CRolloutDoc& document) {
  const InstallChoices& choices = document.Choices();
  const ModuleList& list = document.Modules().ByConnection();
  return {.network = choices.connection == 1,
          .listState = list.Summary(),
          .hasOlderInstalled = list.HasOlderInstalled(),
          .hasInstallable = list.HasInstallable(),
          .addOrUpdate = choices.IsUpdateMode()};
}

// Gathers what the choice of the next page depends on. The needs come from separate queries for
// network and local modules; the local branch has no device address query and leaves that fact at
// its initial value.
InstallationFacts InstallationFactsOf(CRolloutDoc& document) {
  const InstallChoices& choices = document.Choices();
  const CInstallerModuleManager& modules = document.Modules();
  const bool network = choices.connection == 1;
  const int step = document.Config().InstallStep;
  const ModuleList& list = modules.ByConnection();
  InstallationFacts facts{.custom = choices.installationType != 0,
                          .network = network,
                          .installStep = step,
                          .installableInStep1 = list.HasInstallableInStep(1, step),
                          .installableInStep2 = list.HasInstallableInStep(2, step)};
  if (network) {
    facts.needsInstallFolder = modules.NeedsInstallFolder();
    facts.needsProgramFolder = modules.NeedsProgramFolder();
    facts.needsStartup = modules.NeedsStartupChoice();
    facts.needsShortcut = modules.NeedsShortcutChoice();
    facts.needsDeviceAddress = modules.NeedsDeviceAddress();
  } else {
    facts.needsInstallFolder = modules.LocalNeedsInstallFolder();
    facts.needsProgramFolder = modules.LocalNeedsProgramFolder();
    facts.needsStartup = modules.LocalNeedsStartupChoice();
    facts.needsShortcut = modules.LocalNeedsShortcutChoice();
  }
  return facts;
}

CFormSelectConnection::CFormSelectConnection()
    : CFormInstallerBase("CFormSelectConnection", 203, kConnectionLayout, kConnectionTexts, kConnectionFonts) {
  AddCommonControls(*this, [this] { OnNext(); });
  local_ = AddRadio(*this, 5025);
  network_ = AddRadio(*this, 5026);
  AddLabel(*this, 5084, true);
  AddLabel(*this, 5085, true);
  // Starts hidden; SetupControls decides whether the selected device offers it.
  kit_ = new QCheckBox(this);
  kit_->setObjectName(QString::number(kKit));
  kit_->hide();
  // clicked comes from a user's click and not from setChecked, so LoadFromDocument has to set the
  // matching picture itself.
  QObject::connect(local_, &QRadioButton::clicked, this, [this] { SetPagePicture(*this, 30038); });
  QObject::connect(network_, &QRadioButton::clicked, this, [this] { SetPagePicture(*this, 30037); });
}

void CFormSelectConnection::SetupControls() {
  SetButtonFonts(*this, {kBack, kNext, kCancel});
  SetDefaultControl(kNext);
  SetOkCommand(kNext);
  CRolloutDoc& document = *GetDocument();
  const CConfigFileHandler::Device* device = document.Config().DeviceAt(document.Devices().GetSelectedIndex());
  // The box needs a selected device with bit 0 set in network and a nonzero informationServer. It
  // keeps its checked state while hidden, and SaveToDocument reads it either way.
  kit_->setVisible(device != nullptr && (device->network & 0x1) != 0 && device->informationServer != 0);
}

void CFormSelectConnection::LoadFromDocument() {
  const InstallChoices& choices = GetDocument()->Choices();
  const bool network = choices.connection == 1;
  local_->setChecked(!network);
  network_->setChecked(network);
  SetPagePicture(*this, network ? 30037 : 30038);
  kit_->setChecked((choices.installedOptions & kKitOption) != 0);
  OSCode os{};
  GetOSCode(os);
  // Without USB support the local choice is greyed out and its description is replaced by text
  // 40049, taken from the current language module or, failing that, looked up with a null module.
  // If neither has it, the usual description stays.
  if (IsUsbUnsupportedOS(os)) {
    local_->setEnabled(false);
    std::u16string text;
    if (platform::LoadModuleString(CurrentLanguageModule(), 40049, text) ||
        platform::LoadModuleString(nullptr, 40049, text)) {
      static_cast<QLabel*>(Control(5084))->setText(platform::gui::Q(text));
    }
  }
}

bool CFormSelectConnection::SaveToDocument() {
  InstallChoices& choices = GetDocument()->Choices();
  choices.connection = local_->isChecked() ? 0 : 1;
  const WORD old = choices.installedOptions;
  // Changes the kit bit alone: options 31 with the box cleared give 30, options 0 with it ticked
  // give 1.
  const WORD wanted = kit_->isChecked() ? old | kKitOption : old & ~kKitOption;
  // An unchanged box leaves the options and the selected network modules as they are, so passing
  // through the page again does not reset them.
  if (wanted == old) return true;
  // Only the options the model offers stay; the network modules follow the new options.
  choices.installedOptions = kAllOptions;
  // Starts from all bits so that an option dropped for an earlier model can come back. If the
  // model narrows 31 to 7, a wanted value of 30 ends as 30 & 7 = 6.
  choices.ApplyDeviceOptions();
  choices.installedOptions &= wanted;
  choices.printerShortcut = wanted & kKitOption;
  CInstallerModuleManager& modules = GetDocument()->Modules();
  // Tries the modules for the exact options, then those for no options, and takes the first
  // network driver only when both attempts fail.
  if (!modules.SelectNetworkModulesByMask(choices.installedOptions) && !modules.SelectNetworkModulesByMask(0)) {
    modules.SelectFirstNetworkDriver();
  }
  return true;
}

void CFormSelectConnection::OnNext() {
  if (GetDocument() == nullptr || !SaveToDocument()) return;
  InstallChoices& choices = GetDocument()->Choices();
  // The answer carries a page and an add-or-update flag. The flag goes to the field of the chosen
  // connection, leaving the other connection's flag alone, and is stored even when the page is
  // negative, which means staying here.
  const NextPage next = NextPageAfterConnection(ConnectionFactsOf(*GetDocument()));
  (choices.connection == 1 ? choices.networkAddOrUpdate : choices.localAddOrUpdate) = next.addOrUpdate;
  if (next.page >= 0) GoTo(next.page);
}

CFormSelectInstallation::CFormSelectInstallation()
    : CFormInstallerBase("CFormSelectInstallation", 204, kInstallationLayout, kInstallationTexts, kInstallationFonts) {
  AddCommonControls(*this, [this] { OnNext(); });
  typical_ = AddRadio(*this, 5011);
  custom_ = AddRadio(*this, 5019);
  AddLabel(*this, 5086, true);
  AddLabel(*this, 5088, true);
  QObject::connect(typical_, &QRadioButton::clicked, this, [this] { SetPagePicture(*this, 30043); });
  QObject::connect(custom_, &QRadioButton::clicked, this, [this] { SetPagePicture(*this, 30042); });
}

// Back, Next and Cancel get their fonts here, since kInstallationFonts does not list them. Enter
// acts as Next.
void CFormSelectInstallation::SetupControls() {
  SetButtonFonts(*this, {kBack, kNext, kCancel});
  SetDefaultControl(kNext);
  SetOkCommand(kNext);
}

void CFormSelectInstallation::LoadFromDocument() {
  const bool typical = GetDocument()->Choices().installationType == 0;
  typical_->setChecked(typical);
  custom_->setChecked(!typical);
  SetPagePicture(*this, typical ? 30043 : 30042);
}

bool CFormSelectInstallation::SaveToDocument() {
  InstallChoices& choices = GetDocument()->Choices();
  // Typical replaces the module selection at once, with the type already set in the choices passed
  // along. Custom only records the type and keeps the current selection.
  if (typical_->isChecked()) {
    choices.installationType = 0;
    GetDocument()->Modules().SelectTypicalModules(choices);
  } else {
    choices.installationType = 1;
  }
  return true;
}

void CFormSelectInstallation::OnNext() {
  // The save runs before the facts are read, so a typical choice has already reselected the
  // modules that InstallationFactsOf asks about.
  if (GetDocument() == nullptr || !SaveToDocument()) return;
  GoTo(NextPageAfterInstallation(InstallationFactsOf(*GetDocument())));
}

}  // namespace rollout
