// The files of a session: put down from beside the package or from its cabinets, taken away on
// removal, and the product recorded or forgotten with its lists.
#include <algorithm>

#include "cabinet.h"
#include "condition.h"
#include "platform/atomic_file.h"
#include "platform/installed_products.h"
#include "platform/text.h"
#include "product_files.h"
#include "session.h"

namespace msiexec {
namespace {

namespace fs = std::filesystem;

// A name of one folder level: not empty, no separator, no climb.
bool IsPlainName(const std::u16string& name) {
  // The name gets joined to a folder, so both separators are refused: "sub/a.txt" and "sub\a.txt"
  // fail, while "a..b" passes.
  return !name.empty() && name != u"." && name != u".." && name.find(u'/') == std::u16string::npos &&
         name.find(u'\\') == std::u16string::npos;
}

// Programs and scripts stay runnable where they are put down.
bool IsProgram(const std::string& bytes) {
  // Judged by the first bytes and not by the name. The literal is in two parts because the E would
  // otherwise be read as another digit of the hex escape.
  return bytes.starts_with(
             "\x7f"
             "ELF") ||
         bytes.starts_with("#!");
}

// Keeps the order of the old entries and appends only new ones. The search runs over the growing
// list, so a repeat within `added` is dropped too.
std::vector<std::string> Union(std::vector<std::string> kept, const std::vector<std::string>& added) {
  for (const std::string& entry : added)
    if (std::find(kept.begin(), kept.end(), entry) == kept.end()) kept.push_back(entry);
  return kept;
}

}  // namespace

std::optional<std::string> Session::NoBytes(const std::string& why) {
  Fail(why);
  return std::nullopt;
}

std::optional<std::string> Session::SourceBytes(const Row& file) {
  const int sequence = ParseInteger(file[3]).value_or(0);
  const Row* media = nullptr;
  int best = 0;
  for (const Row& row : package_.media) {
    const int last = ParseInteger(row[1]).value_or(0);
    // Picks the row with the lowest last sequence that still reaches the file, whatever the table
    // order. With rows ending at 10 and 25, a file of sequence 10 belongs to the first and one of
    // 12 to the second.
    if (last >= sequence && (!media || last < best)) {
      media = &row;
      best = last;
    }
  }
  const fs::path folder = packagePath_.parent_path();
  std::string bytes;
  // No row reaching the file, or a row without a cabinet name, means the file lies loose beside
  // the package under its long name.
  if (!media || (*media)[2].empty()) {
    const std::u16string name = LongName(file[2]);
    if (!IsPlainName(name)) return NoBytes("bad file name");
    if (platform::ReadWholeFile(folder / platform::WideToUtf8(name), bytes, kMaxExtractedBytes))
      return NoBytes("cannot read " + (folder / platform::WideToUtf8(name)).string());
    return bytes;
  }
  const std::u16string& cabinet = (*media)[2];
  // A cabinet is unpacked on first use and its files stay in memory for the session, so the other
  // files it holds do not unpack it again.
  auto opened = cabinets_.find(cabinet);
  if (opened == cabinets_.end()) {
    std::optional<std::string> cab;
    // A leading "#" names a stream inside the package, looked up without the mark; any other name
    // must be a plain file beside the package.
    if (cabinet.starts_with(u'#')) {
      cab = ReadPackageStream(packagePath_, cabinet.substr(1), kMaxCabinetBytes);
    } else if (IsPlainName(cabinet) &&
               !platform::ReadWholeFile(folder / platform::WideToUtf8(cabinet), bytes, kMaxCabinetBytes)) {
      cab = std::move(bytes);
    }
    if (!cab) return NoBytes("cannot read cabinet " + platform::WideToUtf8(cabinet));
    CabinetFiles files = ExtractCabinet(*cab, {});
    if (!files.error.empty()) return NoBytes("corrupt cabinet " + platform::WideToUtf8(cabinet) + ": " + files.error);
    opened = cabinets_.emplace(cabinet, std::move(files.files)).first;
  }
  // Files in a cabinet are found by the key of their row, not by the name they get on disk.
  const std::string id = platform::WideToUtf8(file[0]);
  const auto found = opened->second.find(id);
  if (found == opened->second.end()) return NoBytes("file " + id + " is not in its cabinet");
  // A cabinet file of another size than the package gives is damaged, cut short or not this file.
  const std::optional<int> size = ParseInteger(file[4]);
  // The sign is tested before the cast, since -1 would otherwise become a huge unsigned size.
  if (!size || *size < 0 || static_cast<std::size_t>(*size) != found->second.size())
    return NoBytes("file " + id + " of the cabinet is " + std::to_string(found->second.size()) + " bytes, not the " +
                   platform::WideToUtf8(file[4]) + " its package gives");
  return found->second;
}

bool Session::MakeFolder(const fs::path& folder) {
  return journal_.MakeFolders(folder, foldersMade_) || Fail("cannot make the folder " + folder.string());
}

bool Session::InstallFiles() {
  for (const Row& file : package_.files) {
    if (!ComponentGoesLocal(file[1])) continue;
    // Not null: ComponentGoesLocal holds only for a component that is in the table.
    const Row* component = FindRow(package_.components, file[1]);
    const auto folder = folders_.find((*component)[2]);
    if (folder == folders_.end()) return Fail("component of no directory");
    const std::u16string name = LongName(file[2]);
    if (!IsPlainName(name)) return Fail("bad file name");
    // Fetched before the folder is made, so a file without a usable source fails before anything
    // is done for it on disk.
    const std::optional<std::string> bytes = SourceBytes(file);
    if (!bytes) return false;
    const fs::path target = folder->second / platform::WideToUtf8(name);
    if (!MakeFolder(folder->second)) return false;
    if (!journal_.PutFile(target, *bytes, IsProgram(*bytes) ? 0755u : 0644u))
      return Fail("cannot write " + target.string());
    log_.Line("File: " + target.string());
    // Noted only once the file is written; Register merges these paths into the list that a later
    // removal reads.
    files_.push_back(target.string());
    // Only the key file records its component, which matches how ComponentInstalled treats
    // components without one.
    if ((*component)[3] == file[0]) components_.push_back({(*component)[1], platform::Utf8ToWide(target.string())});
  }
  return true;
}

// Works from the lists kept when the product was installed, not from the package's tables, so
// files that earlier runs put down are covered too. Outside a removal it does nothing.
bool Session::RemoveFiles(bool shortcuts) {
  if (!Removing() || !installed_) return true;
  for (const std::string& entry : ReadKept(installed_->productCode, shortcuts ? Kept::Shortcuts : Kept::Files)) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone is still removed. An
    // entry that no longer exists is passed over.
    if (!fs::exists(fs::symlink_status(entry, error))) continue;
    if (!journal_.SetAside(entry)) return Fail("cannot remove " + entry);
    log_.Line("Removed: " + entry);
  }
  return true;
}

