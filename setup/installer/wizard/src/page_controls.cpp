/*
 * Supplies the pages with shared building blocks for labels, radio buttons, Back and Cancel, and
 * with shortcuts to the application's navigation. Each new label or radio button belongs to its
 * page through Qt parenting and carries its numeric id as object name. Navigation goes through
 * CRolloutApp::Current() and does nothing when there is no application object.
 */
#include "rollout_ui/page_controls.h"

#include "rollout_ui/custom_bitmap_button.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/rollout_app.h"

namespace rollout {

QLabel* AddLabel(QWidget& page, int id, bool wrap) {
  auto* label = new QLabel(&page);
  label->setObjectName(QString::number(id));
  label->setWordWrap(wrap);
  return label;
}

QRadioButton* AddRadio(QWidget& page, int id) {
  auto* radio = new QRadioButton(&page);
  radio->setObjectName(QString::number(id));
  return radio;
}

void AddBackButton(CFormInstallerBase& page, bool storeFirst) {
  AddButton<CInstallerMiddleButton>(page, 5022, [&page, storeFirst] {
    // The result is ignored on purpose of navigation: Back works even if nothing could be stored.
    if (storeFirst) page.SaveToDocument();
    if (CRolloutApp* app = CRolloutApp::Current()) app->Back();
  });
}

void AddCancelButton(CFormInstallerBase& page) {
  AddButton<CInstallerMiddleButton>(page, 5008, [&page] { page.OnQuit(); });
}

void SetButtonFonts(CFormInstallerBase& page, std::initializer_list<int> ids, int slot) {
  for (int id : ids) page.SetButtonFont(dynamic_cast<CCustomBitmapButton*>(page.Control(id)), slot);
}

void GoTo(int index) {
  if (CRolloutApp* app = CRolloutApp::Current()) app->GoToPage(index);
}

void ExitWizard() {
  if (CRolloutApp* app = CRolloutApp::Current()) app->ExitInstaller();
}

}  // namespace rollout
