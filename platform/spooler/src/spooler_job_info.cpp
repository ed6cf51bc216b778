// The job information of a printer's jobs: read, changed, cancelled and listed.
#include <algorithm>
#include <cstring>

#include "platform/error.h"
#include "platform/spooler.h"
#include "spooler_buffer.h"
#include "spooler_delivery.h"
#include "spooler_jobs.h"
#include "spooler_printer_record.h"

namespace platform {
namespace {

using namespace spooler;

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// A job with what its own key does not supply: its place in the queue, counted from 1, and the
// driver name taken from its printer.
struct JobView {
  JobRecord record;
  DWORD position = 0;
  std::u16string driver;
};

void FillJob(RecordWriter& out, std::size_t index, DWORD level, const JobView& view) {
  const JobRecord& r = view.record;
  if (level == 1) {
    JOB_INFO_1W info{};
    info.JobId = r.id;
    info.pPrinterName = out.String(r.printer);
    info.pMachineName = out.String(r.machine);
    info.pUserName = out.String(r.user);
    info.pDocument = out.String(r.document);
    info.pDatatype = out.String(r.datatype);
    info.Status = r.status;
    info.Priority = r.priority;
    info.Position = view.position;
    info.TotalPages = r.pages;
    // There is no count of pages in progress: a job of 12 pages shows 0 until it has
    // JOB_STATUS_PRINTED, then 12.
    info.PagesPrinted = (r.status & JOB_STATUS_PRINTED) ? r.pages : 0;
    info.Submitted = r.submitted;
    out.Put(index, info);
    return;
  }
  JOB_INFO_2W info{};
  info.JobId = r.id;
  info.pPrinterName = out.String(r.printer);
  info.pMachineName = out.String(r.machine);
  info.pUserName = out.String(r.user);
  info.pDocument = out.String(r.document);
  // No separate name to notify is kept, so the job's user stands in for it.
  info.pNotifyName = out.String(r.user);
  info.pDatatype = out.String(r.datatype);
  info.pPrintProcessor = out.String(u"WinPrint");
  info.pParameters = out.String(u"");
  info.pDriverName = out.String(view.driver);
  info.Status = r.status;
  info.Priority = r.priority;
  info.Position = view.position;
  info.TotalPages = r.pages;
  info.Size = r.size;
  info.Submitted = r.submitted;
  info.PagesPrinted = (r.status & JOB_STATUS_PRINTED) ? r.pages : 0;
  out.Put(index, info);
}

// The views of the printer's jobs [first, first + count) in queue order: only those are read.
std::vector<JobView> ViewsOf(const Key& print, std::u16string_view printer, DWORD first = 0, DWORD count = 0xFFFFFFFF) {
  std::vector<JobView> views;
  const Key* key = FindPrinter(print, printer);
  const std::u16string driver = key ? GetStringOr(*key, u"Printer Driver") : std::u16string();
  const std::vector<const Key*>& jobs = JobsOf(print, printer);
  // Both ends are clamped to the queue. With 5 jobs, first 3 and count 10 give begin 3 and end 3 +
  // min(10, 2) = 5, hence positions 4 and 5. Limiting the count before adding it keeps the default
  // of 0xFFFFFFFF from overflowing the sum, and a `first` past the end gives no views.
  const std::size_t begin = std::min<std::size_t>(first, jobs.size());
  const std::size_t end = begin + std::min<std::size_t>(count, jobs.size() - begin);
  views.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) views.push_back({ReadJob(*jobs[i]), static_cast<DWORD>(i + 1), driver});
  return views;
}

// Runs inside the caller's store step and just reports through `removed` and `restart` what is to
// follow it. Once `removed` is set, `job` refers to a key that is gone and must not be used.
DWORD ControlJob(Hive& hive, Key& print, Key& job, DWORD command, bool& removed, bool& restart) {
  JobRecord record = ReadJob(job);
  switch (command) {
    case JOB_CONTROL_CANCEL:
    case JOB_CONTROL_DELETE:
      RemoveChild(hive, *Child(print, kJobsKey), job.name);
      removed = true;
      // Returns at once, because the WriteJob below would write to the removed key.
      return ERROR_SUCCESS;
    case JOB_CONTROL_PAUSE:
      record.status |= JOB_STATUS_PAUSED;
      break;
    case JOB_CONTROL_RESUME:
      record.status &= ~JOB_STATUS_PAUSED;
      restart = true;
      break;
    case JOB_CONTROL_RESTART:
      // The printed status has to go, as DeliverJob leaves a printed job alone. A pause is kept,
      // so a paused job that is restarted still waits for its resume.
      record.status &= ~(JOB_STATUS_ERROR | JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE);
      restart = true;
      break;
    default:
      return ERROR_INVALID_PARAMETER;
  }
  // A job still spooling or paused is not to be sent yet. Resuming one that is still spooling thus
  // clears the pause without starting a send.
  restart = restart && !(record.status & (JOB_STATUS_SPOOLING | JOB_STATUS_PAUSED));
  WriteJob(job, record);
  return ERROR_SUCCESS;
}

}  // namespace

