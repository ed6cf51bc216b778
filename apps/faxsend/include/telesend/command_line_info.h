#pragma once

// The fax send program's command line. The fax driver starts it with quoted switches, each one
// argument: "/dn=" the fax printer queue, "/srv=" the print server (a remote one begins with two
// backslashes), "/pn=" the device's HTTP port, "/cpl=" nonzero when the driver's service pipe is
// on this computer; or, in browser mode, "/ierun=" a browser path and "/url=" the fax login page.
#include <string>
#include <string_view>
#include <vector>

namespace telesend {

class CCmdLineInfo {
 public:
  virtual ~CCmdLineInfo() = default;

  // One argument after the program name. A switch arrives without its leading '/' or '-' and with
  // `flag` true. Switch names are compared case-sensitively as prefixes, the first match of "dn=",
  // "srv=", "pn=", "cpl=", "ierun=", "url=" wins; an unknown switch or a plain argument is left to
  // the framework (which needs none of them). Texts are taken whole, numbers as strtol reads them
  // into 32 bits (saturating); a switch given twice keeps its last value.
  virtual void ParseParam(std::u16string_view param, bool flag, bool last);

  std::u16string GetDriverName() const { return m_sDriverName; }
  std::u16string GetServerName() const { return m_sServerName; }
  std::u16string GetIERun() const { return m_sIERun; }
  std::u16string GetUrl() const { return m_sUrl; }
  int GetHttpPort() const { return m_nHttpPort; }
  int GetCmdPipeNameLocalID() const { return m_nCmdPipeNameLocalID; }

 private:
  std::u16string m_sDriverName;
  std::u16string m_sServerName;
  int m_nHttpPort = 0;
  int m_nCmdPipeNameLocalID = 0;
  std::u16string m_sIERun;
  std::u16string m_sUrl;
};

// The framework's loop over the arguments after the program name: '/' or '-' opens a switch.
void ParseCommandLine(CCmdLineInfo& info, const std::vector<std::u16string>& arguments);

// Browser mode: both "/ierun=" and "/url=" carry a value.
bool RunsInBrowserMode(const CCmdLineInfo& info);

// A decimal number as strtol reads it (leading blanks, a sign, digits up to the first other
// character; none gives 0), saturated to 32 bits.
int ReadDecimal(std::u16string_view text);

}  // namespace telesend
