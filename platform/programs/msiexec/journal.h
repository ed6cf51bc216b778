#pragma once

// What one msiexec run changes, recorded in a journal on disk before each change: files put down
// or set aside, folders made, registry values and keys, the installed product store. A failure puts
// everything back (Rollback, in reverse order); success drops what was set aside and the folders
// the run emptied (Commit). A run that dies (killed, a crash, the power) leaves its journal, and
// the next run finishes it first (RecoverInterruptedRun): it rolls the run back, or, when the run
// had recorded its success, does the clean-up that was left.
//
// A file goes down through a sibling of the run's own short name (".msi-<run>-<n>.new"), so that
// a name as long as the file system takes can be written, and is renamed into place; a file set
// aside is renamed to such a sibling (".msi-<run>-<n>.old"), always on its own file system.
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "journal_record.h"
#include "log.h"
#include "registry_place.h"

namespace msiexec {

// Where a run keeps its journal.
std::filesystem::path JournalPath();

class Journal {
 public:
  // The journal of a run at `file`; nothing is written there before the run's first change. Tests
  // set the environment variable SUITE_MSIEXEC_KILL_AT_STEP to N (or "commit") to have the run
  // kill itself (SIGKILL) once its Nth record (or the record of its success) is on disk, before
  // what the record describes is done.
  Journal(std::filesystem::path file, Log& log);
  // Neither commits nor rolls back: a run that ends without either leaves its journal behind.
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Makes `folder` and the folders above it that are missing; appends the paths of those it made
  // to `made`. False when one cannot be made.
  bool MakeFolders(const std::filesystem::path& folder, std::vector<std::string>& made);
  // Puts `bytes` at `target` with `mode`. A regular file there is set aside first; anything else
  // there fails.
  bool PutFile(const std::filesystem::path& target, std::string_view bytes, unsigned mode);
  // The same with a copy of the regular file `source`.
  bool PutCopy(const std::filesystem::path& target, const std::filesystem::path& source, unsigned mode);
  // Moves the regular file at `path` aside (there being none is no failure; anything else is).
  bool SetAside(const std::filesystem::path& path);
  // Sets a copy of `path` aside, which a rollback puts back; where there is no file now, a
  // rollback removes the one the run makes.
  bool KeepCopy(const std::filesystem::path& path);
  // `folder` is removed once the run has committed, when it is empty then.
  bool DropFolderAtCommit(const std::filesystem::path& folder);

  // Before the value at `place` is written or removed.
  bool BeforeValue(const RegistryPlace& place);
  // Before `key` (a key-only place that does not exist) is made.
  bool BeforeKeyCreation(const RegistryPlace& key);
  // Before `key` is removed (made again on rollback).
  bool BeforeKeyRemoval(const RegistryPlace& key);
  // Before the values of `key` change in ways not recorded one by one: all of them come back.
  bool BeforeKeyValues(const RegistryPlace& key);

  // Undoes the run. False when a file set aside could not be put back: the journal then stays,
  // and the next run tries again.
  bool Rollback();
  // Flushes what the run did to disk, records its success, then drops what it set aside. False
  // when the success could not be recorded (the run is still to be rolled back).
  bool Commit();

 private:
  bool Record(RecordKind kind, std::vector<std::string> fields);
  std::filesystem::path Sibling(const std::filesystem::path& path, std::string_view suffix);
  bool Put(const std::filesystem::path& target, unsigned mode, const std::function<bool(int)>& fill);

  std::filesystem::path file_;
  Log& log_;
  int fd_ = -1;
  std::string run_;
  int next_ = 0;
  int steps_ = 0;
  std::string killAt_;
  std::vector<JournalRecord> records_;
  std::set<std::filesystem::path> touched_;  // folders whose entries changed, flushed before the commit
};

// Finishes the run whose journal `file` holds, if there is one: rolls it back, or completes its
// commit. False when a file it set aside could not be put back (the journal stays).
bool RecoverInterruptedRun(const std::filesystem::path& file, Log& log);

}  // namespace msiexec
