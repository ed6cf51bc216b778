/*
 * Decides which page follows a choice and how the menu entries are placed, without touching any
 * widget. The inputs are plain facts and string lookups, and the results are page indexes that
 * match the cases of CreatePage, or string ids. SortRectIdsByTop orders layout strings by their
 * top edge, and ArrangeMenuSlots then hands those places to the entries that are shown.
 */
#include "rollout_ui/page_rules.h"

#include <utility>

#include "rollout_ui/install_page_rules.h"
#include "rollout_ui/page_index.h"

namespace rollout {
namespace {

int AllInstalledPage(bool network, bool older) {
  if (network) return older ? 16 : 27;
  return older ? 20 : 28;
}

// The top edge of a slot's layout string: the digits after the first comma, unsigned.
DWORD TopKey(UINT id, const StringLookup& layout) {
  // The largest key sorts last, so unused slots and ids without a usable layout string end up
  // behind the real places.
  if (id == 0) return 0xFFFFFFFF;
  const auto text = layout(id);
  if (!text) return 0xFFFFFFFF;
  const std::size_t comma = text->find(u',');
  if (comma == std::u16string::npos) return 0xFFFFFFFF;
  std::size_t i = comma + 1;
  while (i < text->size() && ((*text)[i] == u' ' || (*text)[i] == u'\t')) ++i;
  DWORD value = 0;
  // For "387, 95, 366, 410" this gives 95. Without a digit here, as with a minus sign, the result
  // is 0.
  for (; i < text->size() && (*text)[i] >= u'0' && (*text)[i] <= u'9'; ++i) value = value * 10 + ((*text)[i] - u'0');
  return value;
}

}  // namespace

NextPage NextPageAfterConnection(const ConnectionFacts& facts) {
  switch (facts.listState) {
    case 3:
      return {kPageSelectInstallation, facts.addOrUpdate};
    case 1:
      return {AllInstalledPage(facts.network, facts.hasOlderInstalled), 1};
    case 2:
      // An addOrUpdate of 0 becomes 2 here, while other values pass through unchanged.
      if (facts.hasInstallable) return {facts.network ? 15 : 18, facts.addOrUpdate == 0 ? 2 : facts.addOrUpdate};
      return {AllInstalledPage(facts.network, facts.hasOlderInstalled), 1};
    default:
      // No page has index -1, and CRolloutApp::SwitchView ignores it.
      return {-1, facts.addOrUpdate};
  }
}

int NextPageAfterInstallation(const InstallationFacts& f) {
  if (f.custom && !f.network) {
    // The local custom path prefers page 21; page 32 needs a known step, nothing installable in
    // step 1 and something in step 2. The network path below applies the same test with pages 9
    // and 30.
    if (f.installStep == -1 || f.installableInStep1) return 21;
    return f.installableInStep2 ? 32 : 21;
  }
  if (f.custom) return f.installStep != -1 && !f.installableInStep1 && f.installableInStep2 ? 30 : 9;
  const SetupNeeds needs{.installFolder = f.needsInstallFolder,
                         .programFolder = f.needsProgramFolder,
                         .startup = f.needsStartup,
                         .shortcut = f.needsShortcut,
                         .deviceAddress = f.needsDeviceAddress};
  return f.network ? NetworkSetupPageAfter(needs, 0) : LocalSetupPageAfter(needs, 0);
}

std::array<UINT, 4> SortRectIdsByTop(std::array<UINT, 4> ids, const StringLookup& layout) {
  for (std::size_t i = 0; i < ids.size(); ++i) {
    for (std::size_t j = i + 1; j < ids.size(); ++j) {
      if (TopKey(ids[j], layout) < TopKey(ids[i], layout)) std::swap(ids[i], ids[j]);
    }
  }
  return ids;
}

MenuSlots ArrangeMenuSlots(bool installShown, bool optionsShown, bool settingsShown, bool manualShown,
                           const StringLookup& texts, const StringLookup& layout) {
  // Ids without a text are left out, and the remaining places stay 0.
  std::array<UINT, 4> places{};
  std::size_t filled = 0;
  for (const UINT id : {8022u, 8224u, 8023u, 8024u}) {
    if (texts(id)) places[filled++] = id;
  }
  places = SortRectIdsByTop(places, layout);
  // The topmost place is kept for the install entry when it is shown. Hidden entries use up no
  // place: with install and settings shown but options hidden, settings gets places[1].
  std::size_t next = installShown ? 1 : 0;
  MenuSlots result;
  if (optionsShown) result.options = places[next++];
  if (settingsShown) result.settings = places[next++];
  if (manualShown && next < places.size()) result.manual = places[next++];
  return result;
}

}  // namespace rollout
