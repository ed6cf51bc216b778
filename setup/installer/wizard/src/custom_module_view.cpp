/*
 * Builds a page of module check boxes, optionally under two headings, and keeps it in step with
 * the document. BuildList creates the widgets, then ShowGroups sets which are visible and
 * ArrangeList gives them their final positions; ToggleGroup repeats just those last two. Ticks
 * travel from a box through OnItemClicked into the document and come back by LoadFromDocument.
 * Which groups are open is stored in the document's choices, not in the page, so it outlasts a
 * rebuild. Headings and arrows are keyed by the first module of their group.
 */
#include "rollout_ui/custom_module_view.h"

#include <QMouseEvent>
#include <algorithm>
#include <functional>
#include <set>

#include "lrc/lrc_reader.h"
#include "platform/qt_text.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/module_strings.h"
#include "rollout_ui/resource_chain.h"

namespace rollout {
namespace {

constexpr int kListLeft = 350;
constexpr int kListTop = 180;
constexpr int kItemHeight = 30;
constexpr int kGroupGap = 50;
constexpr int kHeadingWidth = 330;
constexpr int kArrowGap = 8;
constexpr UINT kRecommendedHeading = 40021;
constexpr UINT kOptionalHeading = 40022;
constexpr int kTitleText = 5092;
constexpr int kTitleIcon = 5004;
constexpr WORD kRecommendedBit = 1;
constexpr WORD kOptionalBit = 2;

QString Text(UINT id) { return platform::gui::Q(CLrcReader::LoadString(id)); }

// A group heading; in the foldable mode a click on it folds or unfolds its group.
class GroupHeading : public CInstallerBaseStatic {
 public:
  GroupHeading(QWidget* page, std::function<void()> clicked) : CInstallerBaseStatic(page), clicked_(clicked) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Accepting the press makes this widget the mouse grabber, so the release arrives here too; an
    // ignored press would pass to the parent.
    if (clicked_) return event->accept();
    CInstallerBaseStatic::mousePressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!clicked_) return CInstallerBaseStatic::mouseReleaseEvent(event);
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) clicked_();
  }

 private:
  std::function<void()> clicked_;
};

}  // namespace

CFormInstallerCustomModuleView::CFormInstallerCustomModuleView(const char* className, int templateId, int listNumber,
                                                               std::span<const ControlPair> layout,
                                                               std::span<const ControlPair> texts,
                                                               std::span<const ControlPair> fonts)
    : CFormInstallerProgressView(className, templateId, layout, texts, fonts), listNumber_(listNumber) {
  RegisterModuleStrings();
}

CFormInstallerCustomModuleView::~CFormInstallerCustomModuleView() { Clear(); }

void CFormInstallerCustomModuleView::OnInitialUpdate(CRolloutDoc* document) {
  CFormInstallerProgressView::OnInitialUpdate(document);
  if (document == nullptr) return;
  const bool headings = BuildsWithHeadings();
  BuildList(headings, headings ? document->Config().CustomList : 0);
  // Comes after the build, since it fills only boxes that exist.
  LoadFromDocument();
}

void CFormInstallerCustomModuleView::showEvent(QShowEvent* event) {
  CFormInstallerProgressView::showEvent(event);
  if (GetDocument() != nullptr) LoadFromDocument();
}

// Keeps the original index with each entry, because skipped items make positions in this vector
// differ from the indexes GetItemState is called with.
std::vector<CFormInstallerCustomModuleView::Item> CFormInstallerCustomModuleView::Items() {
  std::vector<Item> items;
  const int count = GetItemCount();
  for (int i = 0; i < count; ++i) {
    UINT name = 0, description = 0;
    int module = -1, parent = -1;
    if (GetItem(i, name, description, module, parent) && module != -1) items.push_back({i, module, parent});
  }
  return items;
}

// Without any mark the optional flag cannot tell two groups apart, so BuildList then drops bold
// and grouping, and IsRecommended goes by the catalogue.
bool CFormInstallerCustomModuleView::AnyModuleMarked() const {
  if (GetDocument() == nullptr) return false;
  const CConfigFileHandler::Device* device =
      GetDocument()->Config().DeviceAt(GetDocument()->Devices().GetSelectedIndex());
  if (device == nullptr) return false;
  return std::any_of(device->modules.begin(), device->modules.end(), [](const auto& line) { return line.optional; });
}

bool CFormInstallerCustomModuleView::IsMarkedOptional(int moduleId) const {
  return GetDocument() != nullptr &&
         GetDocument()->Config().IsModuleOptional(GetDocument()->Devices().GetSelectedIndex(), moduleId) != 0;
}

