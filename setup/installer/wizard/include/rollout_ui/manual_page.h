#pragma once

// The manual page: one button per manual of the medium (as many as the page has buttons), each
// explaining itself in the description area while hovered and opening its manual; and the PDF
// viewer's setup when a manual is a PDF document and the medium carries a viewer setup.
#include <array>

#include "rollout_ui/form_installer_base.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/menu_controls.h"

namespace rollout {

template <class Page>
class CInstallerManualButton : public CInstallerMenuButton<Page> {
 public:
  using CInstallerMenuButton<Page>::CInstallerMenuButton;
};

class CFormManual : public CFormInstallerBase {
 public:
  // The controls of the nine manual places, in order; the page has the first six.
  static constexpr std::array<int, 9> kManualControls = {5066, 5067, 5068, 5069, 5070, 5072, 5106, 5107, 5108};
  static constexpr int kPdfViewerButton = 5082;

  CFormManual();
  void OnInitialUpdate(CRolloutDoc* document) override;
  void SetupControls() override;
  // Captions, descriptions and fonts of the buttons from the document's manuals; the PDF viewer
  // button hidden unless a PDF manual and a viewer setup are on the medium.
  void SetupManualButtons();
  void OnManualButton(int index);
  // Starts the viewer's setup program of the medium.
  void OnPdfViewer();

 private:
  std::array<CInstallerManualButton<CFormManual>*, 9> buttons_{};
  CInstallerBaseButton* pdfViewer_ = nullptr;
};

}  // namespace rollout
