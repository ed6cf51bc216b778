// msiexec: installs and removes packages on the platform root. "/i <package>" copies the package's
// files (uncompressed, beside the package under their long names) into its directories and
// records the product in the installed-product store with a cached copy of the package and the
// list of what it put down; "/x <package or product code>" removes that again. "/l*v <log>" writes
// a log; the /q levels show nothing here; NAME=value words set properties, and REINSTALL updates
// an installed product. One run at a time. Exits with Windows Installer's codes.
#include <sys/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "package.h"
#include "platform/error.h"
#include "platform/exit_code.h"
#include "platform/installed_products.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

constexpr DWORD kInstallFailure = 1603;
constexpr DWORD kUnknownProduct = 1605;
constexpr DWORD kAlreadyRunning = 1618;
constexpr DWORD kCannotOpenPackage = 1619;
constexpr DWORD kOtherVersionInstalled = 1638;
constexpr DWORD kInvalidCommandLine = 1639;

struct Request {
  char operation = 0;  // 'i' or 'x'
  std::string target;
  std::string log;
  std::map<std::u16string, std::u16string> properties;
};

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::optional<Request> ParseArguments(int argc, char** argv) {
  Request request;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const std::string lower = Lower(word);
    if (lower == "/i" || lower == "/x") {
      if (request.operation || i + 1 >= argc) return std::nullopt;
      request.operation = lower[1];
      request.target = argv[++i];
    } else if (lower.starts_with("/l")) {
      if (i + 1 >= argc) return std::nullopt;
      request.log = argv[++i];
    } else if (lower.starts_with("/q") || lower == "/norestart" || lower == "/passive") {
      // No user interface is shown at any level.
    } else if (const std::size_t equals = word.find('='); equals != std::string::npos && equals > 0 && word[0] != '/') {
      request.properties[platform::Utf8ToWide(word.substr(0, equals))] = platform::Utf8ToWide(word.substr(equals + 1));
    } else {
      return std::nullopt;
    }
  }
  if (!request.operation) return std::nullopt;
  return request;
}

class Log {
 public:
  explicit Log(const std::string& path) {
    if (!path.empty()) out_.open(path, std::ios::trunc);
  }
  void Line(const std::string& text) {
    if (out_) out_ << text << '\n';
  }
  // The properties, except those the package names in MsiHiddenProperties.
  void Properties(const std::map<std::u16string, std::u16string>& properties) {
    std::vector<std::u16string> hidden;
    if (const auto found = properties.find(u"MsiHiddenProperties"); found != properties.end()) {
      std::u16string list = found->second;
      for (std::size_t start = 0; start <= list.size();) {
        const std::size_t semicolon = std::min(list.find(u';', start), list.size());
        hidden.push_back(list.substr(start, semicolon - start));
        start = semicolon + 1;
      }
    }
    for (const auto& [name, value] : properties) {
      if (std::find(hidden.begin(), hidden.end(), name) != hidden.end()) continue;
      Line("Property(S): " + platform::WideToUtf8(name) + " = " + platform::WideToUtf8(value));
    }
  }

 private:
  std::ofstream out_;
};

fs::path CacheFolder() {
  const fs::path folder = platform::Root() / "Windows" / "Installer";
  fs::create_directories(folder);
  return folder;
}

fs::path ManifestOf(const std::u16string& productCode) {
  return CacheFolder() / (platform::WideToUtf8(productCode) + ".files");
}

std::optional<platform::InstalledProduct> FindProduct(const std::u16string& code) {
  for (platform::InstalledProduct& product : platform::ReadInstalledProducts())
    if (platform::CompareNoCase(product.productCode, code) == 0) return product;
  return std::nullopt;
}

// Removes the files of a manifest, then the folders they leave empty.
void RemoveFiles(const std::vector<fs::path>& files) {
  std::error_code error;
  for (auto file = files.rbegin(); file != files.rend(); ++file) {
    fs::remove(*file, error);
    for (fs::path folder = file->parent_path(); !folder.empty() && fs::is_empty(folder, error);
         folder = folder.parent_path())
      if (!fs::remove(folder, error)) break;
  }
}

std::vector<fs::path> ReadManifest(const fs::path& manifest) {
  std::vector<fs::path> files;
  std::ifstream in(manifest);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) files.emplace_back(line);
  return files;
}

