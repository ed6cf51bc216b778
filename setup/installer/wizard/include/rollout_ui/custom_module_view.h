#pragma once

// The base of the check-list pages: one owner-drawn check box per module the page names, built at
// run time from the document's module lists, optionally under a "<Recommended>" and an
// "<Optional>" heading whose groups the medium's CustomList switch may make foldable. A concrete
// page only says which items exist and how their states map to the document.
#include <map>
#include <vector>

#include "platform/logfont.h"
#include "rollout_ui/custom_bitmap_check.h"
#include "rollout_ui/form_installer_progress_view.h"
#include "rollout_ui/installer_base_static.h"

namespace rollout {

// Ids of the list controls: a module's check box, a group heading (the id of its group's first
// module), a heading's arrow.
inline constexpr int kModuleCheckBase = 15000;
inline constexpr int kModuleLineBase = 15500;
inline constexpr int kModuleMarkBase = 16000;
// The arrows of an open and of a folded group.
inline constexpr UINT kGroupOpenArrow = 30062;
inline constexpr UINT kGroupFoldedArrow = 30063;

class CFormInstallerCustomModuleView : public CFormInstallerProgressView {
 public:
  // `listNumber` (1 or 2) names the group state word of the document's choices the page uses.
  CFormInstallerCustomModuleView(const char* className, int templateId, int listNumber,
                                 std::span<const ControlPair> layout = {}, std::span<const ControlPair> texts = {},
                                 std::span<const ControlPair> fonts = {});
  ~CFormInstallerCustomModuleView() override;

  void OnInitialUpdate(CRolloutDoc* document) override;
  // The check states from GetItemState; SaveToDocument hands every box to SetItemState and
  // answers false.
  void LoadFromDocument() override;
  bool SaveToDocument() override;

  // What a concrete page tells the base. GetItem answers false to skip item `i`; the base presets
  // the module and parent ids to -1.
  virtual int GetItemCount() { return 0; }
  virtual bool GetItem(int, UINT& /*nameId*/, UINT& /*descriptionId*/, int& /*moduleId*/, int& /*parentId*/) {
    return false;
  }
  virtual bool GetItemState(int, bool& /*checked*/, bool& /*enabled*/) { return false; }
  // Font slot 2; with `emphasis` 200 heavier while that stays at most 900.
  virtual bool GetItemFont(int i, LOGFONTW& font, bool emphasis);
  // Black for the item styles 0 to 4; false (the box keeps its colour) for the others.
  virtual bool GetItemColor(int style, DWORD& color);
  virtual bool GetHeadingFont(int i, LOGFONTW& font);
  virtual void SetItemState(int /*moduleId*/, bool /*checked*/) {}

  // Rebuilds the boxes (and with `withHeadings` the headings) for list mode `mode` (-1 counts as
  // 1): bit 0 makes the recommended items bold, bit 1 groups by the module lines' optional mark
  // with arrows; the mode applies only when some module line of the device sets that mark.
  void BuildList(bool withHeadings, int mode);
  // Folds or unfolds the group of `moduleId` (only with CustomList exactly 2 and a marked module).
  void ToggleGroup(int moduleId);
  // Shows the boxes of the open groups and sets the arrows; then the page's title.
  void ShowGroups();
  void UpdateGroupTitle();
  // Places the headings and the visible boxes top down from y 180.
  void ArrangeList();
  // A click on the box of `moduleId`: its check state stored, the rules' consequences shown.
  void OnItemClicked(int moduleId);

  unsigned GroupMode() const { return groupMode_; }
  CInstallerBaseCheck* Box(int moduleId) const;
  CInstallerBaseStatic* Heading(int moduleId) const;
  // The bitmap the arrow of the heading of `moduleId` shows; 0 without an arrow.
  UINT ArrowBitmap(int moduleId) const;

 protected:
  // The start-up and shortcut pages build without headings and in mode 0.
  virtual bool BuildsWithHeadings() const { return true; }
  void showEvent(QShowEvent* event) override;

 private:
  struct Item {
    int index;
    int moduleId;
    int parentId;
  };
  std::vector<Item> Items();
  bool AnyModuleMarked() const;
  bool IsMarkedOptional(int moduleId) const;
  bool IsRecommended(int moduleId, bool grouping) const;
  bool IsGroupOpen(bool recommended) const;
  WORD& GroupState() const;
  void Clear();
  CInstallerBaseStatic* AddHeading(const QString& text, int mode, int moduleId);
  void AddItem(const QString& name, const QString& description, int moduleId, int parentId);
  void SetGroupArrow(int moduleId, UINT bitmap);
  int ArrowWidth(int moduleId) const;

  int listNumber_;
  unsigned groupMode_ = 0;
  bool grouping_ = false;
  std::map<int, CInstallerBaseCheck*> boxes_;
  std::map<int, CInstallerBaseStatic*> headings_;
  std::map<int, CCustomBitmapButton*> arrows_;
  std::map<int, UINT> arrowBitmaps_;
  std::map<int, bool> headingGroups_;  // heading's module id: true for the recommended group
  int y_ = 180;
};

}  // namespace rollout
