/*
 * Shows a cover page as a print preview, with a toolbar of bitmap buttons above a scroll area that
 * holds one page picture. The constructor renders the page to an image once, and zooming or
 * resizing only rescales that image into the label. The toolbar first gets plain push buttons
 * placed in dialog units; bitmap buttons then take the place of those whose command ids they find.
 * Printing and closing are left to the two callbacks passed in.
 */
#include "leafwright/preview_view.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "leafwright/icon_menu.h"
#include "leafwright/main_frame.h"
#include "leafwright/menu_texts.h"
#include "leafwright/page_printing.h"
#include "platform/dialog_units.h"

namespace leafwright {

namespace {

constexpr UINT kPreviewClose = 58112;
constexpr UINT kPreviewPrint = 58116;
constexpr UINT kPreviewNext = 58114;
constexpr UINT kPreviewPrevious = 58115;
constexpr UINT kPreviewNumPage = 58113;
constexpr UINT kPreviewZoomIn = 58117;
constexpr UINT kPreviewZoomOut = 58118;
constexpr int kIdsClose = 62623;
// The page is drawn once at this resolution; the zoom states show it at a quarter, half or whole.
constexpr int kPictureDpi = 192;

}  // namespace

CMappedBitmapButton::CMappedBitmapButton(QWidget* parent) : QAbstractButton(parent) {}

// The plain button named with the same id is a placeholder: it supplies the position and tooltip
// and is then deleted, while the size comes from the bitmap. Loading is the last test, so a
// failure leaves the placeholder untouched.
BOOL CMappedBitmapButton::Create(UINT commandId, QWidget* parent, UINT bitmapId) {
  QWidget* control = parent->findChild<QWidget*>(QString::number(commandId), Qt::FindDirectChildrenOnly);
  if (control == nullptr || control == this || !LoadBitmap(bitmapId)) return FALSE;
  setParent(parent);
  setObjectName(QString::number(commandId));
  setToolTip(control->toolTip());
  setGeometry(QRect(control->pos(), images_[0].size()));
  delete control;
  show();
  return TRUE;
}

// The bitmap is a strip of four equal images side by side: a width of 92 gives four of 23 pixels,
// and up to three spare columns on the right are dropped. On failure the earlier images stay in
// use.
BOOL CMappedBitmapButton::LoadBitmap(UINT bitmapId) {
  const QImage bitmap = LoadMappedBitmap(bitmapId, palette());
  if (bitmap.isNull() || bitmap.width() < 4) return FALSE;
  const int width = bitmap.width() / 4;
  for (int i = 0; i < 4; ++i) images_[std::size_t(i)] = bitmap.copy(i * width, 0, width, bitmap.height());
  imageCount_ = 4;
  bitmapId_ = int(bitmapId);
  updateGeometry();
  return TRUE;
}

// The order decides when states overlap: a pressed button that also has the focus shows image 1,
// and image 3 appears only when a disabled button is neither down nor focused.
int CMappedBitmapButton::CurrentImage() const {
  if (isDown()) return 1;
  if (hasFocus()) return 2;
  if (!isEnabled()) return 3;
  return 0;
}

void CMappedBitmapButton::paintEvent(QPaintEvent*) {
  if (imageCount_ != 4) return;
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), images_[std::size_t(CurrentImage())]);
}

void CMappedBitmapButton::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  // New button colours: the bitmap is mapped again.
  if (event->type() == QEvent::PaletteChange && imageCount_ == 4) LoadBitmap(UINT(bitmapId_));
  // Enabling and disabling also arrive here and can select another image, so the button is
  // repainted after each change event.
  update();
}

QSize CMappedBitmapButton::sizeHint() const { return imageCount_ == 4 ? images_[0].size() : QSize(23, 22); }

