// The device search wrapper over the search library and the results it stores.
#include <gtest/gtest.h>

#include <cstring>

#include "System/SystemError.h"
#include "Utility/SearchAgent.h"
#include "findhawk_testing/findhawk_testing.h"

namespace Watchpost {
namespace {

using MonitoredEntry::OptionalText;

// The library keeps the path of its settings file for the life of the process, as it does on the
// system it was written for, so the stored states follow one another in one test.
TEST(SearchAgentTest, StoredResultsAndSelection) {
  SearchAgent agent = SearchAgent::Create();
  findhawk_testing::WriteIni("");
  const MonitoredEntry::MFP& none = agent.GetLastSelectedMachine();
  EXPECT_EQ(none.GetName(), std::nullopt);
  EXPECT_EQ(none.GetHost(), u"");
  EXPECT_EQ(none.GetHTTP(), 0);
  EXPECT_TRUE(agent.GetDetectedMachines().empty());

  findhawk_testing::WriteIni(
      "[Address0]\nStatus=1\nIPv4=10.0.0.1\nMachineName=First\nNetBIOSName=FIRSTNB\nHTTP=80\nHTTPS=443\n"
      "[Address1]\nStatus=3\nIPv4=10.0.0.2\nNetBIOSName=SECONDNB\nHTTP=8080\nHTTPS=8443\n"
      "[Address2]\nStatus=1\nIPv4=10.0.0.3\nHTTP=0\nHTTPS=0\n");
  const auto& devices = agent.GetDetectedMachines();
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].GetName(), OptionalText(u"First"));
  EXPECT_EQ(devices[0].GetHost(), u"10.0.0.1");
  EXPECT_EQ(devices[1].GetName(), OptionalText(u"SECONDNB")) << "the NetBIOS name when there is no machine name";
  EXPECT_EQ(devices[1].GetHTTP(), 8080);
  EXPECT_EQ(devices[1].GetHTTPS(), 8443);
  EXPECT_EQ(devices[2].GetName(), std::nullopt);
  EXPECT_EQ(devices[2].GetHTTP(), 0);
  EXPECT_FALSE(devices[2].GetSSL());

  const MonitoredEntry::MFP& selected = agent.GetLastSelectedMachine();
  EXPECT_EQ(selected.GetName(), OptionalText(u"SECONDNB"));
  EXPECT_EQ(selected.GetHost(), u"10.0.0.2");
  EXPECT_EQ(selected.GetHTTPS(), 8443);
  // Without a QApplication the library shows no dialog: as cancelled.
  EXPECT_FALSE(agent.ShowSearchDialog());
}

TEST(SearchAgentTest, MakeMFPReadsTheFixedFieldsWithinTheirBounds) {
  tagFHAMFPADDRW address{};
  const char16_t full[] = u"0123456789ABCDEF";  // fills IPv4 without a NUL
  std::memcpy(address.IPv4, full, sizeof address.IPv4);
  address.NetBIOSName[0] = u'N';
  address.HTTP = 65535;
  const MonitoredEntry::MFP mfp = SearchAgent::MakeMFP(address);
  EXPECT_EQ(mfp.GetHost(), u"0123456789ABCDEF");
  EXPECT_EQ(mfp.GetName(), OptionalText(u"N"));
  EXPECT_EQ(mfp.GetHTTP(), 65535);
}

TEST(SearchAgentTest, OnlyCommunicationAndMemoryOrFileErrorsThrow) {
  EXPECT_THROW(SearchAgent::CheckError(FHA_ERROR_COMMUNICATION), bramble::communication_failure);
  EXPECT_THROW(SearchAgent::CheckError(FHA_ERROR_MEMORY_OR_FILE), Watchpost::SystemError);
  for (const int error : {FHA_ERROR_NONE, FHA_ERROR_CANCELLED, FHA_ERROR_PROCESS, 7})
    EXPECT_NO_THROW(SearchAgent::CheckError(error)) << error;
}

}  // namespace
}  // namespace Watchpost
