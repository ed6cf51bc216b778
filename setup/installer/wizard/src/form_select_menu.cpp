/*
 * Runs the wizard's start menu: buttons for installing, options, settings, manuals and exit, lists
 * for language and model, and an opening animation in the description area. OnInitialUpdate fills
 * the page from the document and starts the animation. Hovering over a menu button or leaving the
 * page stops it through StopOpeningAnimation, with playing_ as the shared state. A change in
 * either list goes into the document first, after which texts, buttons and lists are drawn from it
 * again and the application's pages are discarded.
 */
#include "rollout_ui/form_select_menu.h"

#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <cstdio>
#include <optional>
#include <utility>

#include "lrc/lrc_reader.h"
#include "platform/message_box.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/language_names.h"
#include "rollout_ui/option_button.h"
#include "rollout_ui/page_index.h"
#include "rollout_ui/page_rules.h"
#include "rollout_ui/resource_chain.h"
#include "rollout_ui/rollout_app.h"

namespace rollout {
namespace {

constexpr int kInstall = 5001, kOptions = 5109, kSettings = 5006, kManual = 5013, kExit = 5008;
constexpr int kMovie = 5097, kDescription = 5039, kBitmaps = 5104, kLanguages = 5034, kModels = 5033;
constexpr UINT kOptionsSlot = 8224, kSmallScreenWarning = 40169;
constexpr int kBitmapInterval = 300;
// What the bitmap animation shows before its first frame.
constexpr UINT kOpeningBitmap = 30058;

constexpr ControlPair kMenuLayout[] = {{5001, 8022}, {5109, 8224}, {5006, 8023}, {5013, 8024}, {5008, 8025},
                                       {5097, 8032}, {5039, 8021}, {5104, 8220}, {5037, 8026}, {5038, 8027},
                                       {5040, 8028}, {5041, 8029}, {5034, 8030}, {5033, 8031}, {0, 0}};
constexpr ControlPair kMenuTexts[] = {{5001, 40035}, {5006, 40036}, {5013, 40037}, {5008, 40013},
                                      {5037, 40038}, {5038, 40039}, {0, 50000},    {0, 0}};
// The description area is listed twice; the later slot wins.
constexpr ControlPair kMenuFonts[] = {{5039, 3}, {5037, 3}, {5038, 3}, {5034, 3}, {5033, 3}, {5039, 2}, {0, 0}};

QLabel* AddLabel(QWidget& page, int id) {
  auto* label = new QLabel(&page);
  label->setObjectName(QString::number(id));
  return label;
}

QComboBox* AddList(QWidget& page, int id) {
  auto* list = new QComboBox(&page);
  list->setObjectName(QString::number(id));
  return list;
}

CInstallerMenuButton<CFormSelectMenu>* AddMenuButton(QWidget& page, int id, UINT normal, UINT selected, UINT focus) {
  auto* button = new CInstallerMenuButton<CFormSelectMenu>(normal, selected, focus);
  button->Attach(id, &page);
  return button;
}

// Keeps a missing string apart from one that exists but is empty, a difference that LoadString
// alone would not show.
std::optional<std::u16string> ResourceText(UINT id) {
  std::u16string text;
  if (!CLrcReader::LoadStringTo(text, id)) return std::nullopt;
  return text;
}

}  // namespace

CFormSelectMenu::CFormSelectMenu() : CFormInstallerBase("CFormSelectMenu", 202, kMenuLayout, kMenuTexts, kMenuFonts) {
  install_ = AddMenuButton(*this, kInstall, 30026, 30025, 30008);
  options_ = AddMenuButton(*this, kOptions, 30060, 30059, 30061);
  // Hidden until ArrangeButtons finds both a place for it in the resources and an option to run.
  options_->hide();
  settings_ = AddMenuButton(*this, kSettings, 30030, 30029, 30007);
  manual_ = AddMenuButton(*this, kManual, 30028, 30027, 30005);
  auto* exit = new CInstallerMiddleButton;
  exit->Attach(kExit, this);

  // The description area: menu buttons write into it while hovered.
  QLabel* description = AddLabel(*this, kDescription);
  description->setWordWrap(true);
  description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  description->setContentsMargins(10, 10, 0, 0);

  movie_ = new CAnimateCtrl(this);
  movie_->setObjectName(QString::number(kMovie));
  movie_->hide();
  // A movie that ends by itself takes the same route as one stopped by the user, so the
  // description area comes back in both cases.
  movie_->onStop = [this] { OnAnimationStop(); };
  bitmaps_ = new CAnimationStaticEx<CFormSelectMenu>(this);
  bitmaps_->setObjectName(QString::number(kBitmaps));
  bitmaps_->hide();

  languages_ = AddList(*this, kLanguages);
  models_ = AddList(*this, kModels);
  AddLabel(*this, 5037)->setBuddy(languages_);
  AddLabel(*this, 5038)->setBuddy(models_);
  AddLabel(*this, 5040);
  AddLabel(*this, 5041);

  QObject::connect(install_, &QAbstractButton::clicked, this, [this] { OnInstall(); });
  QObject::connect(options_, &QAbstractButton::clicked, this, [this] { OnInstallOptions(); });
  QObject::connect(settings_, &QAbstractButton::clicked, this, [this] { OnMachineSettings(); });
  QObject::connect(manual_, &QAbstractButton::clicked, this, [this] { OnManual(); });
  QObject::connect(exit, &QAbstractButton::clicked, this, [this] { OnQuit(); });
  // Qt emits activated only for a choice made by the user. Filling the lists and setting their
  // index from code therefore does not come back here.
  QObject::connect(languages_, &QComboBox::activated, this, [this] { OnLanguageChange(); });
  QObject::connect(models_, &QComboBox::activated, this, [this] { OnModelChange(); });
}

void CFormSelectMenu::OnInitialUpdate(CRolloutDoc* document) {
  CFormInstallerBase::OnInitialUpdate(document);
  if (document == nullptr) return;
  SetDescriptions();
  // Must come before StartOpeningAnimation, which decides between bitmaps and movie by looking at
  // the loaded frames.
  SetupOpeningBitmaps();
  SetFrameTitle();
  FillLanguageList();
  FillModelList();
  StartOpeningAnimation();
  // Both checks note the language and model the page was built with, so that later calls can tell
  // a real change.
  CheckLanguageChanged();
  CheckModelChanged();
  const QSize screen = ScreenSize();
  // Both limits must hold: 800 by 600 brings the warning, 1024 by 600 does not.
  if (screen.width() <= 800 && screen.height() <= 600) ShowMessage(kSmallScreenWarning, MB_ICONWARNING);
}

void CFormSelectMenu::ApplyFonts(std::span<const ControlPair> fonts) {
  // The base applies the font table first; the buttons are not in it and get their fonts here.
  // Being an override, this also serves the renewed call after a language change.
  CFormInstallerBase::ApplyFonts(fonts);
  for (auto* button : {install_, options_, settings_, manual_}) SetButtonFont(button, 0);
  SetButtonFont(static_cast<CCustomBitmapButton*>(Control(kExit)), 1);
}

void CFormSelectMenu::SetupControls() {
  SetDefaultControl(kInstall);
  SetOkCommand(kInstall);
}

void CFormSelectMenu::OnQuit() {
  StopOpeningAnimation();
  if (CRolloutApp* app = CRolloutApp::Current()) app->ExitInstaller();
}

void CFormSelectMenu::LeaveFor(int page) {
  // Stopped before the page change so that no movie or bitmap timer goes on running behind another
  // page.
  StopOpeningAnimation();
  if (CRolloutApp* app = CRolloutApp::Current()) app->GoToPage(page);
}

void CFormSelectMenu::OnInstall() { LeaveFor(kPageAcceptLicense); }
void CFormSelectMenu::OnMachineSettings() { LeaveFor(kPageSetting); }
void CFormSelectMenu::OnManual() { LeaveFor(kPageManual); }

void CFormSelectMenu::OnInstallOptions() {
  StopOpeningAnimation();
  if (GetDocument() == nullptr) return;
  // The result doubles as a text id: the two known failures are shown as messages under that id,
  // and other values pass silently.
  switch (const DWORD text = RunFirstOption(GetDocument()->Options())) {
    case kOptionAlreadyRunningId:
      ShowMessage(text, MB_ICONINFORMATION);
      break;
    case kOptionCannotLaunchId:
      ShowMessage(text, MB_ICONERROR);
      break;
    default:
      break;
  }
}

void CFormSelectMenu::OnLanguageChange() {
  // Has to come first, because the steps after it load their strings through the language chosen
  // here. The language list is refilled too, as the names in it are themselves translated.
  ApplyLanguage();
  ApplyTexts(kMenuTexts);
  ApplyFonts(kMenuFonts);
  SetDescriptions();
  FillLanguageList();
  SetFrameTitle();
  update();
}

void CFormSelectMenu::OnModelChange() {
  ApplyModel();
  // The new model may offer other settings, so the buttons are arranged again along with their
  // descriptions.
  SetDescriptions();
  update();
}

void CFormSelectMenu::OnAnimationStop() { StopOpeningAnimation(); }

void CFormSelectMenu::SetDescriptions() {
  CRolloutDoc* document = GetDocument();
  if (document == nullptr) return;
  const auto& options = document->Options().Options();
  // The entry pointer is tested as well, since an option may exist without one.
  if (!options.empty() && options.front().entry != nullptr) {
    options_->setText(platform::gui::Q(CLrcReader::LoadString(options.front().entry->nameId)));
  }
  install_->SetDescriptionId(kDescription, 40040);
  settings_->SetDescriptionId(kDescription, 40041);
  manual_->SetDescriptionId(kDescription, 40042);
  if (!options.empty() && options.front().entry != nullptr) {
    options_->SetDescriptionId(kDescription, options.front().entry->descriptionId);
  } else {
    // Clears the text of an option button that has nothing to describe, so that nothing from an
    // earlier model or language remains.
    options_->SetDescription(0, QString());
  }
  for (auto* button : {install_, options_, settings_, manual_}) {
    button->owner = this;
    // Entering a button stops the animation, which brings back the description area that the
    // button writes into. Without this the text would go to a hidden label.
    button->enter = &CFormSelectMenu::StopOpeningAnimation;
    button->leave = nullptr;
  }
  ArrangeButtons();
}

void CFormSelectMenu::ArrangeButtons() {
  CRolloutDoc* document = GetDocument();
  if (document == nullptr) return;
  const CInstallerModuleManager& modules = document->Modules();
  // One module for either connection is enough to offer the installation.
  const bool installShown = modules.NetworkList().Count() > 0 || modules.LocalList().Count() > 0;
  const bool manualShown = document->Media().GetManualCount() > 0;
  const CConfigFileHandler::Device* device = document->Config().DeviceAt(document->Devices().GetSelectedIndex());
  // No selected device means no settings button; otherwise the device's own deviceSetting value
  // decides.
  const bool settingsShown = device != nullptr && device->deviceSetting != 0;
  // Without a place for it the option button stays as the template has it: hidden.
  if (CLrcReader::HasString(kOptionsSlot)) options_->setVisible(!document->Options().IsEmpty());
  install_->setVisible(installShown);
  manual_->setVisible(manualShown);
  settings_->setVisible(settingsShown);

  const StringLookup layout = [](UINT id) { return LoadLayoutString(CurrentLanguageModule(), id); };
  // Visibility is settled before this call because the places depend on it. The option button is
  // asked with isHidden, since isVisible is also false for as long as the page itself is not on
  // screen.
  const MenuSlots places =
      ArrangeMenuSlots(installShown, !options_->isHidden(), settingsShown, manualShown, ResourceText, layout);
  const std::pair<UINT, QWidget*> moves[] = {
      {places.manual, manual_}, {places.settings, settings_}, {places.options, options_}};
  for (const auto& [place, button] : moves) {
    // Place 0 means that the button stays where it is. The install button is not in the list and
    // so never moves here.
    if (place != 0) SetControlRect(place, button);
  }
}

void CFormSelectMenu::SetupOpeningBitmaps() {
  if (GetDocument() == nullptr) return;
  // The still picture is set even if there is no folder with frames.
  bitmaps_->setPixmap(QPixmap::fromImage(LoadInstallerBitmap(kOpeningBitmap)));
  const std::u16string folder = GetDocument()->Media().GetOpeningFolder();
  // Without a folder no frames are loaded, and StartOpeningAnimation turns to the movie instead.
  if (folder.empty()) return;
  bitmaps_->SetBitmapDirectory(folder);
  bitmaps_->owner = this;
  bitmaps_->ended = &CFormSelectMenu::StopOpeningAnimation;
  bitmaps_->loop = 0;
}

void CFormSelectMenu::StartOpeningAnimation() {
  QWidget* description = Control(kDescription);
  // Frames take precedence over the movie. If there are none and no movie can be opened, the
  // description stays visible and playing_ stays false, so a later stop has nothing to do.
  if (bitmaps_->Frames().empty()) {
    description->show();
    const std::u16string path = GetDocument() != nullptr ? GetDocument()->Media().GetOpeningMovie() : u"";
    if (!path.empty()) {
      if (movie_->Open(path)) {
        // Set before Play so that a stop reported during the call is not ignored by
        // StopOpeningAnimation.
        playing_ = true;
        movie_->Play(0, -1, 1);
        movie_->show();
        description->hide();
      } else {
        std::fprintf(stderr, "Rollout: the opening movie %s is not shown: %s\n", platform::WideToUtf8(path).c_str(),
                     movie_->LastError().c_str());
      }
    }
    bitmaps_->hide();
    return;
  }
  bitmaps_->interval = kBitmapInterval;
  bitmaps_->StartAnimation();
  playing_ = true;
  description->hide();
  bitmaps_->show();
  movie_->hide();
}

void CFormSelectMenu::StopOpeningAnimation() {
  // Several handlers call this without knowing whether something plays. Apart from saving work,
  // the test ends the recursion from the movie's stop report.
  if (!playing_) return;
  // Cleared first: stopping the movie reports its stop, which comes back here.
  playing_ = false;
  movie_->Stop();
  movie_->Close();
  movie_->hide();
  // Movie and bitmaps are both stopped, as playing_ does not tell which of them was running.
  bitmaps_->StopAnimation();
  bitmaps_->hide();
  Control(kDescription)->show();
}

void CFormSelectMenu::SetFrameTitle() {
  if (CRolloutApp* app = CRolloutApp::Current()) app->SetMainTitle();
}

void CFormSelectMenu::FillLanguageList() {
  CRolloutDoc* document = GetDocument();
  languages_->clear();
  if (document == nullptr) return;
  LanguageSelection& language = document->Language();
  // The current language is compared by its displayed name, not by its id. A language without a
  // known name leaves the string empty, and no row is then matched.
  const auto currentId = LanguageNameId(language.GetLangId());
  const QString current = currentId ? platform::gui::Q(CLrcReader::LoadString(*currentId)) : QString();
  std::vector<LANGID> media;
  for (std::size_t i = 0; i < document->Config().GetLanguageCount(); ++i) {
    media.push_back(document->Config().LanguageAt(i)->langId);
  }
  const auto items = LanguageListItems(
      media, [](UINT id) { return CLrcReader::LoadString(id); },
      [&language](LANGID id) { return platform::ToUpper(language.GetCodeForLangId(id)); });
  for (const LanguageItem& item : items) {
    const QString name = platform::gui::Q(item.name);
    // The language id travels with the row as item data, which ApplyLanguage reads back.
    languages_->addItem(name, item.langId);
    if (!current.isEmpty() && name.compare(current, Qt::CaseInsensitive) == 0) {
      languages_->setCurrentIndex(languages_->count() - 1);
      // Two ids can share one name. If the document holds an id that the list carries under
      // another id with the same name, the document is moved to the listed one, so that box and
      // document agree.
      if (item.langId != language.GetLangId()) language.SelectByLangId(item.langId);
    }
  }
}

void CFormSelectMenu::FillModelList() {
  CRolloutDoc* document = GetDocument();
  models_->clear();
  if (document == nullptr) return;
  const QString selected = platform::gui::Q(document->Devices().GetSelectedKey());
  for (std::size_t i = 0; i < document->Config().GetDeviceCount(); ++i) {
    const QString key = platform::gui::Q(document->Devices().GetDeviceKey(i));
    models_->addItem(key);
    // Keys are matched without regard to case. If none matches, the box stays on its first row,
    // which Qt selects when an item is added to an empty list.
    if (key.compare(selected, Qt::CaseInsensitive) == 0) models_->setCurrentIndex(models_->count() - 1);
  }
}

void CFormSelectMenu::ApplyLanguage() {
  CRolloutDoc* document = GetDocument();
  // An index of -1 means that the list is empty and there is nothing to apply.
  if (document == nullptr || languages_->currentIndex() < 0) return;
  const auto langId = static_cast<LANGID>(languages_->currentData().toUInt());
  // Choosing the entry already in force also emits activated; this spares the reload in that case.
  if (langId == document->Language().GetLangId()) return;
  document->Language().SelectByLangId(langId);
  // The reload reads the language from the document, so the selection has to be made before it.
  document->ReloadForLanguage();
  CheckLanguageChanged();
}

void CFormSelectMenu::ApplyModel() {
  CRolloutDoc* document = GetDocument();
  if (document == nullptr || models_->currentIndex() < 0) return;
  const std::u16string key = models_->currentText().toStdU16String();
  // An empty name or the model already selected changes nothing, which avoids a reload for a
  // repeated choice.
  if (key.empty() || key == document->Devices().GetSelectedKey()) return;
  document->Devices().SelectByName(key.c_str());
  document->ReloadForDevice();
  CheckModelChanged();
}

void CFormSelectMenu::CheckLanguageChanged() {
  if (GetDocument() == nullptr || GetDocument()->Language().GetLangId() == seenLangId_) return;
  // The new value is noted before the pages go, so a repeated check for the same language does
  // nothing. Callers go on using this page afterwards, so DestroyPages must leave it alive.
  seenLangId_ = GetDocument()->Language().GetLangId();
  if (CRolloutApp* app = CRolloutApp::Current()) app->DestroyPages();
}

void CFormSelectMenu::CheckModelChanged() {
  // Compares the device index, where ApplyModel compares the key. A selection by name that did not
  // change the index therefore leaves the pages in place.
  if (GetDocument() == nullptr || GetDocument()->Devices().GetSelectedIndex() == seenDevice_) return;
  seenDevice_ = GetDocument()->Devices().GetSelectedIndex();
  if (CRolloutApp* app = CRolloutApp::Current()) app->DestroyPages();
}

}  // namespace rollout
