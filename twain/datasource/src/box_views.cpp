#include "box_views.h"

#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tavds {

void RightAligned(QTreeWidgetItem* item) {
  // A plain int: a QVariant of a type whose metatype this module registered would dangle once the
  // module is unloaded.
  item->setData(kPagesColumn, Qt::TextAlignmentRole, static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));
}

QWidget* LabelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
  auto* editor = new QLineEdit(parent);
  editor->setObjectName("LabelEdit");
  editor->setMaxLength(kBoxNameLimit);
  return editor;
}

void LabelDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  const QString typed = static_cast<QLineEdit*>(editor)->text();
  if (typed == index.data().toString()) return;
  const std::u16string wide(reinterpret_cast<const char16_t*>(typed.utf16()), typed.size());
  const QString name = Local(RenameText(wide));
  if (rename_(index, name)) model->setData(index, name);
}

void ClearPagePreview(QImage& canvas) { canvas.fill(QColor(0x77, 0x77, 0x77)); }

bool DrawPagePreview(QImage& canvas, const std::filesystem::path& bitmap) {
  QImage page(QString::fromStdString(bitmap.string()), "BMP");
  if (page.isNull()) return false;
  // The file keeps its first row first, where a bitmap file keeps its bottom row.
  page = page.mirrored(false, true);
  const double xDpi = std::ceil(std::max(page.dotsPerMeterX(), 1) * 0.0254);
  const double yDpi = std::ceil(std::max(page.dotsPerMeterY(), 1) * 0.0254);
  const QRectF area = QRectF(canvas.rect()).adjusted(1, 1, -1, -1);
  const double inchesWide = page.width() / xDpi, inchesHigh = page.height() / yDpi;
  const double scale = std::min(area.width() / inchesWide, area.height() / inchesHigh);
  QRectF target(0, 0, inchesWide * scale, inchesHigh * scale);
  target.moveCenter(area.center());
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, page);
  return true;
}

}  // namespace tavds