// Grouped by the module lines' mark, else by the catalogue.
bool CFormInstallerCustomModuleView::IsRecommended(int moduleId, bool grouping) const {
  return grouping ? !IsMarkedOptional(moduleId) : ModuleCatalogue::IsRecommended(moduleId);
}

// Hands out a reference into the document, so ToggleGroup's change is stored directly. The
// document must not be null; callers check that first.
WORD& CFormInstallerCustomModuleView::GroupState() const {
  InstallChoices& choices = GetDocument()->Choices();
  return listNumber_ == 2 ? choices.groupState2 : choices.groupState1;
}

bool CFormInstallerCustomModuleView::IsGroupOpen(bool recommended) const {
  return (GroupState() & (recommended ? kRecommendedBit : kOptionalBit)) != 0;
}

CInstallerBaseCheck* CFormInstallerCustomModuleView::Box(int moduleId) const {
  const auto found = boxes_.find(moduleId);
  return found == boxes_.end() ? nullptr : found->second;
}

CInstallerBaseStatic* CFormInstallerCustomModuleView::Heading(int moduleId) const {
  const auto found = headings_.find(moduleId);
  return found == headings_.end() ? nullptr : found->second;
}

UINT CFormInstallerCustomModuleView::ArrowBitmap(int moduleId) const {
  const auto found = arrowBitmaps_.find(moduleId);
  return found == arrowBitmaps_.end() ? 0 : found->second;
}

// Deletes the widgets at once, so it must not run from a click on a box or heading, which would
// still be handling the event. ToggleGroup keeps clear of it by only hiding and moving.
void CFormInstallerCustomModuleView::Clear() {
  for (auto& [id, box] : boxes_) delete box;
  for (auto& [id, arrow] : arrows_) delete arrow;
  for (auto& [id, heading] : headings_) delete heading;
  boxes_.clear();
  arrows_.clear();
  arrowBitmaps_.clear();
  headings_.clear();
  headingGroups_.clear();
}

void CFormInstallerCustomModuleView::BuildList(bool withHeadings, int mode) {
  Clear();
  y_ = kListTop;
  if (GetDocument() == nullptr) return;
  bool bold = false;
  grouping_ = false;
  if (AnyModuleMarked()) {
    // Settled by the first build that finds a marked module and a nonzero mode, then kept for
    // later ones. Value 1 stands for bold and value 2 for foldable groups; -1 counts as 1, so it
    // gives bold names without folding.
    if (groupMode_ == 0) groupMode_ = mode == -1 ? 1 : static_cast<unsigned>(mode);
    bold = (groupMode_ & 1) != 0;
    grouping_ = (groupMode_ & 2) != 0;
  }
  const CConfigFileHandler& config = GetDocument()->Config();
  const std::size_t device = GetDocument()->Devices().GetSelectedIndex();
  bool first = true;
  bool headed[2] = {false, false};  // optional, recommended
  const int count = GetItemCount();
  for (int i = 0; i < count; ++i) {
    UINT nameId = 0, descriptionId = 0;
    int module = -1, parent = -1;
    if (!GetItem(i, nameId, descriptionId, module, parent)) continue;
    const QString name = Text(nameId);
    if (module != -1 && !name.isEmpty()) {
      const bool recommended = IsRecommended(module, grouping_);
      // The bool indexes headed, so each group gets its heading right before its first named
      // module. It is marked even when the title text is empty, which then leaves the group
      // without one.
      if (withHeadings && !headed[recommended]) {
        headed[recommended] = true;
        const QString title = Text(recommended ? kRecommendedHeading : kOptionalHeading);
        if (!title.isEmpty()) {
          if (!first) y_ += kGroupGap;
          CInstallerBaseStatic* heading = AddHeading(title, static_cast<int>(groupMode_), module);
          headingGroups_[module] = recommended;
          LOGFONTW font{};
          if (GetHeadingFont(i, font)) heading->SetFont(font);
          if (grouping_) {
            SetGroupArrow(module, kGroupOpenArrow);
          } else {
            y_ -= 7;
          }
        }
      }
      AddItem(name, Text(descriptionId), module, parent);
      if (CInstallerBaseCheck* box = Box(module)) {
        LOGFONTW font{};
        if (GetItemFont(i, font, bold && !IsMarkedOptional(module))) box->SetCaptionFont(font);
        DWORD color = 0;
        if (GetItemColor(config.GetModuleStyle(device, module), color)) {
          QPalette palette = box->palette();
          palette.setColor(QPalette::ButtonText, ColorFromColorRef(color));
          box->setPalette(palette);
        }
      }
    }
    first = false;
  }
  ShowGroups();
  ArrangeList();
}

