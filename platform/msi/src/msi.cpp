// Package databases through libmsi behind Windows Installer handles, and file versions.
#include <fcntl.h>
#include <libmsi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "answer.h"
#include "platform/error.h"
#include "platform/export_guard.h"
#include "platform/msi.h"
#include "platform/registry_key.h"
#include "platform/text.h"
#include "platform/version_resource.h"

// The engine version answered for "msi.dll".
PLATFORM_FILE_VERSION(
    "Translation=040904B0\n"
    "FileVersion=5.0.7601.17514\n"
    "ProductVersion=5.0.7601.17514\n"
    "InternalName=msi\n");
const platform::ModuleVersionResource g_version(platform_file_version_record);

namespace {

constexpr UINT ERROR_FUNCTION_FAILED = 1627;

// The open objects by handle; a handle is never reused in a process.
class Handles {
 public:
  // Takes over the caller's reference to `object`. Handles count up from 1, so 0 is free to mean
  // "no handle" in MsiViewExecute and MsiCloseHandle.
  MSIHANDLE Add(gpointer object) {
    std::lock_guard lock(mutex_);
    objects_[++last_] = object;
    return last_;
  }
  // The object of `handle` when it is of `type`, with a reference the caller gives back.
  gpointer Take(MSIHANDLE handle, GType type) {
    std::lock_guard lock(mutex_);
    const auto found = objects_.find(handle);
    // An unknown handle and one of another type both answer null, so a view handle passed as a
    // database is refused before libmsi sees it. The reference is taken under the lock, so a Close
    // on another thread can't free the object in between.
    if (found == objects_.end() || !G_TYPE_CHECK_INSTANCE_TYPE(found->second, type)) return nullptr;
    return g_object_ref(found->second);
  }
  bool Close(MSIHANDLE handle) {
    gpointer object = nullptr;
    {
      std::lock_guard lock(mutex_);
      const auto found = objects_.find(handle);
      if (found == objects_.end()) return false;
      object = found->second;
      objects_.erase(found);
    }
    // Given back outside the lock, as the last reference runs the object's cleanup. A call still
    // holding a Ref keeps the object alive until it ends.
    g_object_unref(object);
    return true;
  }

 private:
  std::mutex mutex_;
  std::map<MSIHANDLE, gpointer> objects_;
  MSIHANDLE last_ = 0;
};

Handles& OpenHandles() {
  static Handles handles;
  return handles;
}

// The stream a record's reads have opened, by record handle, read on from where the last read
// ended; closed with the record's handle.
class OpenStreams {
 public:
  // The stream of `handle`, opened from `open` on the first read; a reference the caller gives back.
  template <class Open>
  GInputStream* Get(MSIHANDLE handle, Open open) {
    // Held while `open` runs too, so two first reads of one record can't each open a stream.
    std::lock_guard lock(mutex_);
    auto found = streams_.find(handle);
    if (found == streams_.end()) {
      GInputStream* stream = open();
      // Nothing is stored for a failed open, so the next read tries again.
      if (!stream) return nullptr;
      found = streams_.emplace(handle, stream).first;
    }
    // The map keeps its own reference and the caller gets a second one, so closing the record
    // during a read doesn't free the stream under it.
    return G_INPUT_STREAM(g_object_ref(found->second));
  }
  void Close(MSIHANDLE handle) {
    GInputStream* stream = nullptr;
    {
      std::lock_guard lock(mutex_);
      const auto found = streams_.find(handle);
      if (found == streams_.end()) return;
      stream = found->second;
      streams_.erase(found);
    }
    g_object_unref(stream);
  }

