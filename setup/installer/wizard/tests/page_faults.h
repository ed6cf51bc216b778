#pragma once

// What a person sees wrong on a wizard page, as texts for a test's message: a text cut or without
// room (labels, wrapped labels, radio buttons, check boxes, the bitmap buttons' captions, the
// lists' check boxes), a check box or radio button without its text, a list's check box beside
// rather than level with its text, black text on a dark part of the page's background, a bitmap
// button whose picture is missing or does not fit it, a picture area left blank, and the step
// panel's ground on a page without steps.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform_testing/cut_texts.h"
#include "rollout_ui/animation_static.h"
#include "rollout_ui/custom_bitmap_button.h"
#include "rollout_ui/custom_bitmap_check.h"
#include "rollout_ui/form_installer_base.h"
#include "rollout_ui/form_installer_progress_view.h"
#include "rollout_ui/resource_chain.h"

namespace rollout_ui_testing {

// A caption keeps this many pixels from its button's edges.
inline constexpr int kCaptionMargin = 3;

inline std::string Named(const QWidget& widget, const std::string& what) {
  return widget.objectName().toStdString() + " " + what;
}

inline std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Where a label's text lies, in the label's coordinates.
inline QRect LabelTextRect(const QLabel& label) {
  const int margin = label.margin();
  const QRect area = label.contentsRect().adjusted(margin, margin, -margin, -margin);
  const int flags = static_cast<int>(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
  return label.fontMetrics().boundingRect(area, flags, platform_testing::ShownText(label.text()));
}

inline void LabelFaults(const QLabel& label, const QImage& background, std::vector<std::string>& faults) {
  if (label.text().isEmpty() || !label.pixmap().isNull()) return;
  const QRect text = LabelTextRect(label);
  const int margin = label.margin();
  const QRect area = label.contentsRect().adjusted(margin, margin, -margin, -margin);
  if (label.wordWrap() && (text.width() > area.width() || text.height() > area.height()))
    faults.push_back(Named(label, "\"" + label.text().toStdString() + "\": wrapped it needs " +
                                      Size(text.width(), text.height()) + ", has " +
                                      Size(area.width(), area.height())));
  // Dark text needs a light ground where it lies on the page's background.
  if (qGray(label.palette().color(label.foregroundRole()).rgb()) >= 128 || label.autoFillBackground()) return;
  const QRect onPage = QRect(label.mapTo(label.window(), text.topLeft()), text.size()) & background.rect();
  for (int y = onPage.top(); y <= onPage.bottom(); ++y)
    for (int x = onPage.left(); x <= onPage.right(); ++x)
      if (qGray(background.pixel(x, y)) < 128) {
        faults.push_back(Named(label, "\"" + label.text().toStdString() + "\": dark text on a dark ground at " +
                                          std::to_string(x) + "," + std::to_string(y)));
        return;
      }
}

inline void ButtonFaults(const rollout::CCustomBitmapButton& button, std::vector<std::string>& faults) {
  const QImage& picture = button.NormalBitmap();
  if (picture.isNull()) {
    faults.push_back(Named(button, "has no picture"));
    return;
  }
  // The picture is drawn from the button's corner: a narrower button cuts it, a wider one leaves
  // its caption off the picture's middle.
  if (picture.width() != button.width() || picture.height() > button.height())
    faults.push_back(Named(button, "picture " + Size(picture.width(), picture.height()) + " in a button of " +
                                       Size(button.width(), button.height())));
  QString caption = button.text();
  if (caption.isEmpty()) return;
  const QFontMetrics metrics(button.CaptionFont().value_or(button.font()));
  caption.replace("\r\n", "\n");
  const QStringList lines = caption.split('\n');
  std::vector<std::pair<int, int>> bands = {{0, button.height()}};
  if (lines.size() > 1) bands = rollout::CaptionBands(0, button.height(), static_cast<int>(lines.size()));
  for (qsizetype j = 0; j < lines.size(); ++j) {
    const auto [top, bottom] = bands[static_cast<std::size_t>(j)];
    const int width = metrics.horizontalAdvance(lines[j]) + 2 * kCaptionMargin;
    const int lineTop = (top + bottom - metrics.height()) / 2;
    if (width > picture.width() || metrics.height() > bottom - top || lineTop < 0 ||
        lineTop + metrics.height() > picture.height())
      faults.push_back(Named(button, "\"" + lines[j].toStdString() + "\" needs " + Size(width, metrics.height()) +
                                         ", has " + Size(picture.width(), bottom - top)));
  }
}

inline void CheckFaults(const rollout::CCustomBitmapCheck& check, std::vector<std::string>& faults) {
  if (check.text().trimmed().isEmpty()) return;
  const QFontMetrics metrics(check.CaptionFont().value_or(check.font()));
  const QRect area = check.TextArea();
  const QRect text = metrics.boundingRect(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, check.text());
  if (text.width() > area.width() || text.height() > area.height())
    faults.push_back(Named(check, "\"" + check.text().toStdString() + "\" needs " + Size(text.width(), text.height()) +
                                      ", has " + Size(area.width(), area.height())));
  const int offset = check.IndicatorRect().center().y() - text.center().y();
  if (text.height() < 2 * metrics.height() && std::abs(offset) > 2)
    faults.push_back(Named(check, "box " + std::to_string(offset) + " pixels off its text's line"));
}

inline std::vector<std::string> PageFaults(rollout::CFormInstallerBase& page) {
  std::vector<std::string> faults = platform_testing::CutTextFaults(page);
  const QImage background = rollout::LoadInstallerBitmap(30018);
  for (QLabel* label : page.findChildren<QLabel*>())
    if (label->isVisibleTo(&page)) LabelFaults(*label, background, faults);
  for (QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(&page)) continue;
    if ((qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button)) && button->text().isEmpty())
      faults.push_back(Named(*button, "has no text"));
    if (auto* bitmap = dynamic_cast<rollout::CCustomBitmapButton*>(button)) ButtonFaults(*bitmap, faults);
    if (auto* check = dynamic_cast<rollout::CCustomBitmapCheck*>(button)) CheckFaults(*check, faults);
  }
  // The picture areas: the connection and installation type pages' picture, the USB page's
  // animation (its frames come with the timer), and the top menu's opening bitmaps, which show
  // their own picture until the first frame.
  for (const char* id : {"5074", "5104"}) {
    auto* picture = page.findChild<QLabel*>(id);
    if (picture == nullptr || !picture->isVisibleTo(&page) || !picture->pixmap().isNull()) continue;
    auto* animation = dynamic_cast<rollout::CAnimationStatic*>(picture);
    if (animation == nullptr || animation->Frames().empty() || QLatin1String(id) == "5104")
      faults.push_back(Named(*picture, "picture is blank"));
  }
  // A page without steps shows no step panel's ground, where its controls leave the page bare.
  if (page.isVisible() && dynamic_cast<rollout::CFormInstallerProgressView*>(&page) == nullptr) {
    const QImage shown = page.grab().toImage();
    for (const QPoint at : {QPoint(295, 65), QPoint(295, 535), QPoint(45, 545)})
      if (shown.pixelColor(at) == QColor(235, 240, 248))
        faults.push_back("the step panel's ground at " + std::to_string(at.x()) + "," + std::to_string(at.y()));
  }
  return faults;
}

}  // namespace rollout_ui_testing
