/*
 * Shows the page where the user gives the network address and port of a device. The address
 * controls live in the helper fields_, which this page asks to load, save and search, while the
 * page itself handles the shortcut check box and the buttons. Values pass from the document to the
 * controls in LoadFromDocument and back in SaveToDocument, and Next validates what was stored
 * before it moves on.
 */
#include "rollout_ui/network_input_ip.h"

#include <QCheckBox>

#include "platform/message_box.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/install_page_strings.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/page_controls.h"
#include "rollout_ui/step_filter.h"

namespace rollout {
namespace {

constexpr int kNext = 5021, kBack = 5022, kCancel = 5008, kSearch = 5016, kShortcut = 5093;
constexpr UINT kInvalidAddress = 40166;

constexpr ControlPair kLayout[] = {{5039, 8121}, {5040, 8122}, {5041, 8123}, {5075, 8114}, {5076, 8115}, {5064, 8116},
                                   {5102, 8117}, {5103, 8118}, {5016, 8119}, {5093, 8120}, {5047, 8124}, {5077, 8125},
                                   {5022, 8002}, {5021, 8003}, {5008, 8004}, {0, 0}};
// The {0, 0} pair closes each table. The row before it here also begins with 0 but carries a text
// id, so a zero first number alone does not mark the end.
constexpr ControlPair kTexts[] = {{5075, 40055}, {5076, 40056}, {5021, 40010}, {5022, 40009}, {5008, 40011},
                                  {5016, 40018}, {5093, 40057}, {0, 50000},    {0, 0}};
constexpr ControlPair kFonts[] = {{5075, 3}, {5076, 3}, {5064, 3}, {5102, 3}, {5103, 3}, {5093, 3}, {0, 0}};

}  // namespace

CFormNetworkInputIP::CFormNetworkInputIP()
    : CFormInstallerProgressView("CFormNetworkInputIP", 209, kLayout, kTexts, kFonts), fields_(*this) {
  RegisterInstallPageStrings();
  for (int id : {5039, 5040, 5041, 5047, 5077}) AddLabel(*this, id);
  AddLabel(*this, 5075, true);
  AddLabel(*this, 5076, true);
  shortcut_ = new QCheckBox(this);
  shortcut_->setObjectName(QString::number(kShortcut));
  // True makes Back store the inputs first, so they are still there when the user returns.
  AddBackButton(*this, true);
  AddButton<CInstallerMiddleButton>(*this, kNext, [this] { OnNext(); });
  AddCancelButton(*this);
  AddButton<CInstallerShortButton>(*this, kSearch, [this] { OnSearch(); });
  fields_.PortEdit()->onKillFocus = [this] { OnPortKillFocus(); };
}

void CFormNetworkInputIP::SetupControls() {
  SetButtonFonts(*this, {kNext, kBack, kCancel, kSearch});
  SetDefaultControl(kNext);
  SetOkCommand(kNext);
  CRolloutDoc& document = *GetDocument();
  const auto* device = document.Config().DeviceAt(document.Devices().GetSelectedIndex());
  // The check box shows when a device is selected and its informationServer is nonzero. Without a
  // selection it is hidden, but its checked state is still loaded and saved.
  shortcut_->setVisible(device != nullptr && device->informationServer != 0);
}

void CFormNetworkInputIP::LoadFromDocument() {
  const InstallChoices& choices = GetDocument()->Choices();
  fields_.Load(choices);
  shortcut_->setChecked(choices.printerShortcut != 0);
}

bool CFormNetworkInputIP::SaveToDocument() {
  if (GetDocument() == nullptr) return false;
  InstallChoices& choices = GetDocument()->Choices();
  fields_.Save(choices);
  choices.printerShortcut = shortcut_->isChecked() ? 1 : 0;
  return true;
}

std::vector<UINT> CFormNetworkInputIP::GetSteps() { return FilterSteps(kNetworkInstallSteps); }
UINT CFormNetworkInputIP::GetCurrentStep() { return kStepSetup; }

void CFormNetworkInputIP::OnNext() {
  // The check below reads the document, not the controls, so saving has to come first. A rejected
  // address therefore stays in the document while the user corrects it.
  if (!SaveToDocument()) return;
  if (!GetDocument()->Choices().deviceAddress.IsValid()) {
    ShowMessage(kInvalidAddress, MB_ICONERROR);
    return;
  }
  // Index 5 is the network confirmation page in CreatePage.
  GoTo(5);
}

void CFormNetworkInputIP::OnSearch() {
  if (GetDocument() != nullptr) fields_.Search(*GetDocument(), GetDocument()->Choices().httpPort);
}

void CFormNetworkInputIP::OnPortKillFocus() {
  if (GetDocument() != nullptr) fields_.OnPortKillFocus(GetDocument()->Choices().httpPort);
}

}  // namespace rollout