 private:
  std::mutex mutex_;
  std::map<MSIHANDLE, GInputStream*> streams_;
};

OpenStreams& RecordStreams() {
  static OpenStreams streams;
  return streams;
}

// A reference taken from the handle table, given back when it goes.
template <class Object>
class Ref {
 public:
  // Null for an unknown handle or one of the wrong type; the exports test this before they use the
  // object.
  Ref(MSIHANDLE handle, GType type) : object_(static_cast<Object*>(OpenHandles().Take(handle, type))) {}
  ~Ref() {
    if (object_) g_object_unref(object_);
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Object* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  Object* object_;
};

UINT Failed() noexcept { return ERROR_FUNCTION_FAILED; }

std::string Utf8(LPCWSTR text) { return text ? platform::WideToUtf8(text) : std::string(); }

// A GError's end: freed, and whether there was one.
bool Clear(GError*& error) {
  const bool had = error != nullptr;
  if (error) g_error_free(error);
  error = nullptr;
  return had;
}

// The value of the record line `name` ("FileVersion").
std::u16string RecordValue(std::string_view name) {
  const std::string_view record = platform_file_version_record;
  // The newline in front and the "=" behind make the match a whole name at the start of a line.
  // For "FileVersion" the 13 characters "\nFileVersion=" are skipped and "5.0.7601.17514" is left.
  const std::string wanted = "\n" + std::string(name) + "=";
  const std::size_t at = record.find(wanted);
  if (at == std::string_view::npos) return {};
  const std::size_t start = at + wanted.size();
  // When no newline follows, the count comes out larger than what is left and substr stops at the
  // end of the record.
  return platform::Utf8ToWide(record.substr(start, record.find('\n', start) - start));
}

std::u16string EngineVersion() {
  platform::RegistryKey key;
  std::u16string version;
  // A version in the registry wins over the built-in one; a missing key, a failed read or an empty
  // value falls through to the module's own record.
  if (key.Open(HKEY_LOCAL_MACHINE, kMsiEngineVersionKey) == 0 && key.ReadString(kMsiEngineVersionValue, version) == 0 &&
      !version.empty())
    return version;
  return RecordValue("FileVersion");
}

bool NamesEngine(std::u16string_view path) {
  // Either slash ends the folder part, so "C:\Windows\msi.dll" and "/usr/lib/msi.so" both match.
  // Only the name counts; the file need not exist.
  const std::size_t slash = path.find_last_of(u"/\\");
  const std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  return platform::CompareNoCase(name, u"msi.dll") == 0 || platform::CompareNoCase(name, u"msi.so") == 0;
}

// The fixed file version and first translation's language of a file's version resource.
UINT FileVersion(LPCWSTR path, std::u16string& version, std::u16string& language) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  // Size 0 stands for a missing file as well as one without a version resource, so existence is
  // looked up to tell them apart. The error_code form doesn't throw, and a path that can't be
  // looked up counts as not found.
  if (size == 0) {
    std::error_code error;
    return std::filesystem::exists(Utf8(path), error) ? ERROR_FILE_INVALID : ERROR_FILE_NOT_FOUND;
  }
  std::string block(size, '\0');
  void* value = nullptr;
  UINT length = 0;
  // The length is checked before the cast below, so a truncated fixed block is refused and not
  // read past its end.
  if (!GetFileVersionInfoW(path, 0, size, block.data()) || !VerQueryValueW(block.data(), u"\\", &value, &length) ||
      length < sizeof(VS_FIXEDFILEINFO))
    return ERROR_FILE_INVALID;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  // Each DWORD holds two parts, the high word first: 0x00050000 and 0x1DB1446A give
  // "5.0.7601.17514".
  version = platform::Utf8ToWide(
      std::to_string(fixed->dwFileVersionMS >> 16) + "." + std::to_string(fixed->dwFileVersionMS & 0xFFFF) + "." +
      std::to_string(fixed->dwFileVersionLS >> 16) + "." + std::to_string(fixed->dwFileVersionLS & 0xFFFF));
  // A translation entry is a language word and a code page word, 4 bytes together; the first
  // entry's language 0x0409 becomes "1033". Without one, `language` stays empty and the call still
  // succeeds.
  if (VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length) && length >= 4)
    language = platform::Utf8ToWide(std::to_string(*static_cast<const WORD*>(value)));
  return ERROR_SUCCESS;
}