CInstallerBaseStatic* CFormInstallerCustomModuleView::AddHeading(const QString& text, int mode, int moduleId) {
  // Only mode 2 makes the text itself clickable; the empty function leaves mouse events to the
  // base class.
  const bool notify = mode == 2;
  auto* heading = new GroupHeading(
      this, notify ? std::function<void()>([this, moduleId] { ToggleGroup(moduleId); }) : std::function<void()>());
  heading->setObjectName(QString::number(moduleId == 0 ? 0xFFFF : kModuleLineBase + moduleId));
  heading->setText(text);
  heading->setGeometry(kListLeft, y_, kHeadingWidth, kItemHeight);
  heading->show();
  headings_[moduleId] = heading;
  return heading;
}

void CFormInstallerCustomModuleView::AddItem(const QString& name, const QString& description, int moduleId,
                                             int parentId) {
  if (name.isEmpty()) return;
  // A child can arrive before its parent. The parent then gets a box with a single blank, which
  // passes the test for empty names, and its real name is filled in below if it turns up as an
  // item later.
  if (parentId != -1 && Box(parentId) == nullptr) AddItem(" ", QString(), parentId, -1);
  if (CInstallerBaseCheck* box = Box(moduleId)) {
    box->setText(name);
    box->SetDescription(description.isEmpty() ? nullptr : reinterpret_cast<const char16_t*>(description.utf16()));
    return;
  }
  // y_ moves first, so a box lands a row below the heading or the previous box. These places are
  // provisional, since BuildList ends in ArrangeList.
  y_ += kItemHeight;
  auto* box = new CInstallerBaseCheck;
  box->Attach(kModuleCheckBase + moduleId, this);
  box->setText(name);
  if (!description.isEmpty()) box->SetDescription(reinterpret_cast<const char16_t*>(description.utf16()));
  const int left = parentId == -1 ? kListLeft + 20 : kListLeft + 55;
  box->setGeometry(left, y_, kListLeft + 380 - left, kItemHeight);
  box->show();
  QObject::connect(box, &QAbstractButton::clicked, this, [this, moduleId] { OnItemClicked(moduleId); });
  boxes_[moduleId] = box;
}

// The arrow sits at the heading's top, 8 pixels left of it, in its bitmap's size.
void CFormInstallerCustomModuleView::SetGroupArrow(int moduleId, UINT bitmap) {
  CInstallerBaseStatic* heading = Heading(moduleId);
  if (heading == nullptr) return;
  // The index operator inserts a null that is filled at once through the reference. Checking the
  // heading first keeps null entries out of arrows_, which ArrowWidth dereferences unchecked.
  CCustomBitmapButton*& arrow = arrows_[moduleId];
  if (arrow == nullptr) {
    arrow = new CCustomBitmapButton(this);
    arrow->setObjectName(QString::number(kModuleMarkBase + moduleId));
    arrow->SetTransparentColor(kInstallerColorKey);
    arrow->LoadBitmaps(bitmap);
    arrow->SizeToContent();
    arrow->move(heading->x() - kArrowGap - arrow->width(), heading->y());
    arrow->show();
    QObject::connect(arrow, &QAbstractButton::clicked, this, [this, moduleId] { ToggleGroup(moduleId); });
  } else {
    arrow->LoadBitmaps(bitmap);
  }
  arrowBitmaps_[moduleId] = bitmap;
  arrow->update();
}

int CFormInstallerCustomModuleView::ArrowWidth(int moduleId) const {
  const auto found = arrows_.find(moduleId);
  return found == arrows_.end() ? 0 : found->second->width();
}

// Visibility comes from the group of each box's own module, blank parents included. When the list
// is not grouped, only the title is refreshed.
void CFormInstallerCustomModuleView::ShowGroups() {
  if (grouping_ && GetDocument() != nullptr) {
    for (auto& [id, box] : boxes_) box->setVisible(IsGroupOpen(IsRecommended(id, true)));
    for (auto& [id, recommended] : headingGroups_) {
      if (arrows_.count(id)) SetGroupArrow(id, IsGroupOpen(recommended) ? kGroupOpenArrow : kGroupFoldedArrow);
      Heading(id)->update();
    }
  }
  UpdateGroupTitle();
}

void CFormInstallerCustomModuleView::UpdateGroupTitle() {
  QWidget* title = Control(kTitleText);
  QWidget* icon = Control(kTitleIcon);
  if (title == nullptr || icon == nullptr || GetDocument() == nullptr) return;
  const WORD open = GroupState() & (kRecommendedBit | kOptionalBit);
  // State 1 gives 40184, state 2 gives 40185 and state 3 gives 40186. With both groups folded the
  // id is 0, and title and icon are hidden.
  const UINT id = open == 3 ? 40186 : open == kRecommendedBit ? 40184 : open == kOptionalBit ? 40185 : 0;
  const bool shown = id != 0 && SetControlText(id, title);
  title->setVisible(shown);
  icon->setVisible(shown);
}

