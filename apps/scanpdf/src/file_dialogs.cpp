/*
 * Asks the user for a file or folder and fills dialogs with texts in the chosen language.
 * RunFileDialog hands a request to the installed hook, or to a Qt dialog when there is none. The
 * text functions look up controls by their number, which serves as the widget's object name, and
 * take the words from the language resources.
 */
#include "pagemill/file_dialogs.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>

#include <mutex>

namespace pagemill {
namespace {

// The mutex guards the hook, which may be replaced while another thread asks for a dialog.
struct Hook {
  std::mutex mutex;
  FileDialogHook hook;
};

Hook& TheHook() {
  static Hook hook;
  return hook;
}

// Gives the form Qt parses, as in "TIFF Files (*.tif *.tiff)".
QString FilterOf(const SaveType& type) {
  QStringList globs;
  for (const std::u16string& glob : type.globs) globs << QString::fromStdU16String(glob);
  return QString::fromStdU16String(type.name) + " (" + globs.join(' ') + ")";
}

std::optional<FileDialogAnswer> RunQtDialog(const FileDialogRequest& request) {
  QFileDialog dialog(request.owner);
  dialog.setObjectName("QFileDialog");
  // Set before the other properties, because Qt expects this option ahead of them.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setDirectory(QString::fromStdU16String(request.initialFolder));
  QStringList filters;
  if (request.kind == FileDialogRequest::Kind::kFolder) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the save asks itself
    for (const SaveType& type : request.types) filters << FilterOf(type);
    dialog.setNameFilters(filters);
    // A name typed without extension takes the chosen type's.
    const auto suffixOf = [&request](int index) {
      // Qt wants the suffix without its dot, so ".tif" becomes "tif"; an index outside the list
      // falls back to pdf.
      return index >= 0 && index < static_cast<int>(request.types.size())
                 ? QString::fromStdString(request.types[static_cast<std::size_t>(index)].extension.substr(1))
                 : QString("pdf");
    };
    // The request counts types from 1; 0 also selects the first.
    const int selected = std::max(0, request.selectedType - 1);
    if (selected < filters.size()) dialog.selectNameFilter(filters[selected]);
    dialog.setDefaultSuffix(suffixOf(selected));
    // Keeps the suffix in step when the user switches the type. The captured locals stay valid
    // because the dialog runs inside this function.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filters.indexOf(filter))); });
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  FileDialogAnswer answer;
  answer.path = dialog.selectedFiles().front().toStdU16String();
  // Back to counting from 1. A folder dialog has no filters, so indexOf gives -1 and the answer is
  // type 1.
  answer.type = std::max<int>(0, filters.indexOf(dialog.selectedNameFilter())) + 1;
  return answer;
}

}  // namespace

// Returns the hook that was installed before, so the caller can put it back later.
FileDialogHook SetFileDialogHook(FileDialogHook hook) {
  std::lock_guard lock(TheHook().mutex);
  std::swap(TheHook().hook, hook);
  return hook;
}

std::optional<FileDialogAnswer> RunFileDialog(const FileDialogRequest& request) {
  FileDialogHook hook;
  {
    // The hook is copied under the lock and called after its release; otherwise a hook that calls
    // SetFileDialogHook would deadlock, and other threads would wait as long as the dialog is
    // open.
    std::lock_guard lock(TheHook().mutex);
    hook = TheHook().hook;
  }
  return hook ? hook(request) : RunQtDialog(request);
}

void ApplyDialogTexts(QWidget& dialog, const DialogTextTable& table) {
  SetDialogTexts(table, [&dialog](int control, const std::u16string& text) {
    const QString value = QString::fromStdU16String(text);
    if (control == 0) {
      dialog.setWindowTitle(value);
      return;
    }
    // A control the dialog does not have gives null, which fails each cast below, so its text is
    // skipped.
    QWidget* widget = dialog.findChild<QWidget*>(QString::number(control));
    if (auto* label = qobject_cast<QLabel*>(widget))
      label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
      button->setText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
      group->setTitle(value);
  });
}

// The version label is filled by hand because its text is composed at run time and has no entry in
// the table.
void SetAboutTexts(QWidget& dialog) {
  if (auto* language = dialog.findChild<QLabel*>("1122"))
    language->setText(QString::fromStdU16String(LanguageVersionText()));
  ApplyDialogTexts(dialog, kAboutTexts);
}

}  // namespace pagemill
