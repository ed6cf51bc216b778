#pragma once

// The owner-drawn preview pictures of the pages: panels composed from the module's bitmaps into a
// back buffer only when the settings they show changed, and copied to the screen on every paint;
// and the small icons beside the controls. The Setting Information, Finishing and device panels of
// the document pages, the caption and device panels of Device Options, the Binding Margin panels.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <optional>
#include <vector>

#include "picture_choices.h"
#include "platform/types.h"

class QPainter;

namespace qx71xpui {

struct SheetContext;

enum class PanelKind { SettingInformation, Finishing, Device, DeviceCaption, DeviceOptions, BindingFront, BindingBack };

// The control ids of the panels.
inline constexpr int kFinishingPanel = 1051;
inline constexpr int kDevicePanel = 1052;
inline constexpr int kInformationPanel = 1053;
inline constexpr int kBindingFrontPanel = 1555;
inline constexpr int kBindingBackPanel = 1560;

// Edges that get the shaded frame.
inline constexpr int kEdgeLeft = 1, kEdgeTop = 2, kEdgeRight = 4, kEdgeBottom = 8;

struct PicturePanel {
  int controlId = 0;
  PanelKind kind = PanelKind::Device;
  QImage buffer;  // the back buffer of the control's client size; null until set up
  int dirty = 1;
  int edges = 0;
  QColor fill{18, 28, 77};
  QColor frameStart{27, 27, 27};
  QColor frameEnd{255, 255, 255};
  QRect textRects[3];
  UINT captionIds[2] = {};
  UINT pictureId = 0;  // the device or binding margin picture
  UINT highlightId = 0;
  PictureOffset highlightOffset;
  int compositions = 0;  // how often the buffer was composed
};

// Stores the fixed fields of `kind` for control `control` (whose client size the buffer takes),
// marks it dirty and creates the buffer unless it exists; nothing without the control.
void SetUpPanel(PicturePanel& panel, PanelKind kind, QWidget* control, bool duplex = false);
void FreePanel(PicturePanel& panel);
// Marks the panel dirty and asks `control` to repaint.
void MarkPanelDirty(PicturePanel& panel, QWidget* control);
// Composes the buffer when dirty (frame and content from `context`, which may be null), then
// copies it to `target` at `item`. `control` gives the font and the dialog background.
void DrawPanel(PicturePanel& panel, const QWidget& control, SheetContext* context, QPainter& target, const QRect& item);

// Bitmap `id` of this module at (x, y), its key-coloured pixels leaving `dc` unchanged; nothing
// when the bitmap cannot be loaded.
void DrawTransparentBitmap(QImage& dc, UINT id, int x, int y);
// The size of bitmap `id`; empty when it cannot be loaded.
QSize PictureSize(UINT id);
// `text` (else the UI text of `id`, at most 255 characters) in white on `dc` in `rect` with the Qt
// alignment `flags`, cut with an end ellipsis when `ellipsis`, wrapped at words when `wrap`.
void DrawPanelText(const QWidget& page, QImage& dc, UINT id, const QString& text, const QRect& rect, int flags,
                   bool ellipsis = false, bool wrap = false);
// The gradient from `start` at (x0, y0) to `end` towards (x1, y1): kind 1 vertical lines, kind 2
// horizontal lines, kind 3 radial pixels; what comes out in the end colour is drawn in `key`.
void DrawGradient(QImage& dc, int x0, int y0, QColor start, int x1, int y1, QColor end, int kind,
                  std::optional<QColor> key);
// The icon `id` at (0, 0); nothing for 0.
void DrawIconPicture(QImage& dc, UINT id);

// A panel's owner-drawn control: its paint composes and copies the panel.
class PanelControl : public QWidget {
 public:
  PanelControl(QWidget* parent, int id, PanelKind kind);
  ~PanelControl() override;
  PicturePanel& Panel() { return panel_; }
  // The panel's buffer set up again (after a size change).
  void SetUp(bool duplex = false);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PicturePanel panel_;
};

// A small icon beside a control, chosen from the page's settings at each paint.
class IconControl : public QWidget {
 public:
  IconControl(QWidget* parent, int id);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The panel control `id` of `window`, or null; every panel control of `window`. (The controls
// carry no meta-object: they are found by their C++ type.)
PanelControl* PanelControlOf(QWidget* window, int id);
std::vector<PanelControl*> PanelControls(QWidget* window);
// The panel of control `id` on `window`, or null.
PicturePanel* PanelOf(QWidget* window, int id);
// After a settings change: the Setting Information and Finishing panels dirty, the icons repainted.
void RefreshPictures(QWidget* page);
// The three preview panels of a document page in a row under its controls (the page grows).
void AddPreviewPanels(QWidget* page);
// A panel control `id` of `kind` placed at `rect` in dialog units, its buffer set up.
PanelControl* MakePanelControl(QWidget* window, int id, PanelKind kind, QRect rect, bool duplex = false);
// An icon control at (x, y) in dialog units, of the template's size.
void MakeIconPicture(QWidget* window, int id, int x, int y, int width, int height);
// Device caption: the two texts; dirty when either changed.
void SetDeviceCaption(PicturePanel& panel, UINT first, UINT second);
// Device highlight cleared; dirty when there was one.
void ClearDeviceHighlight(PicturePanel& panel);

}  // namespace qx71xpui
