// The driver's command lines, split by the platform's Windows rules and parsed as the program
// parses them.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/command_line.h"
#include "telesend/command_line_info.h"

namespace {

using telesend::CCmdLineInfo;

// The line has to start with a program word, as the driver's command lines do. That word is
// dropped before parsing, and a line without words would leave nothing to erase.
CCmdLineInfo Parse(std::u16string_view commandLine) {
  std::vector<std::u16string> words = platform::SplitCommandLine(commandLine);
  words.erase(words.begin());  // the program
  CCmdLineInfo info;
  telesend::ParseCommandLine(info, words);
  return info;
}

// Each row holds one command line and the values every getter must give for it. A switch that is
// absent, misspelt or without a usable value leaves its default: an empty text, 0 or false.
TEST(CommandLine, TheDriversSwitches) {
  const struct {
    const char16_t* line;
    const char16_t* driver;
    const char16_t* server;
    // The number is read up to the first character that is not a digit, so "8080x" gives 8080 and
    // "abc" gives 0. A leading space and a minus sign are accepted, and 99999999999 stops at the
    // largest int, 2147483647.
    int port;
    // The same port cut to its low 16 bits: 65616 - 65536 = 80, and -12 + 65536 = 65524. The full
    // int must survive parsing, and the cut comes afterwards.
    std::uint16_t port16;
    int local;
    // Browser mode needs both /ierun and /url with a text. The rows with one of them, or with an
    // empty /url=, stay false.
    bool browser;
  } cases[] = {
      {uR"(/p/QX71xFax "/dn=Fax Printer" "/srv=\\SRV" "/pn=8080" "/cpl=1")", u"Fax Printer", u"\\\\SRV", 8080, 8080, 1,
       false},
      {uR"(/p/QX71xFax "/dn=Fax" "/srv=" "/pn=80" "/cpl=0")", u"Fax", u"", 80, 80, 0, false},
      {u"/p/QX71xFax /DN=Fax", u"", u"", 0, 0, 0, false},  // switches are case-sensitive
      {u"/p/QX71xFax -dn=Fax", u"Fax", u"", 0, 0, 0, false},
      {u"/p/QX71xFax /dn=", u"", u"", 0, 0, 0, false},
      {u"/p/QX71xFax /dn=A /dn=B", u"B", u"", 0, 0, 0, false},  // the last one holds
      {u"/p/QX71xFax dn=Fax", u"", u"", 0, 0, 0, false},        // not a switch
      {u"/p/QX71xFax /pn=8080x", u"", u"", 8080, 8080, 0, false},
      {u"/p/QX71xFax /pn=abc", u"", u"", 0, 0, 0, false},
      {u"/p/QX71xFax /pn=65616", u"", u"", 65616, 80, 0, false},
      {u"/p/QX71xFax \"/pn= -12\"", u"", u"", -12, 65524, 0, false},
      {u"/p/QX71xFax /pn=99999999999", u"", u"", 2147483647, 65535, 0, false},
      {u"/p/QX71xFax /cpl=2", u"", u"", 0, 0, 2, false},
      {u"/p/QX71xFax /cpl=65536", u"", u"", 0, 0, 65536, false},
      {u"/p/QX71xFax /ierun=\"/usr/bin/browser\"", u"", u"", 0, 0, 0, false},
      {u"/p/QX71xFax /url=\"http://1.2.3.4:80/FAXLOGIN.HTM\"", u"", u"", 0, 0, 0, false},
      {u"/p/QX71xFax /ierun=\"/usr/bin/browser\" /url=", u"", u"", 0, 0, 0, false},
      {u"/p/QX71xFax /ierun=\"/usr/bin/web browser\" /url=\"http://1.2.3.4:80/FAXLOGIN.HTM?SERVICENO=00000042\"", u"",
       u"", 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    const CCmdLineInfo info = Parse(c.line);
    // Narrows the line character by character for the failure message, which is enough because the
    // rows are plain ASCII.
    const std::string line(c.line, c.line + std::char_traits<char16_t>::length(c.line));
    EXPECT_EQ(info.GetDriverName(), c.driver) << line;
    EXPECT_EQ(info.GetServerName(), c.server) << line;
    EXPECT_EQ(info.GetHttpPort(), c.port) << line;
    EXPECT_EQ(static_cast<std::uint16_t>(info.GetHttpPort()), c.port16) << line;
    EXPECT_EQ(info.GetCmdPipeNameLocalID(), c.local) << line;
    EXPECT_EQ(telesend::RunsInBrowserMode(info), c.browser) << line;
  }
}

// Quotes that open in the middle of a word are removed, but the space between them does not split
// the word. The value runs from the first "=" to the end, so the later "=" and "&" of the address
// stay in it.
TEST(CommandLine, BrowserSwitchesKeepTheirTextsWhole) {
  const CCmdLineInfo info = Parse(
      u"/p/QX71xFax /ierun=\"/opt/my browser/run\" "
      u"/url=\"http://10.0.0.5:8080/FAXLOGIN.HTM?SERVICENO=00000042&SENDERIP=10.0.0.9\"");
  EXPECT_EQ(info.GetIERun(), u"/opt/my browser/run");
  EXPECT_EQ(info.GetUrl(), u"http://10.0.0.5:8080/FAXLOGIN.HTM?SERVICENO=00000042&SENDERIP=10.0.0.9");
}

}  // namespace
