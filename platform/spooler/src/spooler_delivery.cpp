#include "spooler_delivery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/launcher.h"
#include "platform/module.h"
#include "platform/spooler.h"
#include "platform/spooler_raw_port.h"
#include "platform/text.h"
#include "spooler_config_module.h"
#include "spooler_jobs.h"
#include "spooler_ports.h"
#include "spooler_printer_record.h"
#include "spooler_settings.h"
#include "unique_fd.h"

namespace fs = std::filesystem;

namespace platform::spooler {
namespace {

constexpr std::size_t kPiece = 64 * 1024;

// Where a job goes.
struct Target {
  enum class Kind { File, Discard, Raw } kind = Kind::Discard;
  std::string path;  // File
  std::string host;  // Raw
  std::uint16_t port = 0;
  SpoolerSettings settings;
};

// A file port's target: a missing name means its folder is missing.
DWORD WriteError(int error) {
  return error == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(error, ERROR_WRITE_FAULT);
}

DWORD FindTarget(const Key& print, const Key& localPorts, const JobRecord& job, Target& target) {
  target.settings = SettingsFrom(print);
  const Key* printer = FindPrinter(print, job.printer);
  if (!printer) return ERROR_INVALID_PRINTER_NAME;
  const std::u16string port = GetStringOr(*printer, u"Port");
  if (const Key* tcp = FindTcpPort(print, port)) {
    const TcpPortRecord record = ReadTcpPort(*tcp);
    if (record.protocol != PROTOCOL_RAWTCP_TYPE) return ERROR_NOT_SUPPORTED;
    if (record.portNumber == 0 || record.portNumber > 65535) return ERROR_INVALID_PARAMETER;
    target = {Target::Kind::Raw,
              {},
              WideToUtf8(record.Address()),
              static_cast<std::uint16_t>(record.portNumber),
              target.settings};
    return target.host.empty() ? ERROR_BAD_NET_NAME : ERROR_SUCCESS;
  }
  const auto local = FindLocalPort(localPorts, port);
  if (!local) return ERROR_UNKNOWN_PORT;
  std::u16string file = *local;
  if (SameName(file, kFilePort)) file = job.outputFile;
  if (SameName(file, u"NUL:") || SameName(file, u"NUL")) {
    target.kind = Target::Kind::Discard;
    return ERROR_SUCCESS;
  }
  // Only a file named by an absolute path is a file port; other local ports name devices that
  // are not here.
  if (file.empty() || file[0] != u'/') return file.empty() ? ERROR_INVALID_PARAMETER : ERROR_NOT_READY;
  target.kind = Target::Kind::File;
  target.path = WideToUtf8(file);
  return ERROR_SUCCESS;
}

// Whether the job was deleted (or is being deleted) meanwhile.
bool Deleted(DWORD id) {
  bool deleted = true;
  ReadStore([&](const Key& print) -> DWORD {
    const Key* job = FindJob(print, id);
    deleted = !job || (GetDwordOr(*job, u"Status", 0) & JOB_STATUS_DELETING);
    return ERROR_SUCCESS;
  });
  return deleted;
}

// Reads the spool file piece by piece into `sink`; the sink's error stops it, and so does the
// job's deletion (ERROR_PRINT_CANCELLED), looked at before each piece.
template <typename Sink>
DWORD ForEachPiece(int spool, DWORD id, Sink&& sink) {
  std::string piece(kPiece, '\0');
  for (off_t offset = 0;;) {
    const ssize_t n = ::pread(spool, piece.data(), piece.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ERROR_READ_FAULT;
    if (n == 0) return ERROR_SUCCESS;
    if (Deleted(id)) return ERROR_PRINT_CANCELLED;
    if (const DWORD error = sink(std::string_view(piece.data(), static_cast<std::size_t>(n)))) return error;
    offset += n;
  }
}

// The file is written whole: into a sibling first, then renamed over the target, so a reader
// never sees part of a job.
DWORD WriteToFile(int spool, DWORD id, const std::string& path) {
  // A new file is private to the user, as the spool file was.
  AtomicFileWriter file(path, {.mode = 0600});
  const DWORD error = ForEachPiece(spool, id, [&](std::string_view bytes) -> DWORD {
    const std::error_code written = file.Write(bytes);
    return written ? WriteError(written.value()) : ERROR_SUCCESS;
  });
  if (error) return error;
  const std::error_code committed = file.Commit();
  return committed ? WriteError(committed.value()) : ERROR_SUCCESS;
}

// The job is printed only once the device has taken every byte and ended the connection itself.
DWORD SendRaw(int spool, DWORD id, const Target& target) {
  RawPortConnection connection;
  const std::chrono::milliseconds sendTimeout(target.settings.sendTimeoutMs);
  if (!connection.Connect(target.host, target.port, std::chrono::milliseconds(target.settings.connectTimeoutMs)))
    return connection.LastWindowsError();
  const DWORD error = ForEachPiece(spool, id, [&](std::string_view bytes) -> DWORD {
    return connection.Send(bytes, sendTimeout) ? ERROR_SUCCESS : connection.LastWindowsError();
  });
  if (error == ERROR_PRINT_CANCELLED) connection.Abort();
  if (error) return error;
  return connection.Finish(sendTimeout) ? ERROR_SUCCESS : connection.LastWindowsError();
}

// A journal job is played by the despool program, which reads the spool file and prints to the
// queue as the local system account, as a print server does; its exit code is the job's error.
DWORD Despool(const JobRecord& job, DWORD id) {
  StartOptions options;
  options.systemAccount = true;
  Process process =
      StartProgram(CurrentModulePath().parent_path() / "gdidespool",
                   {WideToUtf8(job.printer), std::to_string(id), SpoolFile(id).string(), WideToUtf8(job.document)},
                   std::move(options));
  if (!process || !process.Wait()) return ERROR_FILE_NOT_FOUND;
  const int code = process.ExitCode().value_or(1);
  return code == 0 ? ERROR_SUCCESS : DWORD(code);
}

// What a job in these states waits for is not a send.
constexpr DWORD kNotToSend = JOB_STATUS_SPOOLING | JOB_STATUS_PAUSED | JOB_STATUS_PRINTED | JOB_STATUS_DELETING;

// Whether the job may be sent: its queue does not ask the driver first (PRINTER_ATTRIBUTE_ENABLE_DEVQ),
// or the driver's DevQueryPrintEx lets it go. A job it refuses is held (JOB_STATUS_BLOCKED_DEVQ)
// until the job or the queue is resumed.
bool DriverLetsGo(DWORD id) {
  PrinterRecord queue;
  bool ask = false;
  ReadStore([&](const Key& print) -> DWORD {
    const Key* job = FindJob(print, id);
    const Key* printer =
        job && !(ReadJob(*job).status & kNotToSend) ? FindPrinter(print, ReadJob(*job).printer) : nullptr;
    if (!printer) return ERROR_SUCCESS;
    queue = ReadPrinter(*printer);
    ask = queue.attributes & PRINTER_ATTRIBUTE_ENABLE_DEVQ;
    return ERROR_SUCCESS;
  });
  if (!ask || QueryPrint(queue.name, queue.devmode)) return true;
  WriteStore([&](Hive&, Key& print) -> DWORD {
    if (Key* job = FindJob(print, id)) {
      JobRecord record = ReadJob(*job);
      record.status |= JOB_STATUS_BLOCKED_DEVQ;
      WriteJob(*job, record);
    }
    return ERROR_SUCCESS;
  });
  return false;
}

}  // namespace

DWORD DeliverJob(DWORD id) {
  if (!DriverLetsGo(id)) return ERROR_SUCCESS;
  // The spool file stays locked while this process sends it: a job marked printing whose file is
  // unlocked was left so by a process that died, and is taken over.
  const UniqueFd spool(::open(SpoolFile(id).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  JobRecord job;
  Target target;
  DWORD error = ERROR_SUCCESS;
  bool elsewhere = false;  // not to be sent now, or sent by another process
  bool journal = false;
  const DWORD taken = WritePorts([&](Hive&, Key& print, Key& localPorts) -> DWORD {
    Key* key = FindJob(print, id);
    if (!key) return ERROR_PRINT_CANCELLED;
    job = ReadJob(*key);
    if ((job.status & kNotToSend) || (spool && ::flock(spool.get(), LOCK_EX | LOCK_NB) != 0)) {
      elsewhere = true;
      return ERROR_SUCCESS;
    }
    journal = SameName(job.datatype, kJournalDatatype);
    error = !spool ? ERROR_FILE_NOT_FOUND : journal ? ERROR_SUCCESS : FindTarget(print, localPorts, job, target);
    if (error) return ERROR_SUCCESS;
    // Marked under the store's lock, so that no one else starts it.
    JobRecord printing = job;
    printing.status |= JOB_STATUS_PRINTING;
    WriteJob(*key, printing);
    return ERROR_SUCCESS;
  });
  if (taken) return taken;
  if (elsewhere) return ERROR_SUCCESS;
  if (!error && journal) {
    error = Despool(job, id);
  } else if (!error) {
    switch (target.kind) {
      case Target::Kind::Discard:
        break;
      case Target::Kind::File:
        error = WriteToFile(spool.get(), id, target.path);
        break;
      case Target::Kind::Raw:
        error = SendRaw(spool.get(), id, target);
        break;
    }
  }
  bool removeSpoolFile = false;
  const DWORD stored = WriteStore([&](Hive& hive, Key& print) -> DWORD {
    Key* key = FindJob(print, id);
    if (!key) {
      removeSpoolFile = true;  // deleted while it was being sent
      return ERROR_SUCCESS;
    }
    const Key* printer = FindPrinter(print, job.printer);
    const bool keep = printer && (GetDwordOr(*printer, u"Attributes", 0) & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS);
    JobRecord record = ReadJob(*key);
    record.status &= ~(JOB_STATUS_PRINTING | JOB_STATUS_ERROR | JOB_STATUS_BLOCKED_DEVQ);
    if (error) {
      record.status |= JOB_STATUS_ERROR;
    } else if (keep) {
      record.status |= JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE;
    } else {
      RemoveChild(hive, *Child(print, kJobsKey), key->name);
      removeSpoolFile = true;
      return ERROR_SUCCESS;
    }
    WriteJob(*key, record);
    return ERROR_SUCCESS;
  });
  if (removeSpoolFile) RemoveSpoolFiles({id});
  return error ? error : stored;
}

}  // namespace platform::spooler