DWORD Install(const Request& request, Log& log) {
  const fs::path packagePath = fs::absolute(request.target);
  std::optional<msiexec::Package> package = msiexec::ReadPackage(packagePath);
  if (!package) return kCannotOpenPackage;
  std::map<std::u16string, std::u16string> properties = package->properties;
  for (const auto& [name, value] : request.properties) properties[name] = value;
  log.Properties(properties);
  const std::u16string code = properties[u"ProductCode"];
  if (code.empty()) return kInstallFailure;
  const bool reinstall = !properties[u"REINSTALL"].empty();
  std::optional<platform::InstalledProduct> installed = FindProduct(code);
  if (installed && !reinstall) {
    if (installed->version == properties[u"ProductVersion"]) return ERROR_SUCCESS;
    return kOtherVersionInstalled;
  }

  // An update stays where the product was installed.
  if (installed && !request.properties.contains(u"INSTALLDIR") && !installed->installLocation.empty())
    properties[u"INSTALLDIR"] = installed->installLocation;
  const auto directories = msiexec::ResolveDirectories(*package, properties);
  if (!directories) return kInstallFailure;
  std::map<std::u16string, const msiexec::Row*> components;
  for (const msiexec::Row& row : package->components) components[row[0]] = &row;

  std::vector<fs::path> written;
  platform::InstalledProduct product;
  product.productCode = code;
  product.version = properties[u"ProductVersion"];
  product.language = properties[u"ProductLanguage"];
  product.name = properties[u"ProductName"];
  product.publisher = properties[u"Manufacturer"];
  std::error_code error;
  const auto fail = [&](const std::string& why) {
    log.Line("Error: " + why + "; rolling back");
    if (!installed) RemoveFiles(written);
    return kInstallFailure;
  };
  for (const msiexec::Row& file : package->files) {
    const auto component = components.find(file[1]);
    if (component == components.end()) return fail("file of no component");
    const auto folder = directories->find((*component->second)[2]);
    if (folder == directories->end()) return fail("component of no directory");
    const std::u16string name = msiexec::LongName(file[2]);
    if (name.empty() || name.find(u'/') != std::u16string::npos || name == u"..") return fail("bad file name");
    const fs::path source = packagePath.parent_path() / platform::WideToUtf8(name);
    const fs::path target = folder->second / platform::WideToUtf8(name);
    fs::create_directories(folder->second, error);
    if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, error))
      return fail("cannot copy " + source.string());
    log.Line("File: " + target.string());
    written.push_back(target);
    if ((*component->second)[3] == file[0])
      product.components.push_back({(*component->second)[1], platform::Utf8ToWide(target.string())});
  }
  if (const auto location = directories->find(u"INSTALLDIR"); location != directories->end())
    product.installLocation = platform::Utf8ToWide((location->second / "").string());

  const fs::path cached = CacheFolder() / (platform::WideToUtf8(code) + ".msi");
  if (!fs::copy_file(packagePath, cached, fs::copy_options::overwrite_existing, error))
    return fail("cannot cache the package");
  product.package = platform::Utf8ToWide(cached.string());
  {
    std::vector<fs::path> all = installed ? ReadManifest(ManifestOf(code)) : std::vector<fs::path>{};
    for (const fs::path& file : written)
      if (std::find(all.begin(), all.end(), file) == all.end()) all.push_back(file);
    std::ofstream manifest(ManifestOf(code), std::ios::trunc);
    for (const fs::path& file : all) manifest << file.string() << '\n';
    if (!manifest) return fail("cannot write the file list");
  }
  if (platform::RegisterInstalledProduct(product, true) != 0) return fail("cannot register the product");
  log.Line("Product: " + platform::WideToUtf8(product.name) + " -- Installation completed successfully.");
  return ERROR_SUCCESS;
}

DWORD Remove(const Request& request, Log& log) {
  std::u16string code = platform::Utf8ToWide(request.target);
  if (code.empty() || code.front() != u'{') {
    const std::optional<msiexec::Package> package = msiexec::ReadPackage(fs::absolute(request.target));
    if (!package) return kCannotOpenPackage;
    const auto found = package->properties.find(u"ProductCode");
    if (found == package->properties.end()) return kUnknownProduct;
    code = found->second;
  }
  const std::optional<platform::InstalledProduct> product = FindProduct(code);
  if (!product) return kUnknownProduct;
  RemoveFiles(ReadManifest(ManifestOf(product->productCode)));
  std::error_code error;
  fs::remove(ManifestOf(product->productCode), error);
  fs::remove(platform::WideToUtf8(product->package), error);
  if (platform::RegisterInstalledProduct(*product, false) != 0) return kInstallFailure;
  log.Line("Product: " + platform::WideToUtf8(product->name) + " -- Removal completed successfully.");
  return ERROR_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  if (platform::ReportRefusedRoot("msiexec")) return platform::ReportExitCode(ERROR_ACCESS_DENIED);
  const std::optional<Request> request = ParseArguments(argc, argv);
  if (!request) return platform::ReportExitCode(kInvalidCommandLine);
  // One installation at a time, as the installer service runs them.
  const fs::path lockPath = platform::KnownFolder(platform::Folder::Run) / "msiexec.lock";
  const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) return platform::ReportExitCode(kAlreadyRunning);
  Log log(request->log);
  const DWORD code = request->operation == 'i' ? Install(*request, log) : Remove(*request, log);
  log.Line("MainEngineThread is returning " + std::to_string(code));
  close(lock);
  return platform::ReportExitCode(code);
}
