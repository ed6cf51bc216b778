/*
 * Lays out one text line per listed module on an installer page, with optional bullets beside
 * them, and keeps the names as a tooltip for whatever does not fit. BuildList runs on the first
 * update and on each show: it clears the old widgets, asks GetItem about every entry and places
 * lines downwards from currentY_. SetListArea supplies the rectangle that decides when the list is
 * cut short, so a new area takes effect at the next build.
 */
#include "rollout_ui/confirm_module_view.h"

#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>

#include "lrc/lrc_reader.h"
#include "platform/qt_text.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/custom_module_view.h"
#include "rollout_ui/module_strings.h"

namespace rollout {
namespace {

constexpr int kStartX = 400;
constexpr int kStartY = 160;
constexpr int kLineWidth = 360;
constexpr int kLineHeight = 18;
constexpr int kLineGap = 8;
constexpr int kChildIndent = 20;
constexpr int kBulletGap = 8;
constexpr UINT kMoreText = 40176;

// A rectangle's bottom as Windows counts it: the first row below it.
int Bottom(const QRect& rect) { return rect.top() + rect.height(); }

}  // namespace

CFormInstallerConfirmModuleView::CFormInstallerConfirmModuleView(const char* className, int templateId,
                                                                 std::span<const ControlPair> layout,
                                                                 std::span<const ControlPair> texts,
                                                                 std::span<const ControlPair> fonts)
    : CFormInstallerProgressView(className, templateId, layout, texts, fonts) {
  RegisterModuleStrings();
}

CFormInstallerConfirmModuleView::~CFormInstallerConfirmModuleView() { Clear(); }

void CFormInstallerConfirmModuleView::OnInitialUpdate(CRolloutDoc* document) {
  CFormInstallerProgressView::OnInitialUpdate(document);
  BuildList(false);
}

void CFormInstallerConfirmModuleView::showEvent(QShowEvent* event) {
  CFormInstallerProgressView::showEvent(event);
  BuildList(false);
}

// Every tooltip the page is asked for, over whichever control, is the list of modules.
bool CFormInstallerConfirmModuleView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && tooltipControl_ != 0 && !tooltipText_.empty()) {
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), platform::gui::Q(tooltipText_), this);
    return true;
  }
  return CFormInstallerProgressView::event(event);
}

CInstallerBaseStatic* CFormInstallerConfirmModuleView::Line(int moduleId) const {
  const auto found = lines_.find(kModuleLineBase + moduleId);
  return found == lines_.end() ? nullptr : found->second;
}

CCustomBitmapButton* CFormInstallerConfirmModuleView::Bullet(int moduleId) const {
  const auto found = bullets_.find(moduleId);
  return found == bullets_.end() ? nullptr : found->second;
}

void CFormInstallerConfirmModuleView::Clear() {
  for (auto& [id, bullet] : bullets_) delete bullet;
  for (auto& [id, line] : lines_) delete line;
  bullets_.clear();
  lines_.clear();
}

// Counts what GetItem accepts, which can differ from the number of lines: BuildList also shows a
// refused parent of an accepted child and leaves out empty names.
int CFormInstallerConfirmModuleView::CountListedItems() {
  int listed = 0;
  const int count = GetItemCount();
  for (int i = 0; i < count; ++i) {
    UINT name = 0;
    int module = -1, parent = -1;
    if (GetItem(i, name, module, parent)) ++listed;
  }
  return listed;
}