CMyPreviewView::CMyPreviewView(CDrawView& view, std::function<void()> onPrint, std::function<void()> onClose,
                               QWidget* parent)
    : QWidget(parent), view_(view) {
  setObjectName("CMyPreviewView");
  // The preview toolbar, dialog 168: three owner-drawn buttons and Close.
  toolbar_ = new QWidget(this);
  toolbar_->setObjectName("168");
  const auto place = [this](UINT id, int x, int width, const QString& text) {
    auto* button = new QPushButton(text, toolbar_);
    button->setObjectName(QString::number(id));
    button->setToolTip(QString::fromStdU16String(CommandToolTip(id)));
    platform::gui::PlaceByDialogUnits(*button, x, 2, width, 13);
    return button;
  };
  place(kPreviewPrint, 4, 17, {});
  place(kPreviewZoomIn, 24, 17, {});
  place(kPreviewZoomOut, 44, 17, {});
  // Close has no entry in the bitmap table below, so this push button survives and can be
  // connected at once. The others are connected only after their placeholders have been replaced.
  QPushButton* close = place(kPreviewClose, 66, 40, QString::fromStdU16String(LocalizedText(kIdsClose)));
  const QRect band = platform::gui::DialogUnitRect(*toolbar_, 0, 0, 110, 17);
  toolbar_->setFixedHeight(band.height());
  toolbar_->setMinimumWidth(band.width());
  connect(close, &QPushButton::clicked, this, [onClose] { onClose(); });

  // Pairs of command id and bitmap id. Next, Previous and NumPage have no placeholder on this
  // toolbar, so Create fails for them and their entries hold null.
  const std::pair<UINT, UINT> bitmaps[] = {{kPreviewPrint, 165},   {kPreviewNext, 161},   {kPreviewPrevious, 164},
                                           {kPreviewNumPage, 163}, {kPreviewZoomIn, 166}, {kPreviewZoomOut, 167}};
  for (std::size_t i = 0; i < std::size(bitmaps); ++i) {
    auto* button = new CMappedBitmapButton;
    if (!button->Create(bitmaps[i].first, toolbar_, bitmaps[i].second)) {
      delete button;  // a control the toolbar does not have stays unattached
      button = nullptr;
    }
    buttons_[i] = {bitmaps[i].first, button};
  }
  if (auto* print = Button(kPreviewPrint)) connect(print, &QAbstractButton::clicked, this, [onPrint] { onPrint(); });
  if (auto* in = Button(kPreviewZoomIn))
    connect(in, &QAbstractButton::clicked, this, [this] { SetZoomState(zoomState_ + 1); });
  if (auto* out = Button(kPreviewZoomOut))
    connect(out, &QAbstractButton::clicked, this, [this] { SetZoomState(zoomState_ - 1); });

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("PreviewPage");
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  page_ = new QLabel;
  scroll_->setWidget(page_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolbar_);
  layout->addWidget(scroll_, 1);

  // The picture, the buttons and the label must exist before the first SetZoomState, which uses
  // them all.
  picture_ = PreviewImage(view_, kPictureDpi);
  SetZoomState(0);
}

// Null means either an unknown id or a control the toolbar lacks, so callers test the result.
CMappedBitmapButton* CMyPreviewView::Button(UINT commandId) const {
  for (const auto& [id, button] : buttons_)
    if (id == commandId) return button;
  return nullptr;
}

void CMyPreviewView::SetZoomState(int state) {
  // The clamp lets the zoom buttons pass the state plus or minus one without checking the ends.
  zoomState_ = std::clamp(state, 0, 2);
  if (auto* in = Button(kPreviewZoomIn)) in->setEnabled(zoomState_ < 2);
  if (auto* out = Button(kPreviewZoomOut)) out->setEnabled(zoomState_ > 0);
  ShowPage();
}

QImage CMyPreviewView::ShownPage() const { return page_->pixmap().toImage(); }

void CMyPreviewView::ShowPage() {
  QImage shown;
  if (zoomState_ == 0) {
    // The preview's own size, as the scroll area's follows only after the layout ran.
    const QSize room = (size() - QSize(0, toolbar_->height())).expandedTo(QSize(100, 100)) - QSize(16, 16);
    // State 0 fits the whole page into the window: a preview of 800 by 600 with a toolbar 40 high
    // leaves 784 by 544 for it.
    shown = picture_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  } else {
    // State 1 is half the width and state 2 the whole. Multiplying before dividing matters, as 1 /
    // 2 alone would be 0.
    shown = picture_.scaledToWidth(picture_.width() * zoomState_ / 2, Qt::SmoothTransformation);
  }
  page_->setPixmap(QPixmap::fromImage(shown));
  // The scroll area does not resize its widget by itself, so the label takes the picture's size
  // here and the scroll range follows.
  page_->resize(shown.size());
}

void CMyPreviewView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only state 0 depends on the window size; the other states keep their picture.
  if (zoomState_ == 0) ShowPage();
}

void CMyPreviewView::UpdateNumPageButton(bool twoPages) {
  const int wanted = twoPages ? 2 : 1;
  CMappedBitmapButton* button = Button(kPreviewNumPage);
  // The number of the image last chosen, 1 or 2, is remembered so that a repeated call does not
  // load the bitmap again.
  if (button == nullptr || wanted == onePageImage_) return;
  button->LoadBitmap(twoPages ? 162 : 163);
  onePageImage_ = wanted;
}

}  // namespace leafwright
