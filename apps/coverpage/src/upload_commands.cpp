/*
 * Renders the page to an image file for upload and runs the address and upload dialogs. The server
 * address and the image path are shared through UploadServer(). RenderUploadPage leaves the
 * finished file's path there, and the next rendering or the end of the view removes that file.
 */
#include <QVariant>

#include "leafwright/draw_view.h"
#include "leafwright/editor_state.h"
#include "leafwright/ip_address_dlg.h"
#include "leafwright/page_image.h"
#include "leafwright/upload_dlg.h"
#include "leafwright/upload_settings.h"

namespace leafwright {

namespace {

void RemoveFile(const std::filesystem::path& file) {
  std::error_code ignored;
  if (!file.empty()) std::filesystem::remove(file, ignored);
}

// The view's page image file goes with the view.
void RemoveImageWithView(CDrawView& view) {
  // The property marks the view, so repeated renderings connect the clean-up once. The path is
  // read when the view is destroyed, so the latest image is the one removed.
  if (view.property("leafwright.uploadImage").toBool()) return;
  view.setProperty("leafwright.uploadImage", true);
  QObject::connect(&view, &QObject::destroyed, [] { RemoveFile(UploadServer().imagePath); });
}

}  // namespace

int RenderUploadPage(CDrawView& view, const std::filesystem::path& folder) {
  RemoveImageWithView(view);
  CPageImage image;
  // No selection handles in the image; the page from its top-left corner.
  Editor().SelectionList.clear();
  view.ScrollToPosition({0, 0});
  view.SetUploadRendering(true);
  const bool drawn = DrawUploadPage(view.GetDocument(), image);
  view.SetUploadRendering(false);

  std::filesystem::path& imagePath = UploadServer().imagePath;
  // A path left by an earlier rendering is used again, and its old file is removed first.
  if (imagePath.empty()) imagePath = NewImageFileName(folder);
  RemoveFile(imagePath);
  const std::filesystem::path bmpPath =
      imagePath.empty() ? imagePath : std::filesystem::path(imagePath).replace_extension(".bmp");
  // Cleared before the tests, so a failure leaves no path to a file that is gone.
  imagePath.clear();
  if (!drawn || bmpPath.empty()) return 0;
  imagePath = image.MakeUploadFile(bmpPath);
  RemoveFile(bmpPath);
  return imagePath.empty() ? 0 : 1;
}

void OnUpload(CDrawView& view) {
  view.OnMoveTool();
  ServerSettings(false);
  if (UploadServer().address.empty()) {
    CIpAddressDlg address(&view);
    // Without an address the user must enter one; cancelling ends the command.
    if (address.exec() != QDialog::Accepted) return;
  }
  // Copies text still being typed into its objects before the upload dialog opens.
  view.CloseTextEditors();
  CUploadDlg dialog(view, &view);
  dialog.exec();
}

void OnUploadSettings(CDrawView& view) {
  view.OnMoveTool();
  CIpAddressDlg address(&view);
  address.exec();
}

}  // namespace leafwright
