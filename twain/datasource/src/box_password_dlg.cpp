/*
 * Asks for a box password in a modal dialog and returns the leading digits of what was typed.
 * AskBoxPassword checks the thread, has CreateBoxPasswordDialog build the widgets, runs the dialog
 * and passes the text to BoxPasswordFromText. No value means the dialog was cancelled or could not
 * be shown, while an empty string means it was accepted without a leading digit.
 */
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "platform/gui_thread.h"
#include "twain_datasource/box_password.h"
#include "twain_datasource/dialog_text.h"

namespace tavds {
namespace {

// CreateBoxPasswordDialog picks these rows by position, so a new row belongs at the end.
constexpr DialogText kTexts[] = {{"", 20500, "TWAIN Box Password"},
                                 {"1057", 20501, "&Password:"},
                                 {"1092", 20504, "[0001-9999]"},
                                 {"IDOK", 20502, "&OK"},
                                 {"IDCANCEL", 20503, "&Cancel"}};

}  // namespace

// Stops at the first character that is not a digit: "12a4" gives "12" and "a123" gives an empty
// string.
std::string BoxPasswordFromText(std::string_view typed) {
  std::string password;
  for (char c : typed) {
    if (c < '0' || c > '9') break;
    password += c;
  }
  return password;
}

QWidget* CreateBoxPasswordDialog(QWidget* parent) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName("CBoxPasswordDlg");
  dialog->setWindowTitle(DialogTextOf(kTexts[0]));
  auto* layout = new QGridLayout(dialog);
  auto* label = new QLabel(DialogTextOf(kTexts[1]), dialog);
  label->setObjectName(kTexts[1].control);
  auto* field = new QLineEdit(dialog);
  // AskBoxPassword finds the field again by this object name, so both places must change together.
  field->setObjectName("1006");
  field->setMaxLength(4);
  field->setEchoMode(QLineEdit::Password);
  label->setBuddy(field);
  auto* hint = new QLabel(DialogTextOf(kTexts[2]), dialog);
  hint->setObjectName(kTexts[2].control);
  auto* buttons = new QDialogButtonBox(dialog);
  auto* ok = buttons->addButton(DialogTextOf(kTexts[3]), QDialogButtonBox::AcceptRole);
  ok->setObjectName(kTexts[3].control);
  ok->setDefault(true);
  auto* cancel = buttons->addButton(DialogTextOf(kTexts[4]), QDialogButtonBox::RejectRole);
  cancel->setObjectName(kTexts[4].control);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addWidget(label, 0, 0);
  layout->addWidget(field, 0, 1);
  layout->addWidget(hint, 1, 1);
  layout->addWidget(buttons, 2, 0, 1, 2);
  return dialog;
}

std::optional<std::string> AskBoxPassword(HWND owner) {
  // Qt widgets may be used only on the GUI thread, so a call from another thread ends here.
  if (!platform::gui::HasGuiThread() || !platform::gui::OnGuiThread()) return std::nullopt;
  const std::unique_ptr<QWidget> widget(CreateBoxPasswordDialog(LiveWidget(owner)));
  // The cast relies on CreateBoxPasswordDialog making a QDialog behind its QWidget pointer.
  auto* dialog = static_cast<QDialog*>(widget.get());
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  return BoxPasswordFromText(dialog->findChild<QLineEdit*>("1006")->text().toStdString());
}

}  // namespace tavds
