/*
 * Pins the exact text of the discovery datagrams and what their parsers accept. Probes and answers
 * are built with MakeProbe and MakeAnswer, compared with literal text and read back with
 * ParseProbe and ParseAnswer. One fixed nonce runs through the tests, because an answer is
 * accepted only under the nonce its reader passes in.
 */
#include "searchagent/discovery_wire.h"

#include <gtest/gtest.h>

namespace fd = findhawk_discovery;

namespace {

constexpr std::string_view kNonce = "0123456789abcdef";

// Puts a valid header in front of the body as given, so a malformed body is the only reason for a
// refusal.
std::string Answer(std::string_view body) {
  return "FINDHAWK-ANSWER 1 " + std::string(kNonce) + "\n" + std::string(body);
}

TEST(DiscoveryWire, ProbeIsExactAndRoundTrips) {
  EXPECT_EQ(fd::MakeProbe(kNonce), "FINDHAWK-PROBE 1 0123456789abcdef\n");
  EXPECT_EQ(fd::ParseProbe(fd::MakeProbe(kNonce)), std::string(kNonce));
  // A generated nonce has to satisfy the same strict form that ParseProbe demands of the fixed
  // one.
  const std::string nonce = fd::MakeNonce();
  EXPECT_EQ(fd::ParseProbe(fd::MakeProbe(nonce)), nonce);
  // In order: empty, no final newline, another version, upper-case hex, a second newline, and 15
  // digits instead of 16.
  for (const std::string_view bad : {"", "FINDHAWK-PROBE 1 0123456789abcdef", "FINDHAWK-PROBE 2 0123456789abcdef\n",
                                     "FINDHAWK-PROBE 1 0123456789ABCDEF\n", "FINDHAWK-PROBE 1 0123456789abcdef\n\n",
                                     "FINDHAWK-PROBE 1 0123456789abcde\n"})
    EXPECT_FALSE(fd::ParseProbe(bad)) << bad;
}

TEST(DiscoveryWire, AnswerIsExactAndRoundTrips) {
  const fd::DeviceAnswer device{"127.0.0.2", "::1", "Office MFP", "OFFICE1", "2.10", 8080, 8443};
  const std::string answer = fd::MakeAnswer(kNonce, device);
  EXPECT_EQ(answer, Answer("IPv4=127.0.0.2\nIPv6=::1\nMachineName=Office MFP\nNetBIOSName=OFFICE1\n"
                           "RomVersion=2.10\nHTTP=8080\nHTTPS=8443\n"));
  std::string error;
  const auto parsed = fd::ParseAnswer(answer, kNonce, error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->machineName, "Office MFP");
  EXPECT_EQ(parsed->https, 8443);
}

TEST(DiscoveryWire, AnswerFitsLongAndControlTextsToTheRecord) {
  fd::DeviceAnswer device;
  device.ipv4 = "127.0.0.2";
  // Cut to 40 characters, the longest that ParseAnswer takes: the refusal cases below use 41.
  device.machineName = std::string(50, 'n');
  // The newline and the \x01 each become one space; a raw newline would end the record's line
  // early.
  device.romVersion = "1.0\n\x01x";
  // The limit counts bytes: 2 for the first character plus 14 letters make 16, so 6 of the 20
  // letters are dropped.
  device.netbiosName = "\xC3\xA9" + std::string(20, 'b');  // a two-byte character first
  std::string error;
  const auto parsed = fd::ParseAnswer(fd::MakeAnswer(kNonce, device), kNonce, error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->machineName, std::string(40, 'n'));
  EXPECT_EQ(parsed->romVersion, "1.0  x");
  EXPECT_EQ(parsed->netbiosName, "\xC3\xA9" + std::string(14, 'b'));
}

TEST(DiscoveryWire, MalformedAnswersAreRefused) {
  const struct {
    std::string datagram;
    const char* why;
  } cases[] = {
      {"", "empty"},
      {"FINDHAWK-ANSWER 1 fedcba9876543210\nIPv4=127.0.0.2\n", "another probe's nonce"},
      {Answer("IPv4=127.0.0.2"), "last line without an end"},
      {Answer("IPv4=127.0.0.2\nIPv4=127.0.0.3\n"), "a field twice"},
      {Answer("IPv4=127.0.0.2\nHTTP=65536\n"), "port out of range"},
      {Answer("IPv4=127.0.0.2\nHTTP=-1\n"), "negative port"},
      {Answer("IPv4=127.0.0.2\nHTTPS=\n"), "empty port"},
      {Answer("IPv4=127.0.0.2\nMachineName=a\tb\n"), "control character"},
      {Answer("IPv4=127.0.0.2\nMachineName=" + std::string(41, 'x') + "\n"), "text too long"},
      {Answer("IPv4=127.0.0.2\nMachineName=\xFF\n"), "invalid UTF-8"},
      {Answer("IPv4=127.0.0.2\nMachineName=\xED\xA0\x80\n"), "encoded surrogate"},
      {Answer("IPv6=::1\n"), "no IPv4 address"},
      {Answer("IPv4=printer.local\n"), "IPv4 not numeric"},
      {Answer("IPv4=127.0.0.2\nnonsense\n"), "line without ="},
      {Answer("IPv4=127.0.0.2\n" + std::string(1100, 'x') + "=y\n"), "oversized"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a message left by an earlier refusal cannot satisfy the check below.
    std::string error;
    EXPECT_FALSE(fd::ParseAnswer(c.datagram, kNonce, error)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
}

TEST(DiscoveryWire, UnknownKeysAreLeftForLaterVersions) {
  std::string error;
  const auto parsed = fd::ParseAnswer(Answer("Model=X\nIPv4=127.0.0.2\n"), kNonce, error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->ipv4, "127.0.0.2");
  // A port that the answer does not mention reads as 0.
  EXPECT_EQ(parsed->http, 0);
}

}  // namespace
