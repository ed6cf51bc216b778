#pragma once

// The print preview: the printed page as the adapter draws it, with the preview toolbar (dialog
// 168: print, zoom in, zoom out as image buttons, and Close), shown by the main frame in place of
// the editing view.
#include <QAbstractButton>
#include <QImage>
#include <QWidget>
#include <array>
#include <functional>

#include "platform/types.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace leafwright {

class CDrawView;

// A button drawn from a bitmap of four images side by side (normal, selected, focus,
// disabled), its standard colours mapped to the current button colours.
class CMappedBitmapButton : public QAbstractButton {
 public:
  explicit CMappedBitmapButton(QWidget* parent = nullptr);
  // Takes the place of `parent`'s control `commandId` and loads the bitmap, sized to one image;
  // FALSE (nothing changes) when the control or the bitmap is missing.
  BOOL Create(UINT commandId, QWidget* parent, UINT bitmapId);
  BOOL LoadBitmap(UINT bitmapId);
  int BitmapId() const { return bitmapId_; }
  // The image drawn for the button's state: 1 pressed, 2 focused, 3 disabled, else 0.
  const QImage& Image(int index) const { return images_[std::size_t(index)]; }
  int CurrentImage() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  QSize sizeHint() const override;

 private:
  std::array<QImage, 4> images_;
  int imageCount_ = 0;
  int bitmapId_ = -1;
};

class CMyPreviewView : public QWidget {
 public:
  // `onPrint` runs the print command after the preview closed; `onClose` closes it.
  CMyPreviewView(CDrawView& view, std::function<void()> onPrint, std::function<void()> onClose,
                 QWidget* parent = nullptr);

  // The preview buttons; null for those the toolbar has no control for.
  CMappedBitmapButton* Button(UINT commandId) const;
  QWidget* Toolbar() const { return toolbar_; }
  // 0 the whole page, 1 and 2 larger.
  int ZoomState() const { return zoomState_; }
  void SetZoomState(int state);
  // The shown page at its current size.
  QImage ShownPage() const;
  // The one-or-two-page button's bitmap follows the pages shown (163 one, 162 two).
  void UpdateNumPageButton(bool twoPages);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowPage();

  CDrawView& view_;
  QWidget* toolbar_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QLabel* page_ = nullptr;
  QImage picture_;
  int zoomState_ = 0;
  int onePageImage_ = 1;
  std::array<std::pair<UINT, CMappedBitmapButton*>, 6> buttons_{};
};

}  // namespace leafwright
