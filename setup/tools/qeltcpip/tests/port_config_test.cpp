/*
 * Checks the two steps between a model's settings and the spooler: completing a stored setting for
 * a given host, and turning a completed setting into the fixed-layout PORT_DATA_1 record. Each
 * step is tested alone on settings built in memory, so neither a settings file nor the spooler is
 * needed.
 */
#include "port_config.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace QelPortwright::PortConfig;

TEST(PortConfigTest, RecordFromSetting) {
  config setting;
  setting.port_name = u"IP_192.168.0.10";
  setting.port_number = 9100;
  setting.protocol = u"LPR";
  setting.ip_address = u"192.168.0.10";
  setting.host_address = u"192.168.0.10";
  setting.double_spool = u"Yes";
  setting.lpr_queue = std::u16string(40, u'q');  // cut to the member's 32 characters
  setting.snmp_community = u"public";
  setting.snmp_enabled = u"Yes";
  setting.snmp_dev_index = 7;
  const port_data data(setting);
  const PORT_DATA_1& r = data.record();
  EXPECT_EQ(r.dwVersion, 1u);
  EXPECT_EQ(r.cbSize, 964u);
  // LPR is stored as 2 in the record, and the "Yes" texts become 1.
  EXPECT_EQ(r.dwProtocol, 2u);
  EXPECT_EQ(r.dwPortNumber, 9100u);
  EXPECT_EQ(std::u16string(r.sztPortName), u"IP_192.168.0.10");
  EXPECT_EQ(std::u16string(r.sztIPAddress), u"192.168.0.10");
  EXPECT_EQ(std::u16string(r.sztHostAddress), u"192.168.0.10");
  // The conversion stops at the first null, so equality also proves that the cut queue name is
  // terminated.
  EXPECT_EQ(std::u16string(r.sztQueue), std::u16string(32, u'q'));
  EXPECT_EQ(std::u16string(r.sztSNMPCommunity), u"public");
  EXPECT_EQ(r.dwDoubleSpool, 1u);
  EXPECT_EQ(r.dwSNMPEnabled, 1u);
  EXPECT_EQ(r.dwSNMPDevIndex, 7u);
  const BYTE zero[sizeof r.Reserved] = {};
  EXPECT_EQ(std::memcmp(r.Reserved, zero, sizeof zero), 0);
}

TEST(PortConfigTest, SettingCompletedFromHost) {
  manager settings;
  config raw;
  raw.protocol = u"RAW";
  raw.snmp_enabled = u"No";
  settings.insert(u"Model", raw);
  settings.insert(u"MODEL", raw);  // another case: a name of its own
  EXPECT_THROW(settings.insert(u"Model", raw), duplicate_port_config);

  // Lookup ignores case although insertion does not: "model" finds an entry stored as Model or
  // MODEL. Both hold the same setting, so the result doesn't depend on which one matches.
  const config byAddress = settings.port_setting(u"model", u"192.168.0.10");
  EXPECT_EQ(byAddress.port_name, u"IP_192.168.0.10");
  EXPECT_EQ(byAddress.ip_address, u"192.168.0.10");
  EXPECT_EQ(byAddress.host_address, u"192.168.0.10");
  // A host name becomes the port name unchanged, without the IP_ prefix, and leaves the address
  // empty.
  const config byName = settings.port_setting(u"Model", u"printhost");
  EXPECT_EQ(byName.port_name, u"printhost");
  EXPECT_EQ(byName.ip_address, u"");
  EXPECT_THROW(settings.port_setting(u"Model", u"9host"), invalid_port_config);
  EXPECT_THROW(settings.port_setting(u"Other", u"printhost"), invalid_port_config);
  EXPECT_FALSE(settings.has_config(u"Other"));
}

}  // namespace
