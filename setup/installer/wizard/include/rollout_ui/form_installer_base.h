#pragma once

// The base of every installer page: a page of the borderless frame that knows the document,
// is laid out once after its creation and moves the frame when dragged.
#include <QPoint>
#include <QWidget>

namespace rollout {

class CRolloutDoc;

class CFormInstallerBase : public QWidget {
 public:
  // `templateId` names the page's dialog template; the page's objectName is its class name.
  CFormInstallerBase(const char* className, int templateId);

  // Runs once after the page's window is made: the layout, texts, fonts and document state.
  virtual void OnInitialUpdate(CRolloutDoc* document);
  int TemplateId() const { return templateId_; }
  CRolloutDoc* GetDocument() const { return document_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int templateId_;
  CRolloutDoc* document_ = nullptr;
  bool dragging_ = false;
  QPoint dragOffset_;
};

}  // namespace rollout
