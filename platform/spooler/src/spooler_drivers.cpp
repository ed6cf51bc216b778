/*
 * Keeps printer drivers as keys in the print store, one subkey for each driver below its
 * environment's Drivers key, and answers the Windows driver calls from them. A call first settles
 * the environment's stored spelling, then reads or changes the keys within one ReadStore or
 * WriteStore step, and packs its answer into the caller's buffer after that step. DriverRecord
 * carries a driver between the caller's DRIVER_INFO structures and the store. File names are
 * stored as given and become full paths on reading. Adding a driver copies no files; deleting one
 * may remove files, once the store has accepted the change.
 */
#include "spooler_drivers.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform/version.h"
#include "spooler_buffer.h"
#include "root_folders.h"
#include "spooler_handles.h"
#include "spooler_printer_record.h"

namespace fs = std::filesystem;

namespace platform::spooler {
namespace {

// Pairs an environment's name, which is also its key in the store, with the folder of its files
// below spooler/drivers.
struct Environment {
  std::u16string_view name;
  const char* folder;
};
// The order matters: DriverDirectory falls back to the first entry. The spelling here is the one
// that reaches the store, whatever the caller wrote.
constexpr Environment kEnvironments[] = {
    {u"Windows x64", "x64"}, {u"Windows NT x86", "W32X86"}, {u"Windows 4.0", "WIN40"}};

// A record filled by ReadDriver holds full paths, while one filled by FromInfo holds the file
// names just as the caller passed them.
struct DriverRecord {
  DWORD version = 3;
  std::u16string name, environment, driverPath, dataFile, configFile, helpFile, monitor, datatype;
  std::vector<std::u16string> dependentFiles;
};

// Applied both when a driver is added and when one is looked up, so the two agree on which names
// can exist.
constexpr std::size_t kMaxDriverName = 220;

// The path is relative to the print key: "Windows x64" gives the environments key followed by
// "\Windows x64\Drivers".
std::u16string DriversPath(std::u16string_view environment) {
  return std::u16string(kEnvironmentsKey) + u"\\" + std::u16string(environment) + u"\\Drivers";
}

// "\" separates folders as "/" does; a bare file name lives in the driver directory.
std::u16string FullFilePath(std::u16string_view environment, std::u16string file) {
  // Converting first lets one search for "/" find either separator. "a.dll" gets the driver
  // directory in front, "sub\a.dll" becomes "sub/a.dll" and gets none, and an empty name stays
  // empty, so an absent file does not turn into the directory itself.
  std::replace(file.begin(), file.end(), u'\\', u'/');
  if (file.empty() || file.find(u'/') != std::u16string::npos) return file;
  return Utf8ToWide((DriverDirectory(environment) / WideToUtf8(file)).string());
}

// The driver's name is the name of its key, not a value below it. The result is a copy and can be
// used after the store step has ended.
DriverRecord ReadDriver(const Key& key, std::u16string_view environment) {
  DriverRecord record;
  record.version = GetDwordOr(key, u"Version", 3);
  record.name = key.name;
  record.environment = environment;
  record.driverPath = FullFilePath(environment, GetStringOr(key, u"Driver"));
  record.dataFile = FullFilePath(environment, GetStringOr(key, u"Data File"));
  record.configFile = FullFilePath(environment, GetStringOr(key, u"Configuration File"));
  record.helpFile = FullFilePath(environment, GetStringOr(key, u"Help File"));
  record.monitor = GetStringOr(key, u"Monitor");
  record.datatype = GetStringOr(key, u"Datatype");
  for (const auto& file : GetMultiString(key, u"Dependent Files"))
    record.dependentFiles.push_back(FullFilePath(environment, file));
  return record;
}

// Strings go to the writer first, because the fixed record at `index` holds the pointers it
// returns. The level 2 fields are gathered in the level 3 structure, so both levels share that
// code.
void FillDriver(RecordWriter& out, std::size_t index, DWORD level, const DriverRecord& record) {
  if (level == 1) {
    out.Put(index, DRIVER_INFO_1W{out.String(record.name)});
    return;
  }
  DRIVER_INFO_3W info{};
  info.cVersion = record.version;
  info.pName = out.String(record.name);
  info.pEnvironment = out.String(record.environment);
  info.pDriverPath = out.String(record.driverPath);
  info.pDataFile = out.String(record.dataFile);
  info.pConfigFile = out.String(record.configFile);
  if (level == 2) {
    DRIVER_INFO_2W two{info.cVersion,    info.pName,     info.pEnvironment,
                       info.pDriverPath, info.pDataFile, info.pConfigFile};
    out.Put(index, two);
    return;
  }
  info.pHelpFile = out.String(record.helpFile);
  std::u16string joined;
  // Two files "a" and "b" join as a, NUL, b, NUL. The empty name that closes a list is not part of
  // this text.
  for (const auto& file : record.dependentFiles) joined += file + u'\0';
  info.pDependentFiles = out.StringList(joined);
  // A driver without a monitor or default datatype answers a null pointer here, not an empty
  // string.
  info.pMonitorName = record.monitor.empty() ? nullptr : out.String(record.monitor);
  info.pDefaultDataType = record.datatype.empty() ? nullptr : out.String(record.datatype);
  out.Put(index, info);
}

// Anything but 1 and 2 counts as level 3, so callers must have refused other levels before.
std::size_t DriverRecordSize(DWORD level) {
  return level == 1 ? sizeof(DRIVER_INFO_1W) : level == 2 ? sizeof(DRIVER_INFO_2W) : sizeof(DRIVER_INFO_3W);
}

// Reads the caller's level 2 or 3 record; ERROR_INVALID_PARAMETER when a required field is
// missing.
DWORD FromInfo(DWORD level, LPBYTE info, DriverRecord& record) {
  if (!info) return ERROR_INVALID_PARAMETER;
  DRIVER_INFO_3W in{};
  // The level 2 structure is the leading part of the level 3 one. Copying just its size keeps from
  // reading beyond a level 2 caller's record, and the zeroed rest reads as null pointers.
  std::memcpy(&in, info, level == 2 ? sizeof(DRIVER_INFO_2W) : sizeof(DRIVER_INFO_3W));
  const auto environment = CanonicalEnvironment(in.pEnvironment);
  if (!environment) return ERROR_INVALID_ENVIRONMENT;
  record.version = in.cVersion;
  record.name = Text(in.pName);
  record.environment = *environment;
  record.driverPath = Text(in.pDriverPath);
  record.dataFile = Text(in.pDataFile);
  record.configFile = Text(in.pConfigFile);
  // The driver, data and configuration files are required at both levels; the help file, monitor,
  // datatype and dependent files may be absent.
  if (!IsValidName(record.name, kMaxDriverName) || record.driverPath.empty() || record.dataFile.empty() ||
      record.configFile.empty())
    return ERROR_INVALID_PARAMETER;
  if (level == 3) {
    record.helpFile = Text(in.pHelpFile);
    record.monitor = Text(in.pMonitorName);
    record.datatype = Text(in.pDefaultDataType);
    // A list of NUL-terminated names ending with an empty one; bounded like the registry value.
    for (LPCWSTR file = in.pDependentFiles; file && *file && record.dependentFiles.size() < 4096;) {
      std::u16string name(file);
      // Steps over the name and its NUL, so "ab" advances three characters. This has to come
      // before the move below, after which the length of `name` can no longer be relied on.
      file += name.size() + 1;
      record.dependentFiles.push_back(std::move(name));
    }
  }
  return ERROR_SUCCESS;
}

// Sets the empty fields too, so that replacing a level 3 registration with a level 2 one does not
// keep the earlier help file, monitor or dependent files.
void WriteDriver(Key& key, const DriverRecord& record) {
  SetDword(key, u"Version", record.version);
  SetString(key, u"Driver", record.driverPath);
  SetString(key, u"Data File", record.dataFile);
  SetString(key, u"Configuration File", record.configFile);
  SetString(key, u"Help File", record.helpFile);
  SetString(key, u"Monitor", record.monitor);
  SetString(key, u"Datatype", record.datatype);
  SetMultiString(key, u"Dependent Files", record.dependentFiles);
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Shared by both add calls; `replace` decides whether an existing driver of that name is
// overwritten or refused. SpoolerRunning has set the error itself, hence the plain FALSE.
BOOL AddDriver(LPCWSTR serverName, DWORD level, LPBYTE info, bool replace) {
  if (!SpoolerRunning()) return FALSE;
  if (!IsLocalServer(serverName)) return Fail(ERROR_INVALID_NAME);
  if (level != 2 && level != 3) return Fail(ERROR_INVALID_LEVEL);
  DriverRecord record;
  // Done before the store step, because a null environment leads to NativeEnvironment, which reads
  // the registry and must not run inside one.
  if (const DWORD error = FromInfo(level, info, record)) return Fail(error);
  const DWORD error = WriteStore([&](Hive& hive, Key& print) -> DWORD {
    Key* drivers = EnsurePath(hive, print, DriversPath(record.environment));
    if (!drivers) return ERROR_BADDB;
    Key* existing = Child(*drivers, record.name);
    if (existing && !replace) return ERROR_PRINTER_DRIVER_ALREADY_INSTALLED;
    Key* key = existing ? existing : EnsurePath(hive, *drivers, record.name);
    if (!key) return ERROR_INVALID_PARAMETER;
    WriteDriver(*key, record);
    return ERROR_SUCCESS;
  });
  return error ? Fail(error) : TRUE;
}

// The driver files in the driver directory that `except` does not name and no other driver of
// the environment names.
std::vector<fs::path> UnusedFiles(const Key& drivers, std::u16string_view environment, const Key& removed) {
  const fs::path folder = DriverDirectory(environment);
  std::set<fs::path> others;
  for (const auto& driver : drivers.subkeys) {
    // The driver being removed is recognised by its address, so `removed` must be the very key
    // held in `drivers`, not a copy. Otherwise its own files would count as used by another
    // driver.
    if (driver.get() == &removed) continue;
    const DriverRecord record = ReadDriver(*driver, environment);
    for (const auto* file : {&record.driverPath, &record.dataFile, &record.configFile, &record.helpFile})
      others.insert(fs::path(WideToUtf8(*file)));
    for (const auto& file : record.dependentFiles) others.insert(fs::path(WideToUtf8(file)));
  }
  std::vector<fs::path> unused;
  // Read through ReadDriver like the others, so that a bare name and a full path to the same file
  // in the directory compare equal.
  const DriverRecord gone = ReadDriver(removed, environment);
  std::vector<std::u16string> files{gone.driverPath, gone.dataFile, gone.configFile, gone.helpFile};
  files.insert(files.end(), gone.dependentFiles.begin(), gone.dependentFiles.end());
  for (const auto& file : files) {
    const fs::path path(WideToUtf8(file));
    // Only files inside the driver directory are the spooler's to delete.
    if (!file.empty() && path.parent_path() == folder && !others.count(path)) unused.push_back(path);
  }
  return unused;
}

}  // namespace

std::u16string NativeEnvironment() {
  const VersionInfo version = CurrentVersionInfo();
  if (version.platformId == VER_PLATFORM_WIN32_WINDOWS) return u"Windows 4.0";
  return IsWindows64Bit(version) ? u"Windows x64" : u"Windows NT x86";
}

// Callers build store keys from the result, so the table's spelling is returned in place of the
// caller's.
std::optional<std::u16string> CanonicalEnvironment(LPCWSTR environment) {
  if (!environment || !*environment) return NativeEnvironment();
  for (const auto& known : kEnvironments)
    if (SameName(known.name, environment)) return std::u16string(known.name);
  return std::nullopt;
}

// "Windows NT x86" gives spooler/drivers/W32X86 below the root. An unknown name is not refused but
// gets the x64 folder, so pass a name that CanonicalEnvironment has returned.
fs::path DriverDirectory(std::u16string_view environment) {
  const char* folder = kEnvironments[0].folder;
  for (const auto& known : kEnvironments)
    if (SameName(known.name, environment)) folder = known.folder;
  return FolderBelowRoot(std::string("spooler/drivers/") + folder);
}

// Null when the environment has no Drivers key, when the name is empty or not valid, or when no
// such driver exists. The key belongs to `print`: copy what is needed before the store step ends.
const Key* FindDriver(const Key& print, std::u16string_view environment, std::u16string_view name) {
  const Key* drivers = ChildPath(print, DriversPath(environment));
  return drivers && !name.empty() && IsValidName(name, kMaxDriverName) ? Child(*drivers, name) : nullptr;
}

}  // namespace platform::spooler

namespace platform {

using namespace spooler;

// Never replaces: a name already registered in the environment fails with
// ERROR_PRINTER_DRIVER_ALREADY_INSTALLED.
BOOL AddPrinterDriverW(LPCWSTR serverName, DWORD level, LPBYTE info) {
  return AddDriver(serverName, level, info, false);
}

// Either copy flag is taken as leave to replace an existing registration. With neither, the call
// behaves as AddPrinterDriverW.
BOOL AddPrinterDriverExW(LPCWSTR serverName, DWORD level, LPBYTE info, DWORD flags) {
  return AddDriver(serverName, level, info, (flags & (APD_COPY_ALL_FILES | APD_COPY_NEW_FILES)) != 0);
}

BOOL GetPrinterDriverW(HANDLE printer, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  auto handle = FindHandle(printer, HandleKind::Printer, 0);
  if (!handle) return FALSE;
  if (level < 1 || level > 3) return Fail(ERROR_INVALID_LEVEL);
  const auto env = CanonicalEnvironment(environment);
  if (!env) return Fail(ERROR_INVALID_ENVIRONMENT);
  const std::u16string name = NameOf(*handle);
  DriverRecord record;
  // Goes from the printer to its driver's name and then to that driver in the requested
  // environment. A printer whose driver is registered for another environment alone therefore
  // answers ERROR_UNKNOWN_PRINTER_DRIVER.
  if (const DWORD error = ReadStore([&](const Key& print) -> DWORD {
        const Key* key = FindPrinter(print, name);
        if (!key) return ERROR_INVALID_PRINTER_NAME;
        const Key* driver = FindDriver(print, *env, GetStringOr(*key, u"Printer Driver"));
        if (!driver) return ERROR_UNKNOWN_PRINTER_DRIVER;
        record = ReadDriver(*driver, *env);
        return ERROR_SUCCESS;
      }))
    return Fail(error);
  return PackRecords(buffer, size, needed, DriverRecordSize(level),
                     [&](RecordWriter& out) { FillDriver(out, 0, level, record); });
}

BOOL EnumPrinterDriversW(LPCWSTR serverName, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                         LPDWORD needed, LPDWORD returned) {
  if (!SpoolerRunning()) return FALSE;
  // Cleared before the remaining checks, so a later failure, a buffer that is too small included,
  // leaves a count of zero.
  if (returned) *returned = 0;
  if (!IsLocalServer(serverName)) return Fail(ERROR_INVALID_NAME);
  if (level < 1 || level > 3) return Fail(ERROR_INVALID_LEVEL);
  const auto env = CanonicalEnvironment(environment);
  if (!env) return Fail(ERROR_INVALID_ENVIRONMENT);
  std::vector<DriverRecord> records;
  if (const DWORD error = ReadStore([&](const Key& print) -> DWORD {
        // An environment without a Drivers key has no drivers yet, which is an empty list and not
        // an error.
        if (const Key* drivers = ChildPath(print, DriversPath(*env)))
          for (const auto& driver : drivers->subkeys) records.push_back(ReadDriver(*driver, *env));
        return ERROR_SUCCESS;
      }))
    return Fail(error);
  const BOOL packed =
      PackRecords(buffer, size, needed, DriverRecordSize(level) * records.size(), [&](RecordWriter& out) {
        for (std::size_t i = 0; i < records.size(); ++i) FillDriver(out, i, level, records[i]);
      });
  if (packed && returned) *returned = static_cast<DWORD>(records.size());
  return packed;
}

BOOL DeletePrinterDriverExW(LPCWSTR serverName, LPCWSTR environment, LPCWSTR driverName, DWORD deleteFlags,
                            DWORD /*versionFlag*/) {
  if (!SpoolerRunning()) return FALSE;
  if (!IsLocalServer(serverName)) return Fail(ERROR_INVALID_NAME);
  const auto env = CanonicalEnvironment(environment);
  if (!env) return Fail(ERROR_INVALID_ENVIRONMENT);
  const std::u16string name = Text(driverName);
  std::vector<fs::path> unusedFiles;
  const DWORD error = WriteStore([&](Hive& hive, Key& print) -> DWORD {
    const Key* driver = FindDriver(print, *env, name);
    if (!driver) return ERROR_UNKNOWN_PRINTER_DRIVER;
    // A printer names its driver without an environment, so one printer using the name blocks its
    // deletion in each environment.
    for (const Key* printer : Printers(print))
      if (SameName(GetStringOr(*printer, u"Printer Driver"), name)) return ERROR_PRINTER_DRIVER_IN_USE;
    Key* drivers = EnsurePath(hive, print, DriversPath(*env));
    // The file names must be collected before RemoveChild, since they are read from the key it
    // removes.
    if (deleteFlags & DPD_DELETE_UNUSED_FILES) unusedFiles = UnusedFiles(*drivers, *env, *driver);
    RemoveChild(hive, *drivers, name);
    return ERROR_SUCCESS;
  });
  if (error) return Fail(error);
  // Files go after the store step has succeeded, so a refused deletion loses none. A file that
  // cannot be removed is left behind without failing the call, as the driver is already
  // unregistered.
  for (const auto& file : unusedFiles) {
    std::error_code ignored;
    fs::remove(file, ignored);
  }
  return TRUE;
}

// Passes no flags, so the driver's files stay on disk.
BOOL DeletePrinterDriverW(LPCWSTR serverName, LPCWSTR environment, LPCWSTR driverName) {
  return DeletePrinterDriverExW(serverName, environment, driverName, 0, 0);
}

// Does not ask whether the spooler runs, as the answer comes from the environment table and the
// file system, not from the drivers in the store.
BOOL GetPrinterDriverDirectoryW(LPCWSTR serverName, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                LPDWORD needed) {
  if (!IsLocalServer(serverName)) return Fail(ERROR_INVALID_NAME);
  if (level != 1) return Fail(ERROR_INVALID_LEVEL);
  const auto env = CanonicalEnvironment(environment);
  if (!env) return Fail(ERROR_INVALID_ENVIRONMENT);
  std::u16string folder;
  try {
    folder = Utf8ToWide(DriverDirectory(*env).string());
  } catch (const fs::filesystem_error& error) {
    return Fail(AnswerRefusal(error));
  }
  // The fixed part is 0 bytes, because the answer is a bare string without a record in front.
  return PackRecords(buffer, size, needed, 0, [&](RecordWriter& out) { out.String(folder); });
}

}  // namespace platform
