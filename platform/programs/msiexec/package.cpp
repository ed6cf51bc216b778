/*
 * Copies a package's tables into plain rows of text and turns its Directory rows into paths.
 * ReadPackage opens the database read-only, runs one fixed query per table through Rows and closes
 * it again, so a Package holds no handle. ReadPackageStream opens the database anew for a single
 * stream. ResolveDirectories needs no database: it works on the rows already read and on the
 * properties the caller passes, which may differ from the package's own.
 */
#include "package.h"

#include "platform/error.h"
#include "platform/msi.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace msiexec {
namespace {

// Owns one msi handle and closes it at the end of its scope; copying is barred because two owners
// would close the same handle twice. Locals are destroyed in reverse order, so a record closes
// before its view and the view before its database.
class Handle {
 public:
  Handle() = default;
  ~Handle() {
    if (handle_) MsiCloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  MSIHANDLE* Out() { return &handle_; }
  MSIHANDLE Get() const { return handle_; }

 private:
  MSIHANDLE handle_ = 0;
};

// Asks for the length first, then reads the text. For "abc" the first call reports 3 without the
// NUL, the buffer gets 4 characters, the second call is told 4 and the text is cut back to 3. A
// failure gives the same empty text as a null field.
std::u16string Field(MSIHANDLE record, UINT field) {
  DWORD length = 0;
  char16_t empty[1] = {};
  if (MsiRecordGetStringW(record, field, empty, &length) != ERROR_MORE_DATA) return {};
  std::u16string text(length + 1, u'\0');
  ++length;
  if (MsiRecordGetStringW(record, field, text.data(), &length) != ERROR_SUCCESS) return {};
  text.resize(length);
  return text;
}

// The rows of `query`; none when the table is missing.
std::vector<Row> Rows(MSIHANDLE database, const char16_t* query, UINT fields) {
  std::vector<Row> rows;
  Handle view;
  if (MsiDatabaseOpenViewW(database, query, view.Out()) != ERROR_SUCCESS) return rows;
  if (MsiViewExecute(view.Get(), 0) != ERROR_SUCCESS) return rows;
  for (;;) {
    // Declared inside the loop so that each record is closed before the next is fetched.
    Handle record;
    if (MsiViewFetch(view.Get(), record.Out()) != ERROR_SUCCESS) break;
    Row row;
    // Record fields count from 1, row entries from 0. A row has exactly `fields` entries, even for
    // nulls, so callers can index it without checking its size.
    for (UINT field = 1; field <= fields; ++field) row.push_back(Field(record.Get(), field));
    rows.push_back(std::move(row));
  }
  return rows;
}

// The standard folders a package's Directory table may name.
std::optional<std::filesystem::path> StandardFolder(const std::u16string& name) {
  using platform::Folder;
  static const std::map<std::u16string, Folder> kFolders = {
      {u"ProgramFilesFolder", Folder::ProgramFiles},
      {u"ProgramFiles64Folder", Folder::ProgramFiles},
      {u"SystemFolder", Folder::System},
      {u"System64Folder", Folder::System},
      {u"ProgramMenuFolder", Folder::Programs},
      {u"StartupFolder", Folder::Startup},
      {u"DesktopFolder", Folder::Desktop},
      {u"CommonAppDataFolder", Folder::CommonAppData},
      {u"AppDataFolder", Folder::RoamingAppData},
      {u"LocalAppDataFolder", Folder::LocalAppData},
      {u"PersonalFolder", Folder::Documents},
      {u"TempFolder", Folder::Temp},
  };
  // The match is exact in case. A miss is no error: the caller then places the directory by its
  // parent.
  const auto found = kFolders.find(name);
  if (found == kFolders.end()) return std::nullopt;
  return platform::KnownFolder(found->second);
}

}  // namespace

std::optional<Package> ReadPackage(const std::filesystem::path& path) {
  Handle database;
  const std::u16string wide = platform::Utf8ToWide(path.string());
  if (MsiOpenDatabaseW(wide.c_str(), MSIDBOPEN_READONLY, database.Out()) != ERROR_SUCCESS) return std::nullopt;
  Package package;
  // Rows are read by position, so the columns of a query, the count after it and the order given
  // in the Package struct have to change together.
  for (Row& row : Rows(database.Get(), u"SELECT `Property`, `Value` FROM `Property`", 2))
    package.properties[row[0]] = row[1];
  package.directories =
      Rows(database.Get(), u"SELECT `Directory`, `Directory_Parent`, `DefaultDir` FROM `Directory`", 3);
  package.components = Rows(
      database.Get(), u"SELECT `Component`, `ComponentId`, `Directory_`, `KeyPath`, `Condition` FROM `Component`", 5);
  package.files =
      Rows(database.Get(), u"SELECT `File`, `Component_`, `FileName`, `Sequence`, `FileSize` FROM `File`", 5);
  package.media = Rows(database.Get(), u"SELECT `DiskId`, `LastSequence`, `Cabinet` FROM `Media`", 3);
  package.features = Rows(database.Get(), u"SELECT `Feature`, `Feature_Parent`, `Level` FROM `Feature`", 3);
  package.featureComponents = Rows(database.Get(), u"SELECT `Feature_`, `Component_` FROM `FeatureComponents`", 2);
  package.featureConditions = Rows(database.Get(), u"SELECT `Feature_`, `Level`, `Condition` FROM `Condition`", 3);
  package.sequence = Rows(database.Get(), u"SELECT `Action`, `Condition`, `Sequence` FROM `InstallExecuteSequence`", 3);
  package.customActions = Rows(database.Get(), u"SELECT `Action`, `Type`, `Source`, `Target` FROM `CustomAction`", 4);
  package.registry =
      Rows(database.Get(), u"SELECT `Registry`, `Root`, `Key`, `Name`, `Value`, `Component_` FROM `Registry`", 6);
  package.shortcuts = Rows(database.Get(),
                           u"SELECT `Shortcut`, `Directory_`, `Name`, `Component_`, `Target`, `Arguments`, "
                           u"`Description`, `IconIndex`, `ShowCmd`, `WkDir` FROM `Shortcut`",
                           10);
  return package;
}

std::optional<std::string> ReadPackageStream(const std::filesystem::path& path, const std::u16string& name,
                                             std::size_t limit) {
  Handle database;
  const std::u16string wide = platform::Utf8ToWide(path.string());
  if (MsiOpenDatabaseW(wide.c_str(), MSIDBOPEN_READONLY, database.Out()) != ERROR_SUCCESS) return std::nullopt;
  Handle view;
  // The name is compared here, never put into the query.
  if (MsiDatabaseOpenViewW(database.Get(), u"SELECT `Name`, `Data` FROM `_Streams`", view.Out()) != ERROR_SUCCESS ||
      MsiViewExecute(view.Get(), 0) != ERROR_SUCCESS)
    return std::nullopt;
  // Reads through the stream rows until the name matches; running out of rows means there is no
  // such stream.
  for (;;) {
    Handle record;
    if (MsiViewFetch(view.Get(), record.Out()) != ERROR_SUCCESS) return std::nullopt;
    if (Field(record.Get(), 1) != name) continue;
    std::string bytes;
    char chunk[65536];
    for (;;) {
      // The length goes in as the room in the chunk and comes back as the bytes read, so it is set
      // again for each read; 0 marks the end of the stream.
      DWORD length = sizeof chunk;
      if (MsiRecordReadStream(record.Get(), 2, chunk, &length) != ERROR_SUCCESS) return std::nullopt;
      if (length == 0) return bytes;
      // Checked before appending, so the result never grows beyond the limit; a stream of exactly
      // `limit` bytes is still accepted.
      if (bytes.size() + length > limit) return std::nullopt;
      bytes.append(chunk, length);
    }
  }
}

std::u16string LongName(const std::u16string& name) {
  const std::size_t bar = name.find(u'|');
  return bar == std::u16string::npos ? name : name.substr(bar + 1);
}

std::optional<std::map<std::u16string, std::filesystem::path>> ResolveDirectories(
    const Package& package, const std::map<std::u16string, std::u16string>& properties) {
  std::map<std::u16string, std::filesystem::path> resolved;
  std::map<std::u16string, const Row*> byName;
  // Keeps one entry per directory name, which gives the number of names that must be resolved in
  // the end.
  for (const Row& row : package.directories) byName[row[0]] = &row;
  // Each pass resolves the directories whose parent is known; a chain that never resolves fails.
  for (std::size_t pass = 0; pass <= package.directories.size(); ++pass) {
    // Results count at once, so rows listed parent first need one pass. Three rows listed deepest
    // first need three, one level a pass, which the bound of one pass per row allows.
    for (const Row& row : package.directories) {
      if (resolved.contains(row[0])) continue;
      const auto property = properties.find(row[0]);
      // A property goes before the standard folders and the parent chain, but only with an
      // absolute path in the platform's form; another value is ignored and the directory is placed
      // as if it had none.
      if (property != properties.end() && !property->second.empty() && property->second.front() == u'/') {
        std::filesystem::path folder = std::filesystem::path(platform::WideToUtf8(property->second)).lexically_normal();
        // After normalising, "/opt/app/" still ends in an empty file name; its parent path is
        // "/opt/app". The root "/" is left as it is.
        if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path())
          folder = folder.parent_path();
        resolved[row[0]] = folder;
        continue;
      }
      // Tried before the parent is looked at, so a standard folder resolves whatever its row says
      // of parents.
      if (std::optional<std::filesystem::path> standard = StandardFolder(row[0])) {
        resolved[row[0]] = *standard;
        continue;
      }
      if (row[1].empty() || row[1] == row[0]) {  // the root: TARGETDIR
        resolved[row[0]] = platform::KnownFolder(platform::Folder::ProgramFiles);
        continue;
      }
      const auto parent = resolved.find(row[1]);
      if (parent == resolved.end()) continue;
      // DefaultDir is "target:source", each side possibly "short|long": "APP~1|My App:src" becomes
      // "APP~1|My App" and then "My App". Without a colon the whole text is the target.
      std::u16string target = row[2].substr(0, row[2].find(u':'));
      target = LongName(target);
      // A directory without a name of its own, or named ".", shares its parent's folder.
      if (target.empty() || target == u".") {
        resolved[row[0]] = parent->second;
        continue;
      }
      const std::filesystem::path child = parent->second / platform::WideToUtf8(target);
      // A name that climbs out of its parent is no folder name.
      if (target.find(u'/') != std::u16string::npos || target == u"..") return std::nullopt;
      resolved[row[0]] = child;
    }
  }
  // A missing parent or a cycle leaves names unresolved, and then the whole call fails. Names are
  // compared, not rows, since a repeated row adds no entry.
  if (resolved.size() != byName.size()) return std::nullopt;
  return resolved;
}

}  // namespace msiexec
