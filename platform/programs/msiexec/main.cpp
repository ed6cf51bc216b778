// msiexec: installs and removes packages on the platform root. "/i <package>" runs the package's
// InstallExecuteSequence (files from beside the package or its cabinets, registry values,
// shortcuts, custom actions) and records the product in the installed-product store with a cached
// copy of the package and the lists of what it put down; "/x <package or product code>" runs the
// cached package's sequence with REMOVE=ALL, which takes that away again. "/l*v <log>" writes a
// log; the /q levels show nothing here; NAME=value words set properties, and REINSTALL updates an
// installed product. One run at a time; a run that died is rolled back by the next one before it
// does anything else. Exits with Windows Installer's codes.
#include <sys/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "journal.h"
#include "log.h"
#include "package.h"
#include "session.h"
#include "platform/error.h"
#include "platform/exit_code.h"
#include "platform/installed_products.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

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

std::optional<platform::InstalledProduct> FindProduct(const std::u16string& code) {
  for (platform::InstalledProduct& product : platform::ReadInstalledProducts())
    if (platform::CompareNoCase(product.productCode, code) == 0) return product;
  return std::nullopt;
}

DWORD Install(const Request& request, msiexec::Log& log) {
  const fs::path packagePath = fs::absolute(request.target);
  std::optional<msiexec::Package> package = msiexec::ReadPackage(packagePath);
  if (!package) return kCannotOpenPackage;
  std::map<std::u16string, std::u16string> properties = package->properties;
  for (const auto& [name, value] : request.properties) properties[name] = value;
  const std::u16string code = properties[u"ProductCode"];
  if (code.empty()) return msiexec::kInstallFailure;
  std::optional<platform::InstalledProduct> installed = FindProduct(code);
  if (properties[u"REMOVE"] == u"ALL") {
    if (!installed) return kUnknownProduct;
  } else if (installed && properties[u"REINSTALL"].empty()) {
    log.Line("The product is installed already");
    return installed->version == properties[u"ProductVersion"] ? ERROR_SUCCESS : kOtherVersionInstalled;
  }
  // An update stays where the product was installed.
  if (installed && !request.properties.contains(u"INSTALLDIR") && !installed->installLocation.empty())
    properties[u"INSTALLDIR"] = installed->installLocation;
  return msiexec::Session(std::move(*package), packagePath, std::move(properties), std::move(installed), log).Run();
}

DWORD Remove(const Request& request, msiexec::Log& log) {
  std::u16string code = platform::Utf8ToWide(request.target);
  if (code.empty() || code.front() != u'{') {
    const std::optional<msiexec::Package> package = msiexec::ReadPackage(fs::absolute(request.target));
    if (!package) return kCannotOpenPackage;
    const auto found = package->properties.find(u"ProductCode");
    if (found == package->properties.end()) return kUnknownProduct;
    code = found->second;
  }
  std::optional<platform::InstalledProduct> product = FindProduct(code);
  if (!product) return kUnknownProduct;
  // The removal runs the cached package's sequence; without it, what the product's lists hold goes.
  const fs::path cached = platform::WideToUtf8(product->package);
  msiexec::Package package = msiexec::ReadPackage(cached).value_or(msiexec::Package{});
  std::map<std::u16string, std::u16string> properties = package.properties;
  for (const auto& [name, value] : request.properties) properties[name] = value;
  properties[u"ProductCode"] = product->productCode;
  properties[u"REMOVE"] = u"ALL";
  return msiexec::Session(std::move(package), cached, std::move(properties), std::move(product), log).Run();
}

}  // namespace

int main(int argc, char** argv) {
  if (platform::ReportRefusedRoot("msiexec")) return platform::ReportExitCode(ERROR_ACCESS_DENIED);
  const std::optional<Request> request = ParseArguments(argc, argv);
  if (!request) return platform::ReportExitCode(kInvalidCommandLine);
  // The log is opened before the lock is taken, so that nothing the lock's holder does waits.
  msiexec::Log log(request->log);
  // One installation at a time, as the installer service runs them.
  const fs::path lockPath = platform::KnownFolder(platform::Folder::Run) / "msiexec.lock";
  const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) return platform::ReportExitCode(kAlreadyRunning);
  DWORD code = msiexec::kInstallFailure;
  try {
    // A run that died is finished before anything else is looked at.
    if (msiexec::RecoverInterruptedRun(msiexec::JournalPath(), log))
      code = request->operation == 'i' ? Install(*request, log) : Remove(*request, log);
  } catch (const std::exception& error) {
    log.Line(std::string("Error: ") + error.what());
  }
  log.Line("MainEngineThread is returning " + std::to_string(code));
  close(lock);
  return platform::ReportExitCode(code);
}
