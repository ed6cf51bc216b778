#pragma once

// Steps that work on parts of a hive as trees in memory (registry_hive.h), for the platform's own
// stores that keep records of many values in the registry (the spooler). The keys at a few paths,
// with everything below them, are read in the call's transaction of the hive; a write step changes
// the tree in place, and what it changed (the tree's change log: a step calls Key::Touch before it
// changes a key's name, time or values in place) is written back in the same transaction, key by
// key and value by value, so a write costs what it changes, not the size of the tree. The trees
// are kept between calls while the hive does not change.
#include <functional>
#include <span>
#include <string_view>

#include "registry_hive.h"
#include "registry_store.h"

namespace platform::registry {

struct SubtreePath {
  std::u16string_view path;  // "\"-separated key names below the hive's root
  bool make;                 // a write step makes the key when it is missing
};

// `tops` holds the key at each path in `tree`, in the order of `paths` (which do not contain one
// another); a missing key is null. The step changes nothing above the tops.
using TreeStep = std::function<LONG(Hive& tree, std::span<Key* const> tops)>;

// Runs `step` as WithHive does; a write step's changes are kept when it answers ERROR_SUCCESS.
LONG WithSubtrees(std::string_view hive, Access access, std::span<const SubtreePath> paths, const TreeStep& step);

}  // namespace platform::registry
