// Jobs: a document is started on a printer handle, written to its spool file, and ended, which
// sends it to the printer's port.
#include "spooler_jobs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "root_folders.h"
#include "spooler_delivery.h"
#include "spooler_printer_record.h"
#include "spooler_settings.h"

namespace platform {
namespace spooler {
namespace {

// Highest id given out, 2147483647. The value 0 is never given out: FindJob finds nothing for it,
// and StartDocPrinterW returns it for failure.
constexpr DWORD kMaxJobId = 0x7FFFFFFF;

// One clock reading gives both the calendar parts and the milliseconds, so the two cannot fall in
// different seconds.
SYSTEMTIME UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm parts{};
  ::gmtime_r(&seconds, &parts);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // The braces fill SYSTEMTIME in member order, where the weekday stands between month and day. tm
  // counts years from 1900 and months from 0, so tm_year 125 and tm_mon 0 become 2025 and 1.
  return {static_cast<WORD>(parts.tm_year + 1900), static_cast<WORD>(parts.tm_mon + 1),
          static_cast<WORD>(parts.tm_wday),        static_cast<WORD>(parts.tm_mday),
          static_cast<WORD>(parts.tm_hour),        static_cast<WORD>(parts.tm_min),
          static_cast<WORD>(parts.tm_sec),         static_cast<WORD>(ms)};
}

// The next free job id, counted on in the Print key.
DWORD NextJobId(Key& print) {
  DWORD id = GetDwordOr(print, u"NextJobId", 1);
  for (DWORD tries = 0; tries < 1000; ++tries) {
    // Checked on every round, since both the stored counter and the step up can leave the range:
    // after 2147483647 the next id tried is 1.
    if (id == 0 || id > kMaxJobId) id = 1;
    if (!FindJob(print, id)) break;
    ++id;
  }
  // The counter moves past the id given, so the id of a job just removed does not come back at
  // once. With 7 stored and jobs 7 and 8 present, 9 is returned and 10 stored.
  SetDword(print, u"NextJobId", id + 1);
  return id;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Whether the job is still there, as WritePrinter asks it without reading the store: whatever
// takes a job away (a cancel, a purge, its printer removed) removes its spool file.
DWORD CheckJobOpen(int fd) {
  struct stat spooled {};
  // Unlinking an open file leaves the descriptor usable but takes its link count to 0. A failed
  // fstat counts as cancelled too.
  return ::fstat(fd, &spooled) == 0 && spooled.st_nlink > 0 ? ERROR_SUCCESS : ERROR_PRINT_CANCELLED;
}

// The spool file is unlinked even when the store step fails, and a record that is already gone is
// no error.
DWORD RemoveJob(DWORD id) {
  const DWORD error = WriteStore([&](Hive& hive, Key& print) -> DWORD {
    if (Key* jobs = Child(print, kJobsKey)) RemoveChild(hive, *jobs, JobKeyName(id));
    return ERROR_SUCCESS;
  });
  RemoveSpoolFiles({id});
  return error;
}

// A new spool file (mode 0600), never an old one nor whatever a link names: the id is new, so
// what is found under its name was left behind, and goes. -1 with errno set.
int CreateSpoolFile(DWORD id) {
  try {
    const UniqueFd folder = OpenFolderBelow(Root(), kSpoolFolder);
    const std::string name = SpoolFileName(id);
    // With O_EXCL the open fails with EEXIST if anything has the name, even a link that leads
    // nowhere.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(folder.get(), name.c_str(), kFlags, 0600);
    if (fd < 0 && errno == EEXIST && ::unlinkat(folder.get(), name.c_str(), 0) == 0)
      fd = ::openat(folder.get(), name.c_str(), kFlags, 0600);
    return fd;
  } catch (const std::filesystem::filesystem_error& error) {
    // The exception becomes an errno value, so that StartDocPrinterW can handle a missing folder
    // and a failed open alike.
    errno = error.code().value();
    return -1;
  }
}

// A write may take fewer bytes than asked, so the loop goes on from where it stopped: if 60 of 100
// bytes are taken, the next round writes the other 40. An interrupted call is repeated. Any other
// failure ends the loop, and the bytes already written stay in the file.
bool WriteAll(int fd, const BYTE* data, std::size_t size, int& error) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// The handle gives up its job before anything can fail, so it can start a new document whatever
// the result. TRUE does not prove that the job was sent: if the job or its printer is paused, or
// the printer is not found, the job stays in the queue.
BOOL EndOpenJob(PrinterHandle& handle) {
  // A copy, because the reset destroys the handle's own job while its id, descriptor and page
  // count are still needed.
  const OpenJob job = *handle.job;
  handle.job.reset();
  struct stat spooled {};
  // Taken before the descriptor is closed. The record's size has 32 bits, so a longer file is
  // entered as 4294967295.
  const DWORD size =
      ::fstat(job.fd, &spooled) == 0 ? static_cast<DWORD>(std::min<off_t>(spooled.st_size, 0xFFFFFFFF)) : 0;
  ::close(job.fd);
  bool send = false;
  const DWORD error = WriteStore([&](Hive&, Key& print) -> DWORD {
    Key* key = FindJob(print, job.id);
    if (!key) return ERROR_PRINT_CANCELLED;
    JobRecord record = ReadJob(*key);
    // While this bit is set, DespoolWaitingJobs passes the job over.
    record.status &= ~JOB_STATUS_SPOOLING;
    record.pages = job.pages;
    record.size = size;
    WriteJob(*key, record);
    const Key* printer = FindPrinter(print, record.printer);
    send = !(record.status & JOB_STATUS_PAUSED) && printer &&
           !(GetDwordOr(*printer, u"Status", 0) & PRINTER_STATUS_PAUSED);
    return ERROR_SUCCESS;
  });
  if (error == ERROR_PRINT_CANCELLED) RemoveSpoolFiles({job.id});
  if (error) return Fail(error);
  if (!send) return TRUE;
  // Delivery starts only after the store step has ended, with the new status and size already
  // recorded.
  const DWORD sent = DeliverJob(job.id);
  return sent ? Fail(sent) : TRUE;
}

// Ids are collected in a read step and delivered after it, because the pointers from JobsOf hold
// only until the tree changes. A failed delivery does not hold up the jobs behind it.
DWORD DespoolWaitingJobs(std::u16string_view printer) {
  std::vector<DWORD> waiting;
  ReadStore([&](const Key& print) -> DWORD {
    constexpr DWORD kNotWaiting =
        JOB_STATUS_SPOOLING | JOB_STATUS_PAUSED | JOB_STATUS_ERROR | JOB_STATUS_PRINTED | JOB_STATUS_DELETING;
    for (const Key* job : JobsOf(print, printer))
      if (!(GetDwordOr(*job, u"Status", 0) & kNotWaiting)) waiting.push_back(GetDwordOr(*job, u"JobId", 0));
    return ERROR_SUCCESS;
  });
  DWORD first = ERROR_SUCCESS;
  for (const DWORD id : waiting)
    if (const DWORD error = DeliverJob(id); error && !first) first = error;
  return first;
}

}  // namespace spooler

using namespace spooler;

// The store entry comes first because the spool file is named after the id assigned there. The
// mutex is held to the end, so two calls on one handle cannot both find it without a job.
DWORD StartDocPrinterW(HANDLE printer, DWORD level, LPBYTE docInfo) {
  auto handle = FindHandle(printer, HandleKind::Printer, PRINTER_ACCESS_USE);
  if (!handle) return 0;
  if (level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (!docInfo) return Fail(ERROR_INVALID_PARAMETER);
  DOC_INFO_1W info{};
  std::memcpy(&info, docInfo, sizeof info);
  std::lock_guard lock(handle->mutex);
  if (handle->job) return Fail(ERROR_INVALID_PRINTER_STATE);

  JobRecord record;
  record.printer = handle->name;
  record.document = Text(info.pDocName);
  record.outputFile = Text(info.pOutputFile);
  record.datatype = info.pDatatype && *info.pDatatype ? Text(info.pDatatype) : u"RAW";
  // Only the first three characters have to match, so a longer name such as "RAW [FF auto]" is
  // accepted and stored in full.
  if (!SameName(std::u16string_view(record.datatype).substr(0, 3), u"RAW") &&
      !SameName(record.datatype, kJournalDatatype))
    return Fail(ERROR_INVALID_DATATYPE);
  record.user = UserName();
  record.machine = MachineName();
  record.status = JOB_STATUS_SPOOLING;
  record.submitted = UtcNow();
  const DWORD error = WriteStore([&](Hive& hive, Key& print) -> DWORD {
    const Key* key = FindPrinter(print, record.printer);
    if (!key) return ERROR_INVALID_PRINTER_NAME;
    record.priority = std::max<DWORD>(1, GetDwordOr(*key, u"Default Priority", 1));
    KeepWriteLimit(SettingsFrom(print).writeLimit);
    record.id = NextJobId(print);
    Key* job = EnsurePath(hive, print, std::u16string(kJobsKey) + u"\\" + JobKeyName(record.id));
    if (!job) return ERROR_BADDB;
    WriteJob(*job, record);
    return ERROR_SUCCESS;
  });
  if (error) return Fail(error);
  const int fd = CreateSpoolFile(record.id);
  if (fd < 0) {
    // errno is read before RemoveJob, whose own calls may change it. The record is then taken
    // back, so no job is left without a spool file.
    const DWORD reason = errno == ENOSPC ? ERROR_DISK_FULL : ERROR_CANTWRITE;
    RemoveJob(record.id);
    return Fail(reason);
  }
  handle->job = OpenJob{record.id, fd, 0};
  return record.id;
}

BOOL StartPagePrinter(HANDLE printer) {
  auto handle = FindHandle(printer, HandleKind::Printer, 0);
  if (!handle) return FALSE;
  std::lock_guard lock(handle->mutex);
  return handle->job ? TRUE : Fail(ERROR_SPL_NO_STARTDOC);
}

BOOL EndPagePrinter(HANDLE printer) {
  auto handle = FindHandle(printer, HandleKind::Printer, 0);
  if (!handle) return FALSE;
  std::lock_guard lock(handle->mutex);
  if (!handle->job) return Fail(ERROR_SPL_NO_STARTDOC);
  ++handle->job->pages;
  return TRUE;
}

BOOL WritePrinter(HANDLE printer, LPCVOID data, DWORD size, LPDWORD written) {
  auto handle = FindWritingHandle(printer);
  if (!handle) return FALSE;
  if (!written || (size > 0 && !data)) return Fail(ERROR_INVALID_PARAMETER);
  *written = 0;
  std::lock_guard lock(handle->mutex);
  if (!handle->job) return Fail(ERROR_SPL_NO_STARTDOC);
  if (const DWORD error = CheckJobOpen(handle->job->fd)) return Fail(error);
  // A limit of 0 means none. With a limit of 4096, a call with 10000 bytes writes 4096, reports
  // that number and succeeds; the caller has to send the rest.
  const DWORD limit = WriteLimit();
  const DWORD take = limit ? std::min(size, limit) : size;
  int error = 0;
  if (!WriteAll(handle->job->fd, static_cast<const BYTE*>(data), take, error))
    return Fail(error == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
  *written = take;
  return TRUE;
}

BOOL EndDocPrinter(HANDLE printer) {
  auto handle = FindHandle(printer, HandleKind::Printer, 0);
  if (!handle) return FALSE;
  std::lock_guard lock(handle->mutex);
  if (!handle->job) return Fail(ERROR_SPL_NO_STARTDOC);
  return EndOpenJob(*handle);
}

BOOL AbortPrinter(HANDLE printer) {
  auto handle = FindHandle(printer, HandleKind::Printer, 0);
  if (!handle) return FALSE;
  std::lock_guard lock(handle->mutex);
  if (!handle->job) return Fail(ERROR_SPL_NO_STARTDOC);
  ::close(handle->job->fd);
  // The id is copied out because the reset destroys the job that holds it.
  const DWORD id = handle->job->id;
  handle->job.reset();
  const DWORD error = RemoveJob(id);
  return error ? Fail(error) : TRUE;
}

}  // namespace platform
