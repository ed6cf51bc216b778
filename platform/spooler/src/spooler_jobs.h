#pragma once

// Jobs in the store (Jobs\<id, ten digits>) and their spool files. Private to the spooler.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/spooler_types.h"
#include "spooler_handles.h"
#include "spooler_store.h"

namespace platform::spooler {

struct JobRecord {
  DWORD id = 0;
  std::u16string printer, document, user, machine, datatype, outputFile;
  DWORD status = 0;
  DWORD priority = 1;
  DWORD pages = 0;
  DWORD size = 0;
  SYSTEMTIME submitted{};
};

std::u16string JobKeyName(DWORD id);
const Key* FindJob(const Key& print, DWORD id);
Key* FindJob(Key& print, DWORD id);
JobRecord ReadJob(const Key& job);
void WriteJob(Key& job, const JobRecord& record);
// The printer's jobs, oldest first; good until the tree changes or the next call. Outside a write
// step the queue is indexed once for as long as it stays as it is.
const std::vector<const Key*>& JobsOf(const Key& print, std::u16string_view printer);

// Spool files: <root>/spooler/PRINTERS/<id>.SPL.
inline constexpr const char* kSpoolFolder = "spooler/PRINTERS";
std::string SpoolFileName(DWORD id);
std::filesystem::path SpoolFile(DWORD id);
void RemoveSpoolFiles(const std::vector<DWORD>& ids);

// Removes the printer's jobs (or those `keep` does not spare) from the store; their ids.
std::vector<DWORD> RemoveJobsOf(Hive& hive, Key& print, std::u16string_view printer);
// Points the printer's jobs at its new name.
void RenameJobsPrinter(Key& print, std::u16string_view from, std::u16string_view to);

// EndDocPrinter on a handle whose job is open (the caller holds the handle's mutex).
BOOL EndOpenJob(PrinterHandle& handle);
// Sends the printer's jobs that wait (spooled, not paused, not failed); the first failure.
DWORD DespoolWaitingJobs(std::u16string_view printer);

}  // namespace platform::spooler
