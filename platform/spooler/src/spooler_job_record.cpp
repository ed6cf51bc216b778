#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/paths.h"
#include "platform/text.h"
#include "spooler_jobs.h"

namespace fs = std::filesystem;

namespace platform::spooler {
namespace {

constexpr DWORD kRegBinary = 3;
constexpr DWORD kRegSz = 1;

// The job's printer name as GetString reads it, into `name`, whose room is kept from job to job:
// every job in the queue is looked at when the queue is indexed.
std::u16string_view PrinterOf(const Key& job, std::u16string& name) {
  name.clear();
  const registry::Value* value = job.FindValue(u"Printer");
  if (!value || value->type != kRegSz || value->data.size() % 2 != 0) return name;
  name.resize(value->data.size() / 2);
  std::memcpy(name.data(), value->data.data(), value->data.size());
  return std::u16string_view(name).substr(0, std::min(name.find(u'\0'), name.size()));
}

// The jobs of each printer in queue order, by the printer's name in upper case, as one state of a
// tree has them: kept while the tree's generation stays, so that listing a window of a printer's
// jobs does not look at every job in the queue again. A tree a write step is changing is indexed
// anew on each use (its keys are touched before they change, not after). Used by the store's steps
// only, which run under the registry's lock.
struct JobIndex {
  std::uint64_t generation = 0;
  const Key* jobs = nullptr;
  std::unordered_map<std::u16string, std::vector<const Key*>> byPrinter;
};

const JobIndex& IndexOf(const Key& jobs) {
  static JobIndex index;
  const registry::Hive* tree = jobs.tree;
  if (tree && !tree->Logging() && index.jobs == &jobs && index.generation == tree->Generation()) return index;
  index.byPrinter.clear();
  index.jobs = &jobs;
  index.generation = tree ? tree->Generation() : 0;
  std::u16string name;
  for (const auto& job : jobs.subkeys) index.byPrinter[ToUpper(PrinterOf(*job, name))].push_back(job.get());
  return index;
}

}  // namespace

std::u16string JobKeyName(DWORD id) {
  char name[16];
  std::snprintf(name, sizeof name, "%010u", id);
  return Utf8ToWide(name);
}

const Key* FindJob(const Key& print, DWORD id) {
  const Key* jobs = Child(print, kJobsKey);
  return jobs && id ? Child(*jobs, JobKeyName(id)) : nullptr;
}

Key* FindJob(Key& print, DWORD id) {
  Key* jobs = Child(print, kJobsKey);
  return jobs && id ? Child(*jobs, JobKeyName(id)) : nullptr;
}

JobRecord ReadJob(const Key& job) {
  JobRecord record;
  record.id = GetDwordOr(job, u"JobId", 0);
  record.printer = GetStringOr(job, u"Printer");
  record.document = GetStringOr(job, u"Document");
  record.user = GetStringOr(job, u"User");
  record.machine = GetStringOr(job, u"Machine");
  record.datatype = GetStringOr(job, u"Datatype", u"RAW");
  record.outputFile = GetStringOr(job, u"OutputFile");
  record.status = GetDwordOr(job, u"Status", 0);
  record.priority = GetDwordOr(job, u"Priority", 1);
  record.pages = GetDwordOr(job, u"Pages", 0);
  record.size = GetDwordOr(job, u"Size", 0);
  if (const auto* submitted = job.FindValue(u"Submitted");
      submitted && submitted->type == kRegBinary && submitted->data.size() == sizeof(SYSTEMTIME))
    std::memcpy(&record.submitted, submitted->data.data(), sizeof(SYSTEMTIME));
  return record;
}

void WriteJob(Key& job, const JobRecord& record) {
  SetDword(job, u"JobId", record.id);
  SetString(job, u"Printer", record.printer);
  SetString(job, u"Document", record.document);
  SetString(job, u"User", record.user);
  SetString(job, u"Machine", record.machine);
  SetString(job, u"Datatype", record.datatype);
  SetString(job, u"OutputFile", record.outputFile);
  SetDword(job, u"Status", record.status);
  SetDword(job, u"Priority", record.priority);
  SetDword(job, u"Pages", record.pages);
  SetDword(job, u"Size", record.size);
  SetValue(job, u"Submitted", kRegBinary,
           std::string(reinterpret_cast<const char*>(&record.submitted), sizeof(SYSTEMTIME)));
}

const std::vector<const Key*>& JobsOf(const Key& print, std::u16string_view printer) {
  static const std::vector<const Key*> none;
  const Key* all = Child(print, kJobsKey);
  if (!all) return none;
  const JobIndex& index = IndexOf(*all);
  const auto found = index.byPrinter.find(ToUpper(printer));
  return found == index.byPrinter.end() ? none : found->second;
}

std::string SpoolFileName(DWORD id) {
  char name[24];
  std::snprintf(name, sizeof name, "%05u.SPL", id);
  return name;
}

fs::path SpoolFile(DWORD id) { return Root() / kSpoolFolder / SpoolFileName(id); }

void RemoveSpoolFiles(const std::vector<DWORD>& ids) {
  for (const DWORD id : ids) ::unlink(SpoolFile(id).c_str());
}

std::vector<DWORD> RemoveJobsOf(Hive& hive, Key& print, std::u16string_view printer) {
  std::vector<DWORD> ids;
  Key* all = Child(print, kJobsKey);
  if (!all) return ids;
  std::vector<std::u16string> names;
  for (const Key* job : JobsOf(print, printer)) {
    ids.push_back(GetDwordOr(*job, u"JobId", 0));
    names.push_back(job->name);
  }
  for (const auto& name : names) RemoveChild(hive, *all, name);
  return ids;
}

void RenameJobsPrinter(Key& print, std::u16string_view from, std::u16string_view to) {
  if (Key* all = Child(print, kJobsKey))
    for (const auto& job : all->subkeys)
      if (SameName(GetStringOr(*job, u"Printer"), from)) SetString(*job, u"Printer", to);
}

}  // namespace platform::spooler
