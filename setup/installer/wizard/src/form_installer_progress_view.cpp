/*
 * Builds and refreshes the column of installation steps on a wizard page: a caption, up to six
 * step panels and the connectors between them. OnInitialUpdate creates the controls, and
 * RefreshStepPanel gives them text, colour and visibility. The page supplies its step ids and
 * current step through GetSteps and GetCurrentStep. UpdateStepList stores both in remembered_,
 * which GetStepTextId and IsCurrentStep then read, so it has to run before them.
 */
#include "rollout_ui/form_installer_progress_view.h"

#include <QLabel>
#include <QPainter>

#include "lrc/lrc_reader.h"
#include "platform/qt_text.h"
#include "rollout/rollout_doc.h"

namespace rollout {
namespace {

constexpr int kCaption = 5048;
constexpr int kFirstItem = 5054;
constexpr int kFirstConnector = 5049;
constexpr int kItems = 6;
constexpr int kConnectors = 5;
constexpr UINT kItemBitmap = 30034;
constexpr UINT kCurrentItemBitmap = 30035;
constexpr UINT kConnectorBitmap = 30036;
constexpr DWORD kStepTextColor = 10248763;  // red 59, green 98, blue 156
constexpr DWORD kCurrentStepTextColor = 0xFFFFFF;
constexpr int kStepFontSlot = 4;
// The panel behind the steps, from the page's top rule to its bottom rule; pages without steps
// keep the whole background for their own controls.
constexpr QRect kPanelArea(40, 60, 260, 500);
const QColor kPanelColor(235, 240, 248);

// Where the panel's controls sit.
constexpr ControlPair kStepPanelLayout[] = {
    {5048, 8009}, {5054, 8010}, {5055, 8011}, {5056, 8012}, {5057, 8013}, {5058, 8014},
    {5059, 8015}, {5049, 8016}, {5050, 8017}, {5051, 8018}, {5052, 8019}, {5053, 8020},
};

}  // namespace

CFormInstallerProgressView::~CFormInstallerProgressView() { ClearStepPanel(); }

void CFormInstallerProgressView::OnInitialUpdate(CRolloutDoc* document) {
  CFormInstallerBase::OnInitialUpdate(document);
  CreateStepPanel();
}

void CFormInstallerProgressView::CreateStepPanel() {
  // Clearing first keeps a second OnInitialUpdate from stacking a new set of panels on the old
  // one.
  ClearStepPanel();
  if (GetDocument() == nullptr) return;
  // The caption is looked up by object name because ClearStepPanel leaves it alone; a rebuild
  // finds the existing label and reuses it.
  auto* caption = findChild<QLabel*>(QString::number(kCaption));
  if (caption == nullptr) {
    caption = new QLabel(this);
    caption->setObjectName(QString::number(kCaption));
  }
  SetControlFont(caption, kStepFontSlot);
  for (int i = 0; i < kItems; ++i) {
    auto* item = new CProgressPanel(this);
    item->setObjectName(QString::number(kFirstItem + i));
    item->LoadBitmaps(kItemBitmap);
    item->SetTransparentColor(kInstallerColorKey);
    item->setEnabled(false);
    SetButtonFont(item, kStepFontSlot);
    items_.push_back(item);
  }
  for (int i = 0; i < kConnectors; ++i) {
    auto* connector = new CCustomBitmapButton(this);
    connector->setObjectName(QString::number(kFirstConnector + i));
    connector->SetTransparentColor(kInstallerColorKey);
    connector->LoadBitmaps(kConnectorBitmap);
    connector->setEnabled(false);
    connectors_.push_back(connector);
  }
  ApplyLayout(kStepPanelLayout);
}

void CFormInstallerProgressView::ClearStepPanel() {
  for (auto* connector : connectors_) delete connector;
  for (auto* item : items_) delete item;
  connectors_.clear();
  items_.clear();
  // With remembered_ empty, the next UpdateStepList reports a change, so freshly built panels do
  // get their text.
  remembered_.clear();
}

void CFormInstallerProgressView::paintEvent(QPaintEvent* event) {
  CFormInstallerBase::paintEvent(event);
  QPainter(this).fillRect(kPanelArea, kPanelColor);
}

bool CFormInstallerProgressView::UpdateStepList() {
  const UINT current = GetCurrentStep();
  const std::vector<UINT> steps = GetSteps();
  // remembered_ holds the current step followed by the step list, so six steps make seven entries.
  // The size test stands before std::equal, which reads as many stored entries as steps has. A
  // page without steps stores one entry and therefore counts as changed on each call.
  const bool changed = remembered_.size() < 2 || remembered_.front() != current ||
                       remembered_.size() != steps.size() + 1 ||
                       !std::equal(steps.begin(), steps.end(), remembered_.begin() + 1);
  if (changed) {
    remembered_ = {current};
    remembered_.insert(remembered_.end(), steps.begin(), steps.end());
  }
  return changed;
}

UINT CFormInstallerProgressView::GetStepTextId(std::size_t index) const {
  // Index 0 of the steps is entry 1 of remembered_. An index past the list gives 0 instead of
  // reading beyond the end.
  return index + 1 < remembered_.size() ? remembered_[index + 1] : 0;
}

bool CFormInstallerProgressView::IsCurrentStep(std::size_t index) const {
  return index + 1 < remembered_.size() && remembered_[index + 1] == remembered_.front();
}

void CFormInstallerProgressView::RefreshStepPanel() {
  if (!UpdateStepList() || GetDocument() == nullptr) return;
  // Counts the steps without the leading current entry. The lower bound of 1 keeps the first panel
  // on show even for an empty list.
  const std::size_t n = std::max<std::size_t>(remembered_.size() - 1, 1);
  SetControlText(40024, Control(kCaption));
  for (std::size_t i = 0; i < items_.size(); ++i) {
    CProgressPanel* item = items_[i];
    if (i >= n) {
      item->hide();
      continue;
    }
    const bool current = IsCurrentStep(i);
    item->LoadBitmaps(current ? kCurrentItemBitmap : kItemBitmap);
    item->SetCaptionColor(current ? kCurrentStepTextColor : kStepTextColor);
    item->SetPushedCaptionColor(current ? kCurrentStepTextColor : kStepTextColor);
    item->setText(platform::gui::Q(CLrcReader::LoadString(GetStepTextId(i))));
    item->show();
  }
  // Connector i joins panels i and i + 1, so four steps show connectors 0 to 2 and hide the other
  // two.
  for (std::size_t i = 0; i < connectors_.size(); ++i) connectors_[i]->setVisible(i + 1 < n);
  update();
}

std::vector<UINT> CFormInstallerProgressView::FilterSteps(std::span<const UINT> table) const {
  // Without a document there are no conditions to test the table against, so the result is empty,
  // not the unfiltered table.
  if (table.empty() || GetDocument() == nullptr) return {};
  return FilterStepIds(table, StepConditionsOf(*GetDocument()));
}

}  // namespace rollout
