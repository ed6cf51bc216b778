/*
 * Builds the About box in code from the running program's version resource and the localized
 * string file. The constructor finds the program's path, reads the version record from it, and
 * then creates the labels, the OK button, the title and the fixed size in dialog units.
 */
#include "UI/AboutDlg.h"

#include <QLabel>
#include <QPushButton>

#include "UI/FileVersionInfo.h"
#include "UI/Icons.h"
#include "UI/Resources.h"
#include "UI/Strings.h"
#include "UI/Utility.h"
#include "lrc/lrc_reader.h"
#include "platform/dialog_units.h"
#include "platform/module.h"
#include "platform/text.h"

namespace Watchpost::UI {
namespace {

constexpr std::size_t kMaxModulePath = 520;
constexpr DWORD kInsufficientBuffer = 122;  // ERROR_INSUFFICIENT_BUFFER

// An empty path keeps the last error as the lookup left it; a path of 520 characters or more sets
// its own error first, so 519 is the longest one accepted.
std::u16string ProgramPath() {
  const std::u16string path = platform::Utf8ToWide(platform::ModulePath(nullptr).string());
  if (path.empty()) BOOST_THROW_EXCEPTION(SystemError());
  if (path.size() >= kMaxModulePath) {
    SetLastError(kInsufficientBuffer);
    BOOST_THROW_EXCEPTION(SystemError());
  }
  return path;
}

}  // namespace

AboutDlg::AboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutDlg");
  // Read before the controls are made, because a failure here throws and the labels below need the
  // values.
  const FileVersionInfo version(ProgramPath());
  const auto label = [this](const char* name, int x, int y, int width, int height, const std::u16string& text) {
    auto* control = new QLabel(this);
    control->setObjectName(name);
    control->setTextFormat(Qt::PlainText);
    control->setText(QString::fromStdU16String(text));
    platform::gui::PlaceByDialogUnits(*control, x, y, width, height);
    return control;
  };
  // The label is placed first, since the pixmap is then requested in the label's final pixel size.
  QLabel* icon = label("IDR_MAINFRAME", 11, 17, 20, 20, {});
  icon->setPixmap(LoadIconResource(resources::IDR_MAINFRAME).pixmap(icon->size()));
  label("1110", 40, 10, 130, 8, u"KVO Watchpost");
  label("1111", 40, 22, 130, 8, u"Version " + version.GetFileVersion());
  label("1113", 40, 34, 130, 8, u"Language " + CLrcReader::GetVersion());
  label("1112", 40, 46, 130, 8, version.GetLegalCopyright());
  auto* ok = new QPushButton(this);
  ok->setObjectName("IDOK");
  ok->setText("OK");
  ok->setDefault(true);
  platform::gui::PlaceByDialogUnits(*ok, 178, 7, 50, 14);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  setWindowTitle(QString::fromStdU16String(LoadLrcString(resources::IDS_ABOUT_TITLE)));
  SetWindowIcon(*this);
  setFixedSize(platform::gui::DialogUnitRect(*this, 0, 0, 235, 62).size());
}

}  // namespace Watchpost::UI