void CFormInstallerCustomModuleView::ArrangeList() {
  if (GetDocument() == nullptr) return;
  const std::vector<Item> items = Items();
  std::set<int> listed;
  for (const Item& item : items) listed.insert(item.moduleId);
  int y = kListTop;
  bool first = true;
  std::set<bool> placedGroups;
  std::set<int> placedBoxes;
  const auto place = [&](int module, bool child) {
    CInstallerBaseCheck* box = Box(module);
    // The insert reports false for a box already placed, so a parent shared by several children
    // moves y only once.
    if (box == nullptr || !placedBoxes.insert(module).second) return;
    y += kItemHeight;
    box->setGeometry(child ? 405 : 370, y, child ? 345 : 380, kItemHeight);
  };
  for (const Item& item : items) {
    const bool visible = !grouping_ || IsGroupOpen(IsRecommended(item.moduleId, true));
    const auto group = headingGroups_.find(item.moduleId);
    if (group != headingGroups_.end() && placedGroups.insert(group->second).second) {
      // Example without folding: heading at 180, y drops to 173, boxes at 203 and 233, next
      // heading at 283. A folded group adds no rows, so the heading after one at 180 sits at 230.
      if (!first) y += kGroupGap;
      const int arrowWidth = ArrowWidth(item.moduleId);
      if (arrowWidth > 0) arrows_[item.moduleId]->move(kListLeft, y + kArrowGap);
      // Position and width shift together: beside a 16-pixel arrow the heading starts at 374 and
      // is 314 wide, so its right edge stays at 688 whatever the arrow's width.
      Heading(item.moduleId)
          ->setGeometry(kListLeft + arrowWidth + kArrowGap, y, kHeadingWidth - arrowWidth, kItemHeight);
      if (!grouping_) y -= 7;
    }
    if (visible) {
      // A parent that is no item of the page keeps its blank box right above its first child.
      if (item.parentId != -1 && !listed.count(item.parentId)) place(item.parentId, false);
      place(item.moduleId, item.parentId != -1);
    }
    first = false;
  }
}

void CFormInstallerCustomModuleView::ToggleGroup(int moduleId) {
  if (GetDocument() == nullptr || !AnyModuleMarked() || GetDocument()->Config().CustomList != 2) return;
  // XOR flips one group: from 3, a click in the optional group gives 1, which folds it and leaves
  // the recommended one open.
  GroupState() ^= IsMarkedOptional(moduleId) ? kOptionalBit : kRecommendedBit;
  ShowGroups();
  ArrangeList();
}

void CFormInstallerCustomModuleView::LoadFromDocument() {
  for (const Item& item : Items()) {
    CInstallerBaseCheck* box = Box(item.moduleId);
    bool checked = false, enabled = false;
    if (box == nullptr || !GetItemState(item.index, checked, enabled)) continue;
    // setChecked does not emit clicked, so OnItemClicked is not entered again from here.
    box->setChecked(checked);
    box->setEnabled(enabled);
    box->SetToggleAllowed(enabled);
    box->update();
  }
}

bool CFormInstallerCustomModuleView::SaveToDocument() {
  // Covers blank parent boxes too, since boxes_ holds them under their module ids.
  for (auto& [id, box] : boxes_) SetItemState(id, box->isChecked());
  return false;
}

void CFormInstallerCustomModuleView::OnItemClicked(int moduleId) {
  CInstallerBaseCheck* box = Box(moduleId);
  if (box == nullptr || GetDocument() == nullptr) return;
  // The new state is written before PropagateSelection runs on the document's modules, and the
  // boxes are reloaded only when that returns true.
  SetItemState(moduleId, box->isChecked());
  if (GetDocument()->Modules().PropagateSelection(moduleId)) LoadFromDocument();
  RefreshStepPanel();
}

bool CFormInstallerCustomModuleView::GetItemFont(int, LOGFONTW& font, bool emphasis) {
  if (GetDocument() == nullptr || !GetDocument()->Fonts().GetLogFont(2, font)) return false;
  // Stops at 900, the heaviest Windows font weight: 400 becomes 600 and 700 becomes 900, but 800
  // stays as it is.
  if (emphasis && font.lfWeight + 200 <= 900) font.lfWeight += 200;
  return true;
}

// Styles 0 to 4 all give black; with any other value the box keeps its own palette.
bool CFormInstallerCustomModuleView::GetItemColor(int style, DWORD& color) {
  if (style < 0 || style > 4) return false;
  color = 0;
  return true;
}

bool CFormInstallerCustomModuleView::GetHeadingFont(int, LOGFONTW& font) {
  return GetDocument() != nullptr && GetDocument()->Fonts().GetLogFont(3, font);
}

}  // namespace rollout
