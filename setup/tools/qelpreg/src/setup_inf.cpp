/*
 * Puts an INF into the system's INF store, finds it there and removes it, by a route chosen from
 * the OS code. On 9x the work is done with plain file operations on a path built from the
 * manufacturer and file name. On later systems other than NT4 it goes through SetupCopyOEMInfA,
 * loaded at run time by the constructor. Copy, lookup and removal on 9x agree only while the
 * parser holds the same INF.
 */
#include "setup_inf.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "os_code.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "qelpreg_log.h"

namespace qelpreg {
namespace {

namespace fs = std::filesystem;

// These values are setupapi's own and are passed straight to SetupCopyOEMInfA, so they cannot be
// renumbered.
constexpr DWORD SPOST_PATH = 1;
constexpr DWORD SP_COPY_REPLACEONLY = 0x2;
constexpr DWORD SP_COPY_NOOVERWRITE = 0x8;

// The Windows folder, under the platform root.
fs::path WindowsFolder() { return platform::Root() / "Windows"; }

void DeleteDriverCaches() {
  // The errors are ignored because a cache file that is already absent is no failure.
  std::error_code ec;
  fs::remove(WindowsFolder() / "Inf" / "Drvidx.bin", ec);
  fs::remove(WindowsFolder() / "Inf" / "Drvdata.bin", ec);
}

// A manufacturer name that stays one file name part.
bool PlainName(const std::string& name) {
  // The name becomes the front of a file name under Inf/Other, and a separator or ".." could lead
  // the path out of that folder.
  return !name.empty() && name.find_first_of("\\/") == std::string::npos && name.find("..") == std::string::npos;
}

}  // namespace

CSetupInf::CSetupInf(DWORD osCode, const CParseInf* parseInf) : osCode_(osCode), parseInf_(parseInf) {
  // 9x never calls setupapi here, so the library is not loaded for it.
  if (Is9x(osCode_)) return;
  setupapi_ = platform::Library::Load("SETUPAPI.DLL");
  if (setupapi_) copyOemInf_ = setupapi_.Bind<PFN_SetupCopyOEMInfA>("SetupCopyOEMInfA");
  LogLine("CSetupInf::CSetupInf m_hSetupapiDLL=0x%08x, m_pfnSetupCopyOEMInfA=0x%08x",
          static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(setupapi_.Handle())),
          static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(copyOemInf_)));
}

// Manufacturer "Acme" and "/src/drv.inf" give Windows/Inf/Other/Acmedrv.inf. The path is only
// computed, not checked for existence; it is empty when there is no parser, no INF path or no
// usable manufacturer name.
std::string CSetupInf::GetSystemInfPath9x(const std::string& infPath) const {
  std::string manufacturer;
  if (parseInf_) manufacturer = parseInf_->GetManufacturerName();
  std::string path;
  if (PlainName(manufacturer) && !infPath.empty()) {
    const std::string file = fs::path(infPath).filename().string();
    path = (WindowsFolder() / "Inf" / "Other" / (manufacturer + file)).string();
  }
  LogLine("CSetupInf::GetSystemInfPath9x ret=%s", path.c_str());
  return path;
}

bool CSetupInf::CopyInf9x(const std::string& infPath) {
  if (infPath.empty()) {
    LogLine("CSetupInf::CopyInf9x pszInfPath is NULL.(ret=%d)", 0);
    return false;
  }
  const std::string stored = GetSystemInfPath9x(infPath);
  if (stored.empty()) {
    LogLine("CSetupInf::CopyInf9x not SystemInfPath.(ret=%d)", 0);
    return false;
  }
  std::error_code ec;
  // A failure here is not tested, as the copy below then fails too.
  fs::create_directories(fs::path(stored).parent_path(), ec);
  const bool copied = fs::copy_file(infPath, stored, fs::copy_options::overwrite_existing, ec);
  if (copied) {
    // The copy's source disks point at the folder the INF was installed from.
    const std::string folder = fs::absolute(infPath, ec).parent_path().string() + "/";
    std::string section(32767, '\0');
    // The whole section is read into memory as NUL-separated lines before any is rewritten, so the
    // writes below cannot disturb the loop.
    const DWORD length = GetPrivateProfileSectionA("SourceDisksNames", section.data(),
                                                   static_cast<DWORD>(section.size()), stored.c_str());
    for (std::size_t start = 0, end = 0; start < length; start = end + 1) {
      end = std::min<std::size_t>(section.find('\0', start), length);
      const std::string line = section.substr(start, end - start);
      const std::string key = InfField(line, -1);
      if (key.empty()) continue;
      std::string value;
      // Keeps the first three fields and sets the fourth to the folder. For an INF in /src,
      // "1=Disk,disk.tag" becomes 1=Disk,disk.tag,,"/src/", the absent third field staying as an
      // empty place.
      for (int field = 0; field <= 2; ++field) value += InfField(line, field) + ",";
      value += "\"" + folder + "\"";
      WritePrivateProfileStringA("SourceDisksNames", key.c_str(), value.c_str(), stored.c_str());
    }
    DeleteDriverCaches();
  }
  LogLine("CSetupInf::CopyInf9x ret=%d", copied ? 1 : 0);
  return copied;
}

