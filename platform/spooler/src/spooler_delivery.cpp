#include "spooler_delivery.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/spooler_raw_port.h"
#include "platform/text.h"
#include "spooler_jobs.h"
#include "spooler_ports.h"
#include "spooler_printer_record.h"
#include "spooler_settings.h"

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

// Reads the spool file piece by piece into `sink`; the sink's error stops it.
template <typename Sink>
DWORD ForEachPiece(const fs::path& spool, Sink&& sink) {
  const int fd = ::open(spool.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ERROR_FILE_NOT_FOUND;
  std::string piece(kPiece, '\0');
  DWORD error = ERROR_SUCCESS;
  for (;;) {
    const ssize_t n = ::read(fd, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = ERROR_READ_FAULT;
    if (n <= 0) break;
    if ((error = sink(std::string_view(piece.data(), static_cast<std::size_t>(n))))) break;
  }
  ::close(fd);
  return error;
}

// The file is written whole: into a sibling first, then renamed over the target, so a reader
// never sees part of a job.
DWORD WriteToFile(const fs::path& spool, const std::string& path) {
  // A new file is private to the user, as the spool file was.
  AtomicFileWriter file(path, {.mode = 0600});
  const DWORD error = ForEachPiece(spool, [&](std::string_view bytes) -> DWORD {
    const std::error_code written = file.Write(bytes);
    return written ? WriteError(written.value()) : ERROR_SUCCESS;
  });
  if (error) return error;
  const std::error_code committed = file.Commit();
  return committed ? WriteError(committed.value()) : ERROR_SUCCESS;
}

DWORD SendRaw(const fs::path& spool, const Target& target) {
  RawPortConnection connection;
  if (!connection.Connect(target.host, target.port, std::chrono::milliseconds(target.settings.connectTimeoutMs)))
    return connection.LastWindowsError();
  const DWORD error = ForEachPiece(spool, [&](std::string_view bytes) -> DWORD {
    return connection.Send(bytes, std::chrono::milliseconds(target.settings.sendTimeoutMs))
               ? ERROR_SUCCESS
               : connection.LastWindowsError();
  });
  connection.Close();
  return error;
}

}  // namespace

DWORD DeliverJob(DWORD id) {
  JobRecord job;
  Target target;
  DWORD error = ReadPorts([&](const Key& print, const Key& localPorts) -> DWORD {
    const Key* key = FindJob(print, id);
    if (!key) return ERROR_PRINT_CANCELLED;
    job = ReadJob(*key);
    return FindTarget(print, localPorts, job, target);
  });
  if (error == ERROR_PRINT_CANCELLED) return error;
  const fs::path spool = SpoolFile(id);
  if (!error) {
    switch (target.kind) {
      case Target::Kind::Discard:
        break;
      case Target::Kind::File:
        error = WriteToFile(spool, target.path);
        break;
      case Target::Kind::Raw:
        error = SendRaw(spool, target);
        break;
    }
  }
  bool removeSpoolFile = false;
  const DWORD stored = WriteStore([&](Hive& hive, Key& print) -> DWORD {
    Key* key = FindJob(print, id);
    if (!key) {
      removeSpoolFile = true;  // cancelled while it was being sent
      return ERROR_SUCCESS;
    }
    const Key* printer = FindPrinter(print, job.printer);
    const bool keep = printer && (GetDwordOr(*printer, u"Attributes", 0) & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS);
    JobRecord record = ReadJob(*key);
    record.status &= ~(JOB_STATUS_PRINTING | JOB_STATUS_ERROR);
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
