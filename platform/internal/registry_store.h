#pragma once

// The hive files under <root>/registry/: which file holds which hive, how a process opens one
// (making it, or converting a hive file of format 1 once), and the transaction each registry call
// runs in.
//
// A process opens each hive once and keeps it open while the file stays the same (a watch on the
// file held tells when a name of it is made, removed or renamed; the file is then looked at, and on
// every call where no watch can be had), and keeps the registry folder open as walked from the root
// (root_folders.h): a call on a hive held open uses its descriptors alone, so a link planted on the
// way to it since is never followed; a call that looks a hive's files up by name (to open, make or
// convert it, or to see that it is missing) walks from the root again first, refusing such a link,
// as it does after the root changed. Opening takes the hive's lock file (<name>.lock) exclusively,
// so that one process alone makes or converts a hive; the hive, its -wal and -shm files must be
// regular files (not links, FIFOs or folders), a user hive and its -wal and -shm files are made
// mode 0600 whatever they were, and the database must pass its checks (registry_db.h). A hive file
// of format 1 is converted into a database and kept beside it as <name>.hive.v1. A file that fails
// is damaged: every call answers ERROR_BADDB and nothing writes to it until it is replaced.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "function_ref.h"
#include "platform/types.h"
#include "registry_db.h"

namespace platform::registry {

// The machine hive's name; user hives are named by the user's SID.
inline constexpr std::string_view kMachineHive = "machine";

// The SID of the account this process runs as (platform/account.h).
std::string CurrentUserSid();

// The SIDs of the user hive files present, and the current user's, in name order.
std::vector<std::string> UserHives();

enum class Access { Read, Write };

// A step of a registry call on a hive. It throws DbError for SQLite's failures.
using HiveStep = FunctionRef<LONG(HiveDb& db)>;

// Runs `step` in one transaction of the hive `name`. Read: a snapshot of the hive (of an empty
// hive when the file does not exist; a read never makes it). Write: under the lock file's
// exclusive lock, so that the writers of all processes take turns; what the step changed is
// committed when it answers ERROR_SUCCESS and dropped otherwise. Besides the step's answer:
// ERROR_BADDB for a damaged hive, ERROR_ACCESS_DENIED for one this user may not use (or a link in
// its place), ERROR_CANTOPEN, ERROR_CANTREAD or ERROR_CANTWRITE when it cannot be reached, read
// or written (the change is then dropped), ERROR_OUTOFMEMORY for a change that would make the
// hive file larger than 8 MiB.
LONG WithHive(std::string_view name, Access access, const HiveStep& step);

}  // namespace platform::registry
