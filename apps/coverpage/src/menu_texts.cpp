/*
 * Supplies the localized texts for the editor's menus and relabels dialog controls. A command
 * finds its text id in a sorted table, while a popup, which has no id, takes the next entry of a
 * title list. That position is shared by all callers, so ResetPopupTitles has to run before each
 * walk over the menu, and the walk must meet the popups in template order.
 */
#include "leafwright/menu_texts.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <array>
#include <utility>

#include "leafwright/localized_strings.h"
#include "platform/text.h"

namespace leafwright {

namespace {

// Command id to menu text id, by command id.
constexpr std::pair<UINT, int> kMenuTexts[] = {
    {32771, 62661}, {32772, 62662}, {32773, 62664}, {32774, 62675}, {32775, 62678}, {32776, 62679}, {32777, 62680},
    {32778, 62682}, {32779, 62683}, {32780, 62686}, {32781, 62687}, {32782, 62688}, {32783, 62689}, {32784, 62690},
    {32785, 62691}, {32786, 62693}, {32787, 62694}, {32788, 62695}, {32789, 62696}, {32790, 62697}, {32791, 62698},
    {32792, 62700}, {32793, 62701}, {32794, 62702}, {32795, 62703}, {32796, 62704}, {32797, 62705}, {32798, 62707},
    {32799, 62708}, {32800, 62709}, {32801, 62710}, {32802, 62711}, {32803, 62713}, {32804, 62715}, {32805, 62716},
    {32806, 62717}, {32807, 62718}, {32808, 62720}, {32809, 62721}, {32810, 62722}, {32811, 62723}, {32812, 62725},
    {32813, 62726}, {32814, 62727}, {32815, 62728}, {57600, 62657}, {57601, 62658}, {57603, 62659}, {57604, 62660},
    {57607, 62663}, {57616, 62665}, {57617, 62665}, {57618, 62665}, {57619, 62665}, {57620, 62665}, {57621, 62665},
    {57622, 62665}, {57623, 62665}, {57624, 62665}, {57625, 62665}, {57626, 62665}, {57627, 62665}, {57628, 62665},
    {57629, 62665}, {57630, 62665}, {57631, 62665}, {57632, 62672}, {57634, 62670}, {57635, 62669}, {57637, 62671},
    {57642, 62673}, {57643, 62668}, {57664, 62731}, {57665, 62666}, {57667, 62730}, {59392, 62677}, {59393, 62681},
};
// Stops the build when a row is lost or added without this count being changed too.
static_assert(std::size(kMenuTexts) == 77);

// Titles stand in the order the popups appear in menu 128, submenus included: File, Edit, View,
// then View's Toolbar, then Insert. A popup moved in the template must move here as well.
constexpr std::array<int, kPopupTitleCount> kPopupTitles = {62656, 62667, 62674, 62676, 62684, 62685, 62692,
                                                            62699, 62706, 62712, 62714, 62719, 62724, 62729};

int g_nextPopupTitle = 0;

}  // namespace

// The temporary CLrcText lives until the conversion is done, so its string can be read by
// AnsiToWide.
std::u16string LocalizedText(int id) { return platform::AnsiToWide(CLrcText().GetString(static_cast<UINT>(id))); }

// The binary search needs the table sorted by command id. 57617 gives 62665; 57602 lands on the
// row of 57603, does not match and gives 0, which means no text.
int MenuTextId(UINT commandId) {
  const auto* found = std::lower_bound(std::begin(kMenuTexts), std::end(kMenuTexts), commandId,
                                       [](const auto& entry, UINT id) { return entry.first < id; });
  return found != std::end(kMenuTexts) && found->first == commandId ? found->second : 0;
}

// For a popup the command id is ignored and each call uses up one title, so asking twice for the
// same popup gives two different titles. Past the last title the text is empty.
std::u16string MenuItemText(UINT commandId, UINT flags) {
  if ((flags & kMenuItemPopup) != 0) {
    if (g_nextPopupTitle >= kPopupTitleCount) return {};
    return LocalizedText(kPopupTitles[static_cast<std::size_t>(g_nextPopupTitle++)]);
  }
  const int id = MenuTextId(commandId);
  return id != 0 ? LocalizedText(id) : std::u16string();
}

void ResetPopupTitles() { g_nextPopupTitle = 0; }

// The control is found by its object name, the id in decimal. The enabled flag does not change the
// control's state: false only strips each '&', so "&Fax" becomes "Fax" and loses its mnemonic. A
// later call with true brings the mnemonic back only if textId supplies the text again.
void SetItemLabel(QWidget* dialog, int controlId, bool enabled, int textId) {
  if (dialog == nullptr) return;
  QWidget* control = dialog->findChild<QWidget*>(QString::number(controlId));
  if (control == nullptr) return;
  QString text;
  if (auto* label = qobject_cast<QLabel*>(control))
    text = label->text();
  else if (auto* button = qobject_cast<QAbstractButton*>(control))
    text = button->text();
  else if (auto* group = qobject_cast<QGroupBox*>(control))
    text = group->title();
  // With textId 0, or when no localized text is found, the control keeps the text read above.
  if (textId != 0) {
    const std::u16string localized = LocalizedText(textId);
    if (!localized.empty()) text = QString::fromStdU16String(localized);
  }
  if (!enabled) text.remove('&');
  if (auto* label = qobject_cast<QLabel*>(control))
    label->setText(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(control))
    button->setText(text);
  else if (auto* group = qobject_cast<QGroupBox*>(control))
    group->setTitle(text);
}

}  // namespace leafwright