void CFormInstallerConfirmModuleView::BuildList(bool withBullets) {
  Clear();
  currentX_ = kStartX;
  currentY_ = kStartY;
  if (GetDocument() == nullptr) return;
  const int count = GetItemCount();
  const bool compact = IsCompactMode(count);
  // Parents are collected in a pass of their own, because a child may come later than its parent
  // in the item order.
  std::set<int> parents;
  for (int i = 0; i < count; ++i) {
    UINT name = 0;
    int module = -1, parent = -1;
    if (GetItem(i, name, module, parent) && parent != -1) parents.insert(parent);
  }
  tooltipText_.clear();
  bool full = false;
  for (int i = 0; i < count; ++i) {
    UINT nameId = 0;
    int module = -1, parent = -1;
    // A refused item still gets through when an accepted child names it as parent, which relies on
    // GetItem filling in the ids even when it returns false.
    if (!GetItem(i, nameId, module, parent) && !parents.count(module)) continue;
    const std::u16string name = CLrcReader::LoadString(nameId);
    if (name.empty()) continue;
    const bool child = parent != -1;
    tooltipText_ += (child ? u"" : u"\t") + name + u"\r\n";
    // The tooltip has the name by now, so children left out in compact mode and everything after
    // the closing line can still be read there.
    if ((child && compact) || full) continue;
    QString text = platform::gui::Q(name);
    if (IsAreaFull()) {
      text = platform::gui::Q(CLrcReader::LoadString(kMoreText));
      full = true;
    }
    CInstallerBaseStatic* line = AddLine(child ? kChildIndent : 0, text, module);
    if (line == nullptr) continue;
    if (withBullets) AddBullet(module, kLineBullet);
    LOGFONTW font{};
    if (GetItemFont(i, font)) line->SetFont(font);
  }
  update();
}

CInstallerBaseStatic* CFormInstallerConfirmModuleView::AddLine(int offset, const QString& text, int moduleId) {
  // Module 0 takes the current line count as its offset instead. An id already used by a line or
  // another control adds nothing and leaves currentY_ where it is.
  const int id = kModuleLineBase + (moduleId == 0 ? static_cast<int>(lines_.size()) : moduleId);
  if (lines_.count(id) || Control(id) != nullptr) return nullptr;
  auto* line = new CInstallerBaseStatic(this);
  line->setObjectName(QString::number(id));
  line->setText(text);
  line->setGeometry(currentX_ + offset, currentY_, kLineWidth, kLineHeight);
  line->show();
  lines_[id] = line;
  currentY_ += kLineHeight + kLineGap;
  return line;
}

// The bullet in its bitmap's size, top aligned with the line, 8 pixels left of it.
void CFormInstallerConfirmModuleView::AddBullet(int moduleId, UINT bitmap) {
  CInstallerBaseStatic* line = Line(moduleId);
  if (line == nullptr || bullets_.count(moduleId)) return;
  auto* bullet = new CCustomBitmapButton(this);
  bullet->setObjectName(QString::number(kModuleMarkBase + moduleId));
  bullet->SetTransparentColor(kInstallerColorKey);
  bullet->LoadBitmaps(bitmap);
  bullet->SizeToContent();
  bullet->move(line->x() - kBulletGap - bullet->width(), line->y());
  bullet->show();
  bullets_[moduleId] = bullet;
}

// Swaps the picture in place when the bullet exists; it keeps the size and position of its first
// bitmap, because only AddBullet calls SizeToContent.
void CFormInstallerConfirmModuleView::SetBullet(int moduleId, UINT bitmap) {
  if (CCustomBitmapButton* bullet = Bullet(moduleId)) {
    bullet->LoadBitmaps(bitmap);
    bullet->update();
    return;
  }
  AddBullet(moduleId, bitmap);
}

// A missing control or an empty geometry leaves the former area in force.
void CFormInstallerConfirmModuleView::SetListArea(int id) {
  QWidget* control = Control(id);
  if (control != nullptr && !control->geometry().isEmpty()) listArea_ = control->geometry();
}

bool CFormInstallerConfirmModuleView::IsAreaFull() const {
  // Asks for room for two rows of 26 pixels, so that the closing line fits as well. With the
  // area's bottom at 400, a line at 342 needs 394 and is a normal one; the next, at 368, would
  // need 420 and becomes the closing line.
  return Bottom(listArea_) < currentY_ + 2 * (kLineHeight + kLineGap);
}

// Reads currentY_, so BuildList calls it after the reset to the start row and before any line is
// added.
bool CFormInstallerConfirmModuleView::IsCompactMode(int count) const {
  return listArea_.width() < kLineWidth || Bottom(listArea_) - std::max(listArea_.top(), currentY_) <
                                               count * kLineHeight + (count - 1) * kLineGap + kStartY;
}

bool CFormInstallerConfirmModuleView::GetItemFont(int, LOGFONTW& font) {
  return GetDocument() != nullptr && GetDocument()->Fonts().GetLogFont(2, font);
}

}  // namespace rollout
