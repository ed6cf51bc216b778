/*
 * Turns one AddReg line into one registry value. InstallAddReg splits the line, reads the flags to
 * choose text or binary data, and writes through WriteBytes, which has Open supply the key. The
 * open key is kept between calls in key_, with root_ and subKey_ telling which key it is, so a run
 * of lines for one subkey opens it once.
 */
#include "register.h"

#include <cstdlib>
#include <vector>

#include "parse_inf.h"
#include "platform/ascii.h"
#include "qelpreg_log.h"

namespace qelpreg {
namespace {

// Accepts the short or the long root name in any letter case; an unknown name gives null, which
// makes Open fail.
HKEY RootKey(const std::string& name) {
  static const struct {
    const char* shortName;
    const char* longName;
    HKEY key;
  } roots[] = {
      {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},         {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},       {"HKU", "HKEY_USERS", HKEY_USERS},
      {"HKPD", "HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA}, {"HKDD", "HKEY_DYN_DATA", HKEY_DYN_DATA},
      {"HKCC", "HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
  };
  for (const auto& root : roots)
    if (platform::AsciiEqualsNoCase(name, root.shortName) || platform::AsciiEqualsNoCase(name, root.longName))
      return root.key;
  return nullptr;
}

}  // namespace

long ParseAddRegFlags(const std::string& text) {
  if (platform::AsciiStartsWithNoCase(text, "0x"))
    return static_cast<long>(std::strtoul(text.c_str() + 2, nullptr, 16));
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  long value = 0;
  // The bound is tested before each digit is added: value is at most 214748363 here, so the result
  // is at most 2147483639 and cannot overflow a 32-bit long. Further digits are ignored, and text
  // without digits gives 0.
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 0x7FFFFFFF / 10; ++at)
    value = value * 10 + (text[at] - '0');
  return negative ? -value : value;
}

// "0x1F" reads 0, restarts at the x, then gives 1 and 31. "1FF" gives 0xFF, since only the low
// byte is returned. Reading stops at the first other character, and empty text gives 0.
unsigned char ParseAddRegByte(const std::string& text) {
  unsigned value = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 16 + static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      value = value * 16 + static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      value = value * 16 + static_cast<unsigned>(c - 'A' + 10);
    } else if (c == 'x' || c == 'X') {
      value = 0;
    } else {
      break;
    }
    // Bounds the number for long digit strings; the low byte that is returned is not affected.
    value &= 0xFFFF;
  }
  return static_cast<unsigned char>(value & 0xFF);
}

void CRegister::Close() {
  if (!key_) return;
  RegCloseKey(key_);
  key_ = nullptr;
}

bool CRegister::Open(const std::string& root, const std::string& subKey) {
  // The names are compared exactly, so a difference in letter case closes the key and opens it
  // again. After a failed open key_ is null, so the same names are tried afresh.
  if (key_ && root == root_ && subKey == subKey_) return true;
  if (key_) LogLine("CRegister::Close ID=0x%x", platform::GetLastError());
  Close();
  root_ = root;
  subKey_ = subKey;
  const HKEY rootKey = RootKey(root);
  LogLine("CRegister::Open hKey=0x%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(rootKey)));
  LONG result = 0;
  if (rootKey) {
    DWORD disposition = 0;
    // Creates the subkey if it is missing, otherwise opens it; either way key_ is what later calls
    // test.
    result = RegCreateKeyExA(rootKey, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &key_, &disposition);
    if (result != 0) key_ = nullptr;
  }
  LogLine("CRegister::Open ret=%d, ID=0x%x", key_ ? 1 : 0, static_cast<unsigned>(result));
  return key_ != nullptr;
}

bool CRegister::WriteBytes(const std::string& root, const std::string& subKey, const std::string& name, DWORD type,
                           const std::string& bytes) {
  if (!Open(root, subKey)) return false;
  const LONG result = RegSetValueExA(key_, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                     static_cast<DWORD>(bytes.size()));
  LogLine("CRegister::Write ret=%d, ID=0x%x", result == 0 ? 1 : 0, static_cast<unsigned>(result));
  return result == 0;
}

bool CRegister::Write(const std::string& root, const std::string& subKey, const std::string& name,
                      const std::string& text) {
  // REG_SZ data counts its terminator, so "abc" is stored as four bytes.
  return WriteBytes(root, subKey, name, REG_SZ, text + '\0');
}

bool CRegister::InstallAddReg(const std::string& line) {
  LogLine("CRegister::InstallAddReg pszInfData = %s", line.c_str());
  // Empty fields are kept so that the positions hold: root, subkey, value name, flags, data. In
  // "HKLM,Sub,Name,,Text" the empty flags field reads as 0, which means text.
  const std::vector<std::string> parts = SplitInfList(line, ',', true);
  if (parts.size() < 5) {
    LogLine("CRegister::InstallAddReg The element doesn't suffice.(ret=%d)", 0);
    return false;
  }
  LogLine("CRegister::InstallAddReg strHkey  = %s", parts[0].c_str());
  LogLine("CRegister::InstallAddReg strPath  = %s", parts[1].c_str());
  LogLine("CRegister::InstallAddReg strKey   = %s", parts[2].c_str());
  const long flags = ParseAddRegFlags(parts[3]);
  LogLine("CRegister::InstallAddReg lOption  = %d", static_cast<int>(flags));
  // Flags 2 and 3 leave an existing value alone and count that as success. If the key cannot be
  // opened, the write below tries again and reports the failure.
  if ((flags == 2 || flags == 3) && Open(parts[0], parts[1])) {
    const LONG result = RegQueryValueExA(key_, parts[2].c_str(), nullptr, nullptr, nullptr, nullptr);
    LogLine("CRegister::Verify ret=%d, ID=0x%x", result == 0 ? 1 : 0, static_cast<unsigned>(result));
    if (result == 0) {
      LogLine("CRegister::InstallAddReg Data already exists.(ret=%d)", 1);
      return true;
    }
  }
  bool done = false;
  // Flags 0 and 2 write text; other values write binary, one byte per field from the fifth on, so
  // "01,FF" becomes two bytes.
  if (flags != 0 && flags != 2) {
    std::string bytes;
    for (std::size_t i = 4; i < parts.size(); ++i) bytes += static_cast<char>(ParseAddRegByte(parts[i]));
    done = WriteBytes(parts[0], parts[1], parts[2], REG_BINARY, bytes);
  } else {
    done = Write(parts[0], parts[1], parts[2], parts[4]);
  }
  LogLine("CRegister::InstallAddReg ret=%d", done ? 1 : 0);
  return done;
}

}  // namespace qelpreg
