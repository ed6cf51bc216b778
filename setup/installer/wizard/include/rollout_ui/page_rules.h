#pragma once

// The first pages' rules without widgets: the page after the connection and installation type
// pages, and the top menu's button slots.
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "platform/types.h"

namespace rollout {

struct ConnectionFacts {
  bool network = false;
  int listState = 3;  // the chosen list: 1 all installed, 2 some, 3 none
  bool hasOlderInstalled = false;
  bool hasInstallable = false;
  int addOrUpdate = 0;  // the chosen list's choice before: 0 none, 1 update, 2 add
};

struct NextPage {
  int page = -1;  // -1: stay
  int addOrUpdate = 0;
};

NextPage NextPageAfterConnection(const ConnectionFacts& facts);

struct InstallationFacts {
  bool custom = false;
  bool network = false;
  int installStep = -1;  // the media's InstallStep, -1 when unset
  bool installableInStep1 = false;
  bool installableInStep2 = false;
  // The page flags of the selected modules that are not installed yet.
  bool needsInstallFolder = false, needsProgramFolder = false, needsStartup = false, needsShortcut = false,
       needsDeviceAddress = false;
};

int NextPageAfterInstallation(const InstallationFacts& facts);

// The top menu's buttons below "Install Drivers": the layout string each moves to (0: it stays).
struct MenuSlots {
  UINT options = 0, settings = 0, manual = 0;
};
using StringLookup = std::function<std::optional<std::u16string>(UINT id)>;
// The four slot strings, ordered by their top edge (the number after the first comma, unsigned;
// a missing string or one without a comma last).
std::array<UINT, 4> SortRectIdsByTop(std::array<UINT, 4> ids, const StringLookup& layout);
MenuSlots ArrangeMenuSlots(bool installShown, bool optionsShown, bool settingsShown, bool manualShown,
                           const StringLookup& texts, const StringLookup& layout);

}  // namespace rollout
