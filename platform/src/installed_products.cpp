/*
 * Keeps the list of installed products in a text file under the common application data folder and
 * mirrors four of their fields to the Uninstall key in the registry. Registering takes the lock,
 * reads the whole list, changes one entry, writes the file back and only then touches the
 * registry. Plain reading takes no lock and turns every failure into an empty list. Values are
 * stored without escaping, so a product whose text would break the line format is refused before
 * anything is read or written.
 */
#include "platform/installed_products.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/registry_key.h"
#include "platform/text.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kUninstallKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The store's fields of a product, by their key in the file.
struct Field {
  const char* key;
  std::u16string InstalledProduct::*member;
};
// The line-break check, the writer and the parser all run over this table, so a field added here
// is covered by the three of them. Its order only sets the order of the written lines.
constexpr Field kFields[] = {
    {"Version", &InstalledProduct::version},     {"Language", &InstalledProduct::language},
    {"Package", &InstalledProduct::package},     {"Name", &InstalledProduct::name},
    {"Publisher", &InstalledProduct::publisher}, {"InstallLocation", &InstalledProduct::installLocation},
};

bool HasLineBreak(std::u16string_view text) { return text.find_first_of(u"\r\n") != std::u16string_view::npos; }

// Refuses what the parser would read back differently: a line break would start a new line,
// brackets delimit the product code, and the first bar ends a component code. A key path may hold
// bars, and a field value may hold an equals sign.
bool IsWritable(const InstalledProduct& product) {
  if (product.productCode.empty() || HasLineBreak(product.productCode) ||
      product.productCode.find_first_of(u"[]") != std::u16string::npos)
    return false;
  for (const Field& field : kFields) {
    if (HasLineBreak(product.*field.member)) return false;
  }
  for (const InstalledComponent& component : product.components) {
    if (component.code.empty() || HasLineBreak(component.code) || component.code.find(u'|') != std::u16string::npos ||
        HasLineBreak(component.keyPath))
      return false;
  }
  return true;
}

std::string Serialize(const std::vector<InstalledProduct>& products) {
  std::string text;
  for (const InstalledProduct& product : products) {
    text += "[" + WideToUtf8(product.productCode) + "]\n";
    for (const Field& field : kFields) text += std::string(field.key) + "=" + WideToUtf8(product.*field.member) + "\n";
    for (const InstalledComponent& component : product.components) {
      text += "Component=" + WideToUtf8(component.code) + "|" + WideToUtf8(component.keyPath) + "\n";
    }
  }
  return text;
}

// The store's folder, made private; a link in its place is refused.
fs::path StoreFolder() {
  const fs::path folder = KnownFolder(Folder::CommonAppData) / "Installer";
  // mkdir makes one level only, so the parent must exist. A name already present passes here and
  // is judged by lstat, which looks at a link itself and not at its target.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw fs::filesystem_error("installer store", folder, std::error_code(errno, std::generic_category()));
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw fs::filesystem_error("the installer store is not a folder", folder,
                               std::make_error_code(std::errc::not_a_directory));
  return folder;
}