// A package file held open without reading it, so that the file checked is the file opened. Only a
// regular file is a package: libmsi's open of a FIFO or a device would wait for a writer.
class PackageFile {
 public:
  // O_PATH gets a descriptor without opening the content, so a FIFO can't block here before its
  // type is known.
  explicit PackageFile(const std::string& path) : fd_(::open(path.c_str(), O_PATH | O_CLOEXEC)) {
    struct stat st {};
    // Closing sets the descriptor to -1, which makes the object test false and leaves the
    // destructor nothing to close.
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) Close();
  }
  ~PackageFile() { Close(); }
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;

  explicit operator bool() const { return fd_ >= 0; }
  // The name that opens this very file again.
  std::string Name() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_;
};

}  // namespace

SUITE_EXPORT UINT MsiOpenDatabaseW(LPCWSTR databasePath, LPCWSTR persist, MSIHANDLE* database) {
  return platform::GuardExport(
      [&]() -> UINT {
        // `persist` is compared as a pointer, not as text; read-only is the one mode accepted.
        if (!databasePath || !database || persist != MSIDBOPEN_READONLY) return ERROR_INVALID_PARAMETER;
        // Must outlive the libmsi_database_new call, because the name passed there refers to this
        // open descriptor.
        const PackageFile file(Utf8(databasePath));
        if (!file) return ERROR_OPEN_FAILED;
        GError* error = nullptr;
        LibmsiDatabase* opened = libmsi_database_new(file.Name().c_str(), LIBMSI_DB_FLAGS_READONLY, nullptr, &error);
        Clear(error);
        // A missing file, one that isn't regular and one libmsi can't open all get the same
        // answer.
        if (!opened) return ERROR_OPEN_FAILED;
        *database = OpenHandles().Add(opened);
        return ERROR_SUCCESS;
      },
      Failed);
}

SUITE_EXPORT UINT MsiDatabaseOpenViewW(MSIHANDLE database, LPCWSTR query, MSIHANDLE* view) {
  return platform::GuardExport(
      [&]() -> UINT {
        if (!query || !view) return ERROR_INVALID_PARAMETER;
        const Ref<LibmsiDatabase> db(database, LIBMSI_TYPE_DATABASE);
        if (!db) return ERROR_INVALID_HANDLE;
        GError* error = nullptr;
        LibmsiQuery* opened = libmsi_query_new(db.get(), Utf8(query).c_str(), &error);
        Clear(error);
        // The GError's detail is dropped, so whatever stopped libmsi from making the query is
        // answered as a syntax error.
        if (!opened) return ERROR_BAD_QUERY_SYNTAX;
        *view = OpenHandles().Add(opened);
        return ERROR_SUCCESS;
      },
      Failed);
}

SUITE_EXPORT UINT MsiViewExecute(MSIHANDLE view, MSIHANDLE record) {
  return platform::GuardExport(
      [&]() -> UINT {
        const Ref<LibmsiQuery> query(view, LIBMSI_TYPE_QUERY);
        if (!query) return ERROR_INVALID_HANDLE;
        const Ref<LibmsiRecord> parameters(record, LIBMSI_TYPE_RECORD);
        // Record 0 means no parameters and goes to libmsi as null; any other value must name an
        // open record.
        if (record && !parameters) return ERROR_INVALID_HANDLE;
        GError* error = nullptr;
        const gboolean done = libmsi_query_execute(query.get(), parameters.get(), &error);
        return Clear(error) || !done ? ERROR_FUNCTION_FAILED : ERROR_SUCCESS;
      },
      Failed);
}

SUITE_EXPORT UINT MsiViewFetch(MSIHANDLE view, MSIHANDLE* record) {
  return platform::GuardExport(
      [&]() -> UINT {
        if (!record) return ERROR_INVALID_PARAMETER;
        const Ref<LibmsiQuery> query(view, LIBMSI_TYPE_QUERY);
        if (!query) return ERROR_INVALID_HANDLE;
        GError* error = nullptr;
        LibmsiRecord* fetched = libmsi_query_fetch(query.get(), &error);
        // Clear comes first so that the error is freed in every case. Null with an error is a
        // failure, null without one is the end of the rows, and a fetched record is handed out
        // either way.
        if (Clear(error) && !fetched) return ERROR_FUNCTION_FAILED;
        if (!fetched) return ERROR_NO_MORE_ITEMS;
        *record = OpenHandles().Add(fetched);
        return ERROR_SUCCESS;
      },
      Failed);
}