// Has to come before RegisterInstalledProduct: it keeps a copy of the store file, records the
// Uninstall keys about to be made and then the values already there. The keys are not listed as
// the product's own, hence the false.
bool Session::BeforeStoreChange(const std::u16string& productCode) {
  const RegistryPlace uninstall{2, platform::UninstallKeyPath(productCode), {}, true};
  return (journal_.KeepCopy(platform::InstalledProductStorePath()) && BeforeNewKeys(uninstall, false) &&
          journal_.BeforeKeyValues(uninstall)) ||
         Fail("cannot record the installed products before they change");
}

bool Session::Register() {
  platform::InstalledProduct product;
  product.productCode = Property(u"ProductCode");
  product.version = Property(u"ProductVersion");
  product.language = Property(u"ProductLanguage");
  product.name = Property(u"ProductName");
  product.publisher = Property(u"Manufacturer");
  product.components = components_;
  if (installed_) {
    // An update keeps the components it did not put down again.
    for (const platform::InstalledComponent& old : installed_->components) {
      // A component put down again is already in the list with its new path, so the old entry of
      // the same code is dropped.
      const bool again = std::any_of(components_.begin(), components_.end(),
                                     [&](const auto& c) { return platform::CompareNoCase(c.code, old.code) == 0; });
      if (!again) product.components.push_back(old);
    }
  }
  if (const auto location = folders_.find(u"INSTALLDIR"); location != folders_.end())
    product.installLocation = platform::Utf8ToWide((location->second / "").string());
  const std::u16string& code = product.productCode;
  const struct {
    Kept kind;
    const std::vector<std::string>& added;
  } lists[] = {
      {Kept::Files, files_}, {Kept::Shortcuts, shortcuts_}, {Kept::Registry, registry_}, {Kept::Folders, foldersMade_}};
  for (const auto& list : lists) {
    // An update adds to the old list instead of replacing it: a, b kept and b, c added give a, b,
    // c. Without the old entries a later removal would leave a behind.
    const std::vector<std::string> all =
        Union(installed_ ? ReadKept(code, list.kind) : std::vector<std::string>{}, list.added);
    if (!journal_.PutFile(KeptPath(code, list.kind), KeptText(all), 0644))
      return Fail("cannot write the product's lists");
  }
  const fs::path cached = CachedPackage(code);
  std::error_code error;
  // A run started from the cached package itself must not copy the file onto itself. When there is
  // no cached file yet, equivalent returns false with an error set, and the copy is made.
  if (!fs::equivalent(packagePath_, cached, error) && !journal_.PutCopy(cached, packagePath_, 0644))
    return Fail("cannot cache the package");
  product.package = platform::Utf8ToWide(cached.string());
  if (!BeforeStoreChange(code)) return false;
  if (platform::RegisterInstalledProduct(product, true) != 0) return Fail("cannot register the product");
  log_.Line("Product: " + platform::WideToUtf8(product.name) + " -- Installation completed successfully.");
  return true;
}

bool Session::Unregister() {
  if (!installed_) return Fail("the product is not installed");
  const std::u16string& code = installed_->productCode;
  // The folders the product made go once the run has committed, the deepest first, when empty.
  std::vector<std::string> folders = ReadKept(code, Kept::Folders);
  // A folder's path is longer than its parent's, so sorting by length puts "/a/b/c" before "/a/b"
  // and a parent can be empty when its turn comes.
  std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  for (const std::string& folder : folders)
    if (!journal_.DropFolderAtCommit(folder)) return Fail("cannot record the product's folders");
  for (const Kept kind : {Kept::Files, Kept::Shortcuts, Kept::Registry, Kept::Folders})
    if (!journal_.SetAside(KeptPath(code, kind))) return Fail("cannot remove the product's lists");
  if (!journal_.SetAside(CachedPackage(code))) return Fail("cannot remove the cached package");
  if (!BeforeStoreChange(code)) return false;
  if (platform::RegisterInstalledProduct(*installed_, false) != 0) return Fail("cannot unregister the product");
  log_.Line("Product: " + platform::WideToUtf8(installed_->name) + " -- Removal completed successfully.");
  return true;
}

}  // namespace msiexec
