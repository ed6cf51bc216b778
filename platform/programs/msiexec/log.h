#pragma once

// The installation log of /l*v: property values (but those named in MsiHiddenProperties), the
// actions run and what failed. Nothing is written without a log path.
#include <fstream>
#include <map>
#include <string>

namespace msiexec {

class Log {
 public:
  explicit Log(const std::string& path);
  void Line(const std::string& text);
  void Properties(const std::map<std::u16string, std::u16string>& properties);

 private:
  std::ofstream out_;
};

}  // namespace msiexec