bool CSetupInf::CopyInf(const std::string& infPath) {
  bool ok = false;
  if (Is9x(osCode_)) {
    ok = CopyInf9x(infPath);
  } else if (infPath.empty()) {
    LogLine("CSetupInf::CopyInfNT pszInfPath is NULL.(ret=%d)", 0);
  } else if (IsNt4(osCode_)) {
    LogLine("CSetupInf::CopyInfNT NT4 is not supported.(ret=%d)", 0);
  } else {
    LogLine("CSetupInf::CopyInfNT pszInfPath = %s", infPath.c_str());
    // Style 0 lets an INF already in the store be replaced. Without the entry point an error code
    // is set by hand, so the log line below shows a reason.
    if (copyOemInf_)
      ok = copyOemInf_(infPath.c_str(), nullptr, SPOST_PATH, 0, nullptr, 0, nullptr, nullptr);
    else
      platform::SetLastError(ERROR_PROC_NOT_FOUND);
    LogLine("CSetupInf::CopyInfNT ret=%d, errcode=%d", ok ? 1 : 0, static_cast<int>(platform::GetLastError()));
  }
  LogLine("CSetupInf::CopyInf ret=%d", ok ? 1 : 0);
  return ok;
}

// Only the 9x branch deletes anything; the other systems answer false.
bool CSetupInf::RemoveInf(const std::string& infPath) {
  bool ok = false;
  if (Is9x(osCode_)) {
    if (infPath.empty()) {
      LogLine("CSetupInf::RemoveInf9x pszInfPath is NULL.(ret=%d)", 0);
    } else {
      LogLine("CSetupInf::RemoveInf9x pszInfPath = %s", infPath.c_str());
      const std::string stored = GetSystemInfPath9x(infPath);
      DWORD error = 0;
      if (stored.empty()) {
        LogLine("CSetupInf::RemoveInf9x not SystemInfPath.(ret=%d)", 0);
      } else {
        std::error_code ec;
        const bool deleted = fs::remove(stored, ec);
        // fs::remove answers false with no error when the file does not exist. That case is mapped
        // to ERROR_FILE_NOT_FOUND and counts as success, so removing twice is fine.
        error = deleted ? 0 : ec ? platform::ErrorFromErrno(ec.value()) : ERROR_FILE_NOT_FOUND;
        if (deleted) DeleteDriverCaches();
        ok = deleted || error == ERROR_FILE_NOT_FOUND;
        LogLine("CSetupInf::RemoveInf9x ret=%d, errcode=%d", ok ? 1 : 0, static_cast<int>(error));
      }
    }
  } else if (infPath.empty()) {
    LogLine("CSetupInf::RemoveInfNT pszInfPath is NULL.(ret=%d)", 0);
  } else {
    LogLine("CSetupInf::RemoveInfNT NT is not supported.(ret=%d)", 0);
  }
  LogLine("CSetupInf::RemoveInf ret=%d", ok ? 1 : 0);
  return ok;
}

// On 9x this is the computed path, whether or not the file is there; otherwise it is the name
// setupapi reports, or empty.
std::string CSetupInf::GetSystemInfPath(const std::string& infPath) {
  std::string stored;
  if (Is9x(osCode_)) {
    stored = GetSystemInfPath9x(infPath);
  } else if (infPath.empty()) {
    LogLine("CSetupInf::GetSystemInfPathNT pszInfPath is NULL.(ret=%d)", 0);
  } else if (IsNt4(osCode_)) {
    LogLine("CSetupInf::GetSystemInfPathNT NT4 is not supported.(ret=%d)", 0);
  } else {
    LogLine("CSetupInf::GetSystemInfPathNT pszInfPath = %s", infPath.c_str());
    char buffer[260] = {};
    // The two flags together copy nothing: one allows only replacing, the other forbids it. For an
    // INF already stored the call fails but still fills in its name, so the buffer is used and the
    // return value ignored. The buffer starts zeroed, so an unfilled one reads as empty.
    if (copyOemInf_)
      copyOemInf_(infPath.c_str(), nullptr, SPOST_PATH, SP_COPY_REPLACEONLY | SP_COPY_NOOVERWRITE, buffer,
                  sizeof(buffer), nullptr, nullptr);
    stored = buffer;
    LogLine("CSetupInf::GetSystemInfPathNT ret=%s, errcode=%d", stored.c_str(),
            static_cast<int>(platform::GetLastError()));
  }
  LogLine("CSetupInf::GetSystemInfPath ret=%s", stored.c_str());
  return stored;
}

}  // namespace qelpreg