SUITE_EXPORT UINT MsiCloseHandle(MSIHANDLE handle) {
  // Database and view handles have no stream, so this does nothing for them. Handle 0 closes
  // successfully.
  RecordStreams().Close(handle);
  return handle == 0 || OpenHandles().Close(handle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

SUITE_EXPORT UINT MsiRecordGetStringW(MSIHANDLE record, UINT field, LPWSTR value, DWORD* length) {
  return platform::GuardExport(
      [&]() -> UINT {
        const Ref<LibmsiRecord> rec(record, LIBMSI_TYPE_RECORD);
        if (!rec) return ERROR_INVALID_HANDLE;
        std::u16string text;
        // A field past the last one, or a null one, is answered as empty text and not as an error.
        if (field <= libmsi_record_get_field_count(rec.get()) && !libmsi_record_is_null(rec.get(), field)) {
          gchar* utf8 = libmsi_record_get_string(rec.get(), field);
          if (utf8) text = platform::Utf8ToWide(utf8);
          g_free(utf8);
        }
        // With "ABCDEF" and a buffer of 4, the caller gets "ABC" and a NUL, length 6 and
        // ERROR_MORE_DATA, and can call again with room for 7.
        return msi::Answer(text, value, length);
      },
      Failed);
}

SUITE_EXPORT UINT MsiRecordReadStream(MSIHANDLE record, UINT field, char* buffer, DWORD* length) {
  return platform::GuardExport(
      [&]() -> UINT {
        if (!buffer || !length) return ERROR_INVALID_PARAMETER;
        const Ref<LibmsiRecord> rec(record, LIBMSI_TYPE_RECORD);
        if (!rec) return ERROR_INVALID_HANDLE;
        if (field == 0 || field > libmsi_record_get_field_count(rec.get())) return ERROR_INVALID_PARAMETER;
        // The lambda runs on the record's first read alone; later reads go on from the kept
        // stream's position.
        GInputStream* stream = RecordStreams().Get(record, [&] { return libmsi_record_get_stream(rec.get(), field); });
        if (!stream) return ERROR_INVALID_DATATYPE;
        gsize read = 0;
        GError* error = nullptr;
        // Fills the buffer unless the stream ends first, so a short count marks the end: 10000
        // bytes read with a 4096-byte buffer come as 4096, 4096, 1808, then 0.
        const gboolean done = g_input_stream_read_all(stream, buffer, *length, &read, nullptr, &error);
        g_object_unref(stream);
        // On failure `*length` keeps the caller's value, though part of the buffer may already be
        // written.
        if (Clear(error) || !done) return ERROR_FUNCTION_FAILED;
        *length = static_cast<DWORD>(read);
        return ERROR_SUCCESS;
      },
      Failed);
}

SUITE_EXPORT UINT MsiGetFileVersionW(LPCWSTR filePath, LPWSTR version, DWORD* versionLength, LPWSTR language,
                                     DWORD* languageLength) {
  return platform::GuardExport(
      [&]() -> UINT {
        if (!filePath || !*filePath) return ERROR_INVALID_PARAMETER;
        std::u16string versionText, languageText;
        // The engine's own name is answered without opening the file, whatever folder the path
        // gives.
        if (NamesEngine(filePath)) {
          versionText = EngineVersion();
          languageText = u"1033";
        } else if (const UINT status = FileVersion(filePath, versionText, languageText)) {
          return status;
        }
        // Both texts are answered before either status is looked at, so one call reports both
        // lengths even when the version buffer is too small. The version's status is returned
        // first.
        const UINT versionStatus = msi::Answer(versionText, version, versionLength);
        const UINT languageStatus = msi::Answer(languageText, language, languageLength);
        return versionStatus ? versionStatus : languageStatus;
      },
      Failed);
}
