#pragma once

// The connection and installation type pages: two radio buttons with a picture each, and the
// rule that picks the page after them.
#include <QPixmap>

#include "rollout_ui/form_installer_base.h"
#include "rollout_ui/page_rules.h"

class QCheckBox;
class QRadioButton;

namespace rollout {

class CRolloutDoc;

// Shows bitmap `id` of the current resource module in control 5074.
void SetPagePicture(CFormInstallerBase& page, UINT id);

class CFormSelectConnection : public CFormInstallerBase {
 public:
  CFormSelectConnection();
  void SetupControls() override;
  void LoadFromDocument() override;
  bool SaveToDocument() override;
  void OnNext();

 private:
  QRadioButton* local_ = nullptr;
  QRadioButton* network_ = nullptr;
  QCheckBox* kit_ = nullptr;  // the kit of the device's information server
};

class CFormSelectInstallation : public CFormInstallerBase {
 public:
  CFormSelectInstallation();
  void SetupControls() override;
  void LoadFromDocument() override;
  bool SaveToDocument() override;
  void OnNext();

 private:
  QRadioButton* typical_ = nullptr;
  QRadioButton* custom_ = nullptr;
};

ConnectionFacts ConnectionFactsOf(CRolloutDoc& document);
InstallationFacts InstallationFactsOf(CRolloutDoc& document);

}  // namespace rollout
