#include "rollout_ui/form_installer_base.h"

#include <QMouseEvent>

namespace rollout {

CFormInstallerBase::CFormInstallerBase(const char* className, int templateId) : templateId_(templateId) {
  setObjectName(className);
}

void CFormInstallerBase::OnInitialUpdate(CRolloutDoc* document) { document_ = document; }

// A press on the page's free area grabs the frame: the frame follows the pointer and the page
// stays at the frame's client origin.
void CFormInstallerBase::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragging_ = true;
  dragOffset_ = event->globalPosition().toPoint() - window()->pos();
}

void CFormInstallerBase::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return QWidget::mouseMoveEvent(event);
  window()->move(event->globalPosition().toPoint() - dragOffset_);
}

void CFormInstallerBase::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

}  // namespace rollout