BOOL GetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  auto handle = FindHandle(printer, HandleKind::Printer, 0);
  if (!handle) return FALSE;
  if (level != 1 && level != 2) return Fail(ERROR_INVALID_LEVEL);
  const std::u16string name = NameOf(*handle);
  JobView view;
  if (const DWORD error = ReadStore([&](const Key& print) -> DWORD {
        // The whole queue is viewed, because a job's position follows from the jobs before it. The
        // id of another printer's job is not found here and answers ERROR_INVALID_PARAMETER.
        for (const JobView& candidate : ViewsOf(print, name))
          if (candidate.record.id == jobId) {
            view = candidate;
            return ERROR_SUCCESS;
          }
        return ERROR_INVALID_PARAMETER;
      }))
    return Fail(error);
  return PackRecords(buffer, size, needed, level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W),
                     [&](RecordWriter& out) { FillJob(out, 0, level, view); });
}

BOOL SetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE info, DWORD command) {
  auto handle = FindHandle(printer, HandleKind::Printer, 0);
  if (!handle) return FALSE;
  if (level > 2) return Fail(ERROR_INVALID_LEVEL);
  // Level 0 carries a command alone and must come with a null `info`; levels 1 and 2 must come
  // with a record.
  if ((level == 0) == (info != nullptr)) return Fail(ERROR_INVALID_PARAMETER);
  const std::u16string name = NameOf(*handle);
  const bool administer = handle->access & PRINTER_ACCESS_ADMINISTER;
  bool removed = false;
  bool restart = false;
  const DWORD error = WriteStore([&](Hive& hive, Key& print) -> DWORD {
    Key* job = FindJob(print, jobId);
    // Job ids are looked up across printers, so the job must also belong to the printer of this
    // handle.
    if (!job || !SameName(GetStringOr(*job, u"Printer"), name)) return ERROR_INVALID_PARAMETER;
    // Without the administer right a handle may change just the jobs of the calling user.
    if (!administer && GetStringOr(*job, u"User") != UserName()) return ERROR_ACCESS_DENIED;
    if (level == 0) return ControlJob(hive, print, *job, command, removed, restart);
    // Levels 1 and 2 begin with the same fields up to pDocument; both carry a priority.
    JobRecord record = ReadJob(*job);
    DWORD priority = 0;
    LPWSTR document = nullptr;
    if (level == 1) {
      JOB_INFO_1W in{};
      std::memcpy(&in, info, sizeof in);
      document = in.pDocument;
      priority = in.Priority;
    } else {
      JOB_INFO_2W in{};
      std::memcpy(&in, info, sizeof in);
      document = in.pDocument;
      priority = in.Priority;
    }
    if (priority < 1 || priority > 99) return ERROR_INVALID_PARAMETER;
    // A null document keeps the present name, whereas the priority is not optional and must be
    // from 1 to 99.
    if (document) record.document = document;
    record.priority = priority;
    // Written before the command runs, because ControlJob reads the job afresh from its key and
    // would otherwise write back the former document and priority.
    WriteJob(*job, record);
    return command ? ControlJob(hive, print, *job, command, removed, restart) : ERROR_SUCCESS;
  });
  if (error) return Fail(error);
  // Spool files and sending wait until the store step has succeeded, so a refused change neither
  // deletes data nor prints.
  if (removed) RemoveSpoolFiles({jobId});
  if (restart) {
    // A failed send fails the call, although the job's new status is already stored.
    if (const DWORD sent = DeliverJob(jobId)) return Fail(sent);
  }
  return TRUE;
}

BOOL EnumJobsW(HANDLE printer, DWORD first, DWORD count, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
               LPDWORD returned) {
  if (returned) *returned = 0;
  auto handle = FindHandle(printer, HandleKind::Printer, 0);
  if (!handle) return FALSE;
  if (level != 1 && level != 2) return Fail(ERROR_INVALID_LEVEL);
  const std::u16string name = NameOf(*handle);
  std::vector<JobView> views;
  if (const DWORD error = ReadStore([&](const Key& print) -> DWORD {
        // Tells a printer that no longer exists from one with an empty queue, which succeeds with
        // no records.
        if (!FindPrinter(print, name)) return ERROR_INVALID_PRINTER_NAME;
        views = ViewsOf(print, name, first, count);
        return ERROR_SUCCESS;
      }))
    return Fail(error);
  const std::size_t recordSize = level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W);
  const BOOL packed = PackRecords(buffer, size, needed, recordSize * views.size(), [&](RecordWriter& out) {
    for (std::size_t i = 0; i < views.size(); ++i) FillJob(out, i, level, views[i]);
  });
  // The number of records in the buffer, not the length of the queue: 5 jobs listed with first 3
  // return 2.
  if (packed && returned) *returned = static_cast<DWORD>(views.size());
  return packed;
}

}  // namespace platform
