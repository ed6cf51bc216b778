#pragma once

// The base of the pages that list modules read-only: one line per module the page names, children
// indented, the last line that fits reading "More" when the list area is full, and (where the page
// names a tooltip control) a tooltip over the whole page that lists every module. The installing
// page adds a result bullet left of each line.
#include <map>
#include <set>
#include <string>

#include "platform/logfont.h"
#include "rollout_ui/custom_bitmap_button.h"
#include "rollout_ui/form_installer_progress_view.h"
#include "rollout_ui/installer_base_static.h"

namespace rollout {

inline constexpr UINT kLineBullet = 30053;

class CFormInstallerConfirmModuleView : public CFormInstallerProgressView {
 public:
  CFormInstallerConfirmModuleView(const char* className, int templateId, std::span<const ControlPair> layout = {},
                                  std::span<const ControlPair> texts = {}, std::span<const ControlPair> fonts = {});
  ~CFormInstallerConfirmModuleView() override;

  void OnInitialUpdate(CRolloutDoc* document) override;

  // What a concrete page tells the base. GetItem answers false for a module not to list (it is
  // listed all the same when it is the parent of a listed one); the base presets the ids to -1.
  virtual int GetItemCount() { return 0; }
  virtual bool GetItem(int, UINT& /*nameId*/, int& /*moduleId*/, int& /*parentId*/) { return false; }
  // Font slot 2.
  virtual bool GetItemFont(int i, LOGFONTW& font);
  int CountListedItems();

  void BuildList(bool withBullets);
  // The page rectangle of control `id` becomes the list area when it is not empty.
  void SetListArea(int id);
  // Any id but 0 switches the page's tooltip on.
  void SetTooltipControl(int id) { tooltipControl_ = id; }
  // Changes or adds the bullet of the line of `moduleId`.
  void SetBullet(int moduleId, UINT bitmap);

  bool IsAreaFull() const;
  bool IsCompactMode(int count) const;
  // Every named module in list order, shown or not: a top-level one after a tab, each followed by
  // CR LF.
  const std::u16string& ConfirmListTooltipText() const { return tooltipText_; }
  CInstallerBaseStatic* Line(int moduleId) const;
  CCustomBitmapButton* Bullet(int moduleId) const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Clear();
  CInstallerBaseStatic* AddLine(int offset, const QString& text, int moduleId);
  void AddBullet(int moduleId, UINT bitmap);

  std::map<int, CInstallerBaseStatic*> lines_;
  std::map<int, CCustomBitmapButton*> bullets_;
  int currentX_ = 400;
  int currentY_ = 160;
  QRect listArea_{QPoint(0, 0), QPoint(65534, 65534)};
  int tooltipControl_ = 0;
  std::u16string tooltipText_;
};

}  // namespace rollout
