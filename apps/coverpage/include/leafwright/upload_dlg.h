#pragma once

// The upload dialog: the device's cover page store as a list of storeSlots beside a preview of the
// page image stored in the selected slot; Upload stores the open template into that slot. The
// list view, the preview and the dialog are reached through a process-wide pointer each while
// they exist. Widgets are named by their template ids. The store's commands run on a thread of
// their own while the dialog, its input shut out, keeps painting; they time their waits on the
// editor's clock (Editor().clock). The dialog's files live in a work folder that goes with it.
#include <QAbstractScrollArea>
#include <QDialog>
#include <QPointer>
#include <QTreeWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "leafwright/cover_page_store.h"

class QCheckBox;
class QPushButton;
class QSplitter;

namespace leafwright {

class CDrawView;
class CPageImage;

struct UploadListRow {
  std::int32_t slotId = 0;
  std::u16string imagePath;
  std::u16string name;
  std::u16string timeStamp;
  std::filesystem::path localFile;  // empty until the slot's image was downloaded
};

// The preview pane: a downloaded page image stretched to the pane's width.
class CProView : public QAbstractScrollArea {
 public:
  explicit CProView(QWidget* parent = nullptr);
  ~CProView() override;
  static CProView* Instance();

  // Shows the page image file: 1, or 0 with "Load Image Fail!" told.
  int LoadImage(const std::filesystem::path& file);
  void SetPreview(bool preview);
  void ClearImage();
  const CPageImage* Image() const { return image_.get(); }
  bool Preview() const { return preview_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateScrollSizes();

  std::unique_ptr<CPageImage> image_;
  bool preview_ = false;
};

// The store's storeSlots: id, name and creation date a row.
class CUploadListView : public QTreeWidget {
 public:
  explicit CUploadListView(QWidget* parent = nullptr);
  ~CUploadListView() override;
  static CUploadListView* Instance();

  void ShowList(const std::vector<CoverPageEntry>& storeSlots);
  void PreviewCurrent();
  void SetPreview(bool preview);
  // The slot of the current row, else the smallest id from 2 up that no row has.
  std::int32_t GetUploadSlot() const;
  // Downloads the row's image once: 1 when its local file holds it, 0 when the download failed
  // (no file is left and the row is tried again at its next preview).
  int FetchImage(int row);
  const std::vector<UploadListRow>& Rows() const { return rows_; }
  int CurrentRow() const { return current_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void OnItemChanged();

  std::vector<UploadListRow> rows_;
  int current_ = -1;
  bool preview_ = false;
};

// The child frame holding the list and the preview side by side.
class CViewFrameWnd : public QWidget {
 public:
  explicit CViewFrameWnd(QWidget* parent = nullptr);
};

// Fetches an image from the device's web server at the store's port into `localFile`: true with
// status 200 and a body within the bound; otherwise false and no file.
bool DownloadFile(const std::u16string& host, const std::u16string& path, const std::filesystem::path& localFile);

class CUploadDlg : public QDialog {
 public:
  explicit CUploadDlg(CDrawView& view, QWidget* parent = nullptr);
  ~CUploadDlg() override;
  static CUploadDlg* Instance();

  // The list did not load: the dialog was cancelled while it opened.
  bool ListFailed() const { return listFailed_; }
  // The folder of the dialog's files (the commands', the downloaded page images).
  const std::filesystem::path& WorkFolder() const { return folder_.Path(); }
  // A store command is running.
  bool Busy() const { return busy_; }
  void OnUpload();
  void OnPreview();
  void EnableUpload(bool enable);
  int exec() override;

 protected:
  void reject() override;

 private:
  void OnInitDialog();
  bool LoadList();
  // Tells the failure (a text id) and cancels the dialog.
  void Fail(int textId);
  // Runs a store command on a thread of its own, serving the GUI meanwhile; its answer.
  int RunCommand(const std::function<int()>& command);

  StoreWorkFolder folder_;
  CDrawView& view_;
  QCheckBox* preview_ = nullptr;
  QPushButton* upload_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPointer<CViewFrameWnd> frame_;
  bool listFailed_ = false;
  bool busy_ = false;
};

// The editing view's share of the upload.
// Draws the page into the upload image and converts it; the image file's path is left in
// UploadServer().imagePath (its first name made in `folder`). 1, or 0 when no image was made.
int RenderUploadPage(CDrawView& view, const std::filesystem::path& folder);
// The Upload command: the address dialog first when no address is set, then the upload dialog.
void OnUpload(CDrawView& view);
// The Upload Settings command: the address dialog.
void OnUploadSettings(CDrawView& view);

}  // namespace leafwright
