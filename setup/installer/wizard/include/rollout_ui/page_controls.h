#pragma once

// The controls the pages make in code, named by their ids, and the page moves their buttons make.
#include <QLabel>
#include <QObject>
#include <QRadioButton>
#include <functional>
#include <initializer_list>

#include "rollout_ui/form_installer_base.h"

namespace rollout {

QLabel* AddLabel(QWidget& page, int id, bool wrap = false);
QRadioButton* AddRadio(QWidget& page, int id);

// A bitmap button of kind `Button` as control `id`, running `onClick` when clicked.
template <class Button>
Button* AddButton(QWidget& page, int id, const std::function<void()>& onClick) {
  auto* button = new Button;
  button->Attach(id, &page);
  if (onClick) QObject::connect(button, &QAbstractButton::clicked, &page, onClick);
  return button;
}

// "< Back" (5022), storing the page first when `storeFirst`; Cancel (5008) asks before quitting.
void AddBackButton(CFormInstallerBase& page, bool storeFirst);
void AddCancelButton(CFormInstallerBase& page);
// The caption font of the page's bitmap buttons `ids`.
void SetButtonFonts(CFormInstallerBase& page, std::initializer_list<int> ids, int slot = 1);
// Moves the wizard to page `index`; ends the installer.
void GoTo(int index);
void ExitWizard();

}  // namespace rollout
