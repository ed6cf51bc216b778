/*
 * Lets the user enter or search for a device address and HTTP port and open that address in the
 * default program. The constructor ties the buttons and the port edit to handlers that move values
 * between fields_ and the document's install choices. Handlers do nothing while the page has no
 * document. Showing and hiding the page both load the fields from the choices again.
 */
#include "rollout_ui/form_setting.h"

#include "platform/launcher.h"
#include "platform/text.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/device_address.h"
#include "rollout_ui/install_page_strings.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/page_controls.h"

namespace rollout {
namespace {

constexpr int kBack = 5022, kCancel = 5008, kSearch = 5016, kDisplay = 5073;

// Each pair couples a control id with a position string id: 5016 takes 8189, registered as
// "440,218,90,30".
constexpr ControlPair kLayout[] = {{5022, 8002}, {5008, 8004}, {5077, 8186}, {5078, 8187}, {5064, 8188},
                                   {5016, 8189}, {5073, 8190}, {5075, 8191}, {5076, 8192}, {5040, 8193},
                                   {5047, 8194}, {5041, 8195}, {5103, 8218}, {5102, 8219}, {0, 0}};
constexpr ControlPair kTexts[] = {{5075, 40094}, {5076, 40095}, {5022, 40009}, {5008, 40011},
                                  {5016, 40018}, {5073, 40020}, {0, 50000},    {0, 0}};
constexpr ControlPair kFonts[] = {{5075, 3}, {5076, 3}, {5064, 3}, {5103, 3}, {5102, 3}, {0, 0}};

}  // namespace

CFormSetting::CFormSetting() : CFormInstallerBase("CFormSetting", 208, kLayout, kTexts, kFonts), fields_(*this) {
  // The string table is a function-local static, so it is registered once however many pages call
  // this.
  RegisterInstallPageStrings();
  for (int id : {5040, 5041, 5047, 5077, 5078}) AddLabel(*this, id);
  AddLabel(*this, 5075, true);
  AddLabel(*this, 5076, true);
  AddBackButton(*this, true);
  AddCancelButton(*this);
  AddButton<CInstallerShortButton>(*this, kSearch, [this] { OnSearch(); });
  AddButton<CInstallerShortButton>(*this, kDisplay, [this] { OnDisplay(); });
  // The document is looked up when focus leaves the edit, not captured here, because it may still
  // be null during construction.
  fields_.PortEdit()->onKillFocus = [this] {
    if (GetDocument() != nullptr) fields_.OnPortKillFocus(GetDocument()->Choices().httpPort);
  };
}

void CFormSetting::SetupControls() {
  SetButtonFonts(*this, {kBack, kCancel, kSearch, kDisplay});
  SetDefaultControl(kSearch);
}

void CFormSetting::LoadFromDocument() {
  if (GetDocument() != nullptr) fields_.Load(GetDocument()->Choices());
}

// Succeeds even without a document, so a missing one does not count as a failed save.
bool CFormSetting::SaveToDocument() {
  if (GetDocument() != nullptr) fields_.Save(GetDocument()->Choices());
  return true;
}

void CFormSetting::OnDisplay() {
  if (GetDocument() == nullptr) return;
  InstallChoices& choices = GetDocument()->Choices();
  // The port is stored before the URL is built, so the page opens with the value just typed. The
  // address is read straight from the fields and is not stored here.
  choices.httpPort = PortToStore(fields_.PortEdit()->text().toStdU16String(), choices.httpPort);
  platform::OpenWithDefaultProgram(platform::WideToUtf8(DeviceAdminUrl(fields_.Address(), choices.httpPort)));
}

void CFormSetting::OnSearch() {
  if (GetDocument() != nullptr) fields_.Search(*GetDocument(), GetDocument()->Choices().httpPort);
}

void CFormSetting::showEvent(QShowEvent* event) {
  CFormInstallerBase::showEvent(event);
  LoadFromDocument();
}

void CFormSetting::hideEvent(QHideEvent* event) {
  CFormInstallerBase::hideEvent(event);
  LoadFromDocument();
}

}  // namespace rollout
