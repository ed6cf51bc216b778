#pragma once

// CRegister: writes one logical AddReg line of an INF into the registry, keeping the last opened
// key open for the next line with the same root and subkey.
#include <string>

#include "platform/registry.h"

namespace qelpreg {

class CRegister {
 public:
  ~CRegister() { Close(); }
  bool InstallAddReg(const std::string& line);
  bool Open(const std::string& root, const std::string& subKey);
  bool Write(const std::string& root, const std::string& subKey, const std::string& name, const std::string& text);
  void Close();

 private:
  bool WriteBytes(const std::string& root, const std::string& subKey, const std::string& name, DWORD type,
                  const std::string& bytes);
  HKEY key_ = nullptr;
  std::string root_;
  std::string subKey_;
};

// An AddReg flags field: "0x" numbers hexadecimal, others decimal with an optional sign.
long ParseAddRegFlags(const std::string& text);
// One byte of binary AddReg data, read as hexadecimal ("x" restarts the number).
unsigned char ParseAddRegByte(const std::string& text);

}  // namespace qelpreg
