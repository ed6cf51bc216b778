#pragma once

// QelpregCommandLine: the switches of the registration program and the exit code bits.
#include <string>

#include "platform/types.h"

namespace qelpreg {

inline constexpr DWORD PREG_MODE_INSTALL = 0x1;
inline constexpr DWORD PREG_MODE_UNINSTALL = 0x2;
inline constexpr DWORD PREG_MODE_COPYINF = 0x4;
inline constexpr DWORD PREG_MODE_COPYINFONLY = 0x8;
inline constexpr DWORD PREG_MODE_UPDATE = 0x10;

struct QelpregCommandLine {
  DWORD mode = 0;
  std::string infPath;
  std::string portName;
  std::string printerName;
  std::string driverName;
};

// The part after the program name, split and read by the program's own rules.
QelpregCommandLine ParseQelpregCommandLine(const std::string& commandLine);

}  // namespace qelpreg
