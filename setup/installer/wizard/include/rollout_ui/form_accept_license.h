#pragma once

// The licence page: the media's licence, as RTF in a rich text view or as UTF-16 text in the
// page's edit, with "I agree", "I disagree", "< Back" and, when the media has one, "Readme".
#include <string>

#include "rollout_ui/form_installer_base.h"

class QTextEdit;

namespace rollout {

class CFormAcceptLicense : public CFormInstallerBase {
 public:
  CFormAcceptLicense();

  void OnInitialUpdate(CRolloutDoc* document) override;
  void ApplyFonts(std::span<const ControlPair> fonts) override;
  void SetupControls() override;
  void LoadFromDocument() override;

  void OnAgree();
  void OnDisagree();
  void OnReadme();
  void UpdateReadmeButton();
  // The first of the media's two licence candidates that loads, by its extension.
  void LoadLicenseText();
  bool LoadRtfLicense(const std::u16string& path);
  bool LoadTextLicense(const std::u16string& path);

 private:
  QTextEdit* text_;
  QTextEdit* rich_ = nullptr;  // made for an RTF licence
};

}  // namespace rollout