// Holds the store's lock file exclusively while it lives.
class StoreLock {
 public:
  explicit StoreLock(const fs::path& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~StoreLock() {
    // Closing the descriptor also releases the flock.
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Reads the store: true with no products when it is missing, false when it is damaged.
bool ReadStore(const fs::path& path, std::vector<InstalledProduct>& products) {
  std::string text;
  const std::error_code error = ReadWholeFile(path, text, kMaxProductStoreSize);
  // This leaves the list as it was passed in; both callers pass an empty one, so the first
  // registration starts from nothing.
  if (error == std::errc::no_such_file_or_directory) return true;
  return !error && ParseInstalledProducts(text, products);
}

bool SameCode(const InstalledProduct& product, std::u16string_view code) {
  return CompareNoCase(product.productCode, code) == 0;
}

DWORD WriteUninstallValues(const InstalledProduct& product) {
  RegistryKey key;
  if (const LONG status = key.Create(HKEY_LOCAL_MACHINE, UninstallKeyPath(product.productCode))) return status;
  const struct {
    const char16_t* name;
    const std::u16string& value;
  } values[] = {{u"DisplayName", product.name},
                {u"DisplayVersion", product.version},
                {u"Publisher", product.publisher},
                {u"InstallLocation", product.installLocation}};
  for (const auto& value : values) {
    // An empty field deletes its value, so registering again does not leave the old text behind; a
    // value that was not there to delete is no error.
    const LONG status = value.value.empty() ? key.DeleteValue(value.name) : key.WriteString(value.name, value.value);
    if (status != 0 && status != static_cast<LONG>(ERROR_FILE_NOT_FOUND)) return status;
  }
  return 0;
}

}  // namespace

// Asking for the path also creates the folder, and throws when that fails, so callers must be
// ready for a filesystem_error.
fs::path InstalledProductStorePath() { return StoreFolder() / "products.txt"; }

std::u16string UninstallKeyPath(std::u16string_view productCode) { return kUninstallKey + std::u16string(productCode); }

// Reads "[code]" headers, each followed by its "key=value" lines. Blank lines are skipped and the
// last line needs no line feed. A repeated field keeps its last value, while each Component line
// adds an entry. On false, the products parsed so far remain in the list.
bool ParseInstalledProducts(std::string_view text, std::vector<InstalledProduct>& products) {
  products.clear();
  if (text.size() > kMaxProductStoreSize) return false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    if (line.front() == '[') {
      // The shortest header is three characters, one of them the code.
      if (line.size() < 3 || line.back() != ']') return false;
      products.emplace_back().productCode = Utf8ToWide(line.substr(1, line.size() - 2));
      continue;
    }
    const std::size_t equals = line.find('=');
    if (products.empty() || equals == std::string_view::npos) return false;
    // The split is at the first equals sign, so "Name=a=b" gives the value "a=b".
    const std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
    InstalledProduct& product = products.back();
    if (key == "Component") {
      const std::size_t bar = value.find('|');
      if (bar == 0 || bar == std::string_view::npos) return false;
      product.components.push_back({Utf8ToWide(value.substr(0, bar)), Utf8ToWide(value.substr(bar + 1))});
      continue;
    }
    bool known = false;
    for (const Field& field : kFields) {
      if (key != field.key) continue;
      product.*field.member = Utf8ToWide(value);
      known = true;
    }
    if (!known) return false;
  }
  return true;
}

std::vector<InstalledProduct> ReadInstalledProducts() {
  std::vector<InstalledProduct> products;
  try {
    if (!ReadStore(InstalledProductStorePath(), products)) products.clear();
  } catch (const fs::filesystem_error&) {
    products.clear();
  }
  return products;
}

DWORD RegisterInstalledProduct(const InstalledProduct& product, bool install) {
  if (!IsWritable(product)) return ERROR_INVALID_PARAMETER;
  fs::path path;
  try {
    path = InstalledProductStorePath();
  } catch (const fs::filesystem_error&) {
    return ERROR_ACCESS_DENIED;
  }
  // The lock is a file of its own, so it stays in place whatever the write does to the store file.
  // It is held to the end of the function, registry work included.
  const StoreLock lock(fs::path(path).concat(".lock"));
  if (!lock.Held()) return ERROR_ACCESS_DENIED;
  std::vector<InstalledProduct> products;
  // Stopping here keeps a damaged store from being overwritten with a list that lacks its unread
  // products.
  if (!ReadStore(path, products)) return ERROR_INVALID_DATA;
  // Codes match without case, so registering one in another spelling replaces its entry and adds
  // no second.
  const auto found = std::find_if(products.begin(), products.end(), [&](const InstalledProduct& listed) {
    return SameCode(listed, product.productCode);
  });
  if (install) {
    if (found != products.end())
      *found = product;
    else
      products.push_back(product);
  } else {
    if (found == products.end()) return ERROR_UNKNOWN_PRODUCT;
    products.erase(found);
  }
  if (const std::error_code error = WriteFileAtomically(path, Serialize(products), {.mode = 0600}))
    return ErrorFromErrno(error.value());
  if (!install) {
    const LONG status = RegDeleteTreeW(HKEY_LOCAL_MACHINE, UninstallKeyPath(product.productCode).c_str());
    return status == static_cast<LONG>(ERROR_FILE_NOT_FOUND) ? 0 : static_cast<DWORD>(status);
  }
  // The store already lists the product if this fails; registering again replaces the entry and
  // writes the values anew.
  return WriteUninstallValues(product);
}

}  // namespace platform
