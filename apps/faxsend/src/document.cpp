/*
 * Locates the address data file for one user and printer queue, and reads and writes send settings
 * through it with one passphrase. The constructor settles both: a refused passphrase or an
 * unusable path leaves path_ empty, and ReadData and WriteData then return false without trying a
 * file. File errors are logged and also become false, so callers learn that a call failed but not
 * why.
 */
#include "telesend/document.h"

#include "platform/account.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "tavpjlkit/tavpjlkit.h"
#include "telesend/debug_log.h"

namespace telesend {

namespace fs = std::filesystem;

std::u16string ProcessUserName() {
  // Room for 256 characters and the terminating null. On failure the name is empty, and the
  // constructor passes that on to AddressDataFilePath.
  WCHAR name[257] = {};
  DWORD size = 257;
  if (!GetUserNameW(name, &size)) return {};
  return platform::FieldText(name);
}

std::optional<std::u16string> ReadPassphraseSetting(const fs::path& programFile) {
  const std::u16string ini = platform::Utf8ToWide((programFile.parent_path() / "qx71xfax.ini").string());
  WCHAR value[64] = {};
  const std::u16string fallback = platform::Utf8ToWide(kDefaultPassphrase);
  // The ini lies in the program's own folder. A missing key yields the default passphrase, which
  // goes through the same check.
  GetPrivateProfileStringW(u"AddressDataFile", u"Passphrase", fallback.c_str(), value, 64, ini.c_str());
  return CheckPassphrase(value);
}

CTelesendDoc::CTelesendDoc(const fs::path& programFile, const std::u16string& driverName) {
  const std::optional<std::u16string> passphrase = ReadPassphraseSetting(programFile);
  if (!passphrase) {
    WriteFuncLog("CTelesendDoc::CTelesendDoc", "the passphrase setting is not 19 printable characters: no file\n");
    return;
  }
  passphrase_ = *passphrase;
  WCHAR guid[64] = {};
  if (!pridrvGetPrinterGUID(driverName.c_str(), u"PrinterGUID", guid)) guid[0] = 0;
  const fs::path base = platform::KnownFolder(platform::Folder::LocalAppData);
  path_ = AddressDataFilePath(base, driverName, ProcessUserName(), platform::FieldText(guid));
  if (!path_) {
    WriteFuncLog("CTelesendDoc::CTelesendDoc", "queue %s, its user or GUID is no plain name: no file\n",
                 platform::WideToUtf8(driverName).c_str());
    return;
  }
  // A failure here is just logged: path_ stays set, so a later read or write still tries the file
  // and logs its own error.
  if (!MakePrivateFolders(base, path_->parent_path()))
    WriteFuncLog("CTelesendDoc::CTelesendDoc", "cannot make %s\n", path_->parent_path().c_str());
  WriteFuncLog("CTelesendDoc::CTelesendDoc", "m_sFilePath=%s\n", path_->c_str());
}

bool CTelesendDoc::ReadData(SendSettings& settings) const {
  if (!path_) return false;
  const std::error_code error = ReadAddressDataFile(*path_, settings, passphrase_);
  if (error) WriteFuncLog("CTelesendDoc::ReadData", "%s: %s\n", path_->c_str(), error.message().c_str());
  return !error;
}

bool CTelesendDoc::WriteData(const SendSettings& settings) const {
  if (!path_) return false;
  const std::error_code error = WriteAddressDataFile(*path_, settings, passphrase_);
  if (error) WriteFuncLog("CTelesendDoc::WriteData", "%s: %s\n", path_->c_str(), error.message().c_str());
  return !error;
}

}  // namespace telesend
