#pragma once

// Between this computer's shared folders and their share names, through the network share
// functions of "Netapi32.dll", loaded for each call; without them, through the slot's profile
// section ("ShareName", "SharePath"). A share counts only when its name is not empty and does not
// end in "$", whichever way it is looked up.
#include <string>

#include "copyrelay/settings.h"

namespace copyrelay {

class ShareLookup {
 public:
  explicit ShareLookup(const Profile& profile) : profile_(profile) {}

  // The library loads with its entries and an enumeration succeeds.
  bool IsShareApiAvailable() const;
  bool IsFolderShared(const std::string& path) const;
  // The first share of the folder (paths compared without case); "" without one.
  std::string GetShareName(const std::string& path, int slot) const;
  // The folder of a share; "" without one.
  std::string GetSharePath(const std::string& shareName, int slot) const;
  // "\\<computer>\<share>"; "" when either is unknown.
  std::string MakeShareUnc(const std::string& path, int slot) const;

 private:
  const Profile& profile_;
};

// Whether a share name can be offered ("" and hidden shares ending in "$" cannot).
bool IsVisibleShareName(const std::string& name);

}  // namespace copyrelay
