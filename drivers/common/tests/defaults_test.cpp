// Default records byte for byte against dumps written from the record's documented offsets, in
// both builds, both measurement systems and the installed-option cases of the driver file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

#include "driverrecord/settings.h"
#include "platform/registry_key.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

using namespace driverrecord;

namespace {

using Dump = std::vector<BYTE>;
using Fields = std::vector<std::pair<std::size_t, INT>>;

// A record of `size` zero bytes with the int32 values at their offsets.
Dump MakeDump(std::size_t size, const Fields& fields) {
  // Offsets that are not listed stay zero, so the comparison also catches a field that is set but
  // not expected.
  Dump dump(size, 0);
  // Fields are applied in order, so a later pair with the same offset replaces an earlier one.
  for (const auto& [offset, value] : fields) std::memcpy(dump.data() + offset, &value, sizeof value);
  return dump;
}

template <class Record>
Dump DumpOf(const Record& record) {
  // Takes the whole object representation, padding included, so the comparison covers bytes that
  // no field names.
  const auto* bytes = reinterpret_cast<const BYTE*>(&record);
  return Dump(bytes, bytes + sizeof record);
}

// The fields every default record holds, by measurement system; `resolution` is the public index
// and `choice` the quality group's resolution.
Fields Common(bool us, INT resolution, INT choice, std::size_t httpPort) {
  // The same 0 or 1 goes to offsets 188, 320 and 352, while offsets 0 and 48 have their own pairs:
  // 0 and 3 for US, 5 and 0 for metric.
  const INT m = us ? 1 : 0;
  return {{0, us ? 0 : 5}, {12, 1},     {20, resolution}, {24, 1},  {40, 1},       {48, us ? 3 : 0}, {76, 1},
          {92, -1},        {100, 1000}, {124, 6},         {184, 1}, {188, m},      {228, choice},    {296, 16},
          {316, 1},        {320, m},    {348, 1},         {352, m}, {httpPort, 80}};
}

std::u16string WriteIni(const std::string& lines) {
  // The file name is fixed, so each call replaces the driver file of the case before.
  const auto path = platform_testing::CurrentRoot() / "qx71xprt.ini";
  std::ofstream(path) << lines;
  return platform::Utf8ToWide(path.string());
}

std::size_t FirstDifference(const Dump& a, const Dump& b) {
  // For equal dumps this is their common size; if one is the start of the other, it is the shorter
  // size.
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

struct PrinterCase {
  const char* name;
  bool us;
  std::string ini;
  // Fields expected on top of the common ones, which depend on the options in the case's driver
  // file.
  Fields extra;
};

TEST(DefaultRecordTest, PrinterRecordsMatchTheirDumps) {
  // Offset 252 is set in every case, even without options. Cassette4 alone sets 256, 260 and 264;
  // with LargeCapacityCassette as well, 260 and 264 stay zero and 272 and 276 are set instead.
  // Likewise 2BinTray sets 284 unless PunchUnit is there, and Finisher=0 counts as not installed.
  const PrinterCase cases[] = {
      {"no driver file, US", true, "", {{252, 1}}},
      {"no driver file, metric", false, "", {{252, 1}}},
      {"Cassette4 alone", true, "[DeviceOption]\nCassette4=1\n", {{252, 1}, {256, 1}, {260, 1}, {264, 1}}},
      {"LargeCapacityCassette wins over Cassette4",
       false,
       "[DeviceOption]\nCassette4=1\nLargeCapacityCassette=1\nDuplexUnit=1\n",
       {{252, 1}, {256, 1}, {272, 1}, {276, 1}}},
      {"PunchUnit with 2BinTray",
       true,
       "[DeviceOption]\nPunchUnit=1\n2BinTray=1\n[RegEntry]\nSlowSpeed=2\n",
       {{252, 1}, {224, 1}, {288, 1}, {292, 1}}},
      {"Finisher, then 2BinTray alone",
       true,
       "[DeviceOption]\nCassette3=1\n2BinTray=1\nFinisher=0\n",
       {{252, 1}, {256, 1}, {260, 1}, {284, 1}}},
  };
  for (const PrinterCase& c : cases) {
    // The port lies at offset 872 here and at 868 in the fax record, which is 8 bytes shorter in
    // all (4888 against 4896).
    Fields fields = Common(c.us, 1, 3, 872);
    fields.insert(fields.end(), c.extra.begin(), c.extra.end());
    const Dump expected = MakeDump(4896, fields);
    PrinterData record;
    // The fill pattern makes any byte the initialiser leaves alone show up as 0xA5 in the
    // comparison.
    std::memset(&record, 0xA5, sizeof record);
    InitDefaultPrinterData(record, WriteIni(c.ini), c.us);
    const Dump actual = DumpOf(record);
    EXPECT_EQ(actual, expected) << c.name << ": first difference at offset " << FirstDifference(actual, expected);
  }
}

TEST(DefaultRecordTest, FaxRecordsMatchTheirDumpsAndIgnoreTheDriverFile) {
  WriteIni("[DeviceOption]\nCassette4=1\n[RegEntry]\nSlowSpeed=1\n");
  for (const bool us : {true, false}) {
    const Dump expected = MakeDump(4888, Common(us, 0, 0, 868));
    fax::PrinterData record;
    std::memset(&record, 0xA5, sizeof record);
    InitDefaultPrinterData(record, us);
    const Dump actual = DumpOf(record);
    EXPECT_EQ(actual, expected) << "US " << us << ": first difference at offset " << FirstDifference(actual, expected);
  }
}

TEST(DefaultRecordTest, MeasureIsTheUserLocales) {
  const char* previous = std::getenv("LC_ALL");
  const bool had = previous != nullptr;
  // The text is copied before the variable changes, because setenv may invalidate the pointer
  // getenv returned.
  const std::string saved = had ? previous : "";
  ::setenv("LC_ALL", "C", 1);
  EXPECT_FALSE(IsUsMeasure());  // no setting: the C locale is metric
  platform::RegistryKey key;
  ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"Control Panel\\International"), ERROR_SUCCESS);
  // Only "1" means US measure; "2" is neither defined choice and counts as metric.
  for (const auto& [value, us] : {std::pair{u"0", false}, {u"1", true}, {u"2", false}}) {
    ASSERT_EQ(key.WriteString(u"iMeasure", value), ERROR_SUCCESS);
    EXPECT_EQ(IsUsMeasure(), us) << platform::WideToUtf8(value);
  }
  // The environment belongs to the whole process, so later tests need the old value back, or no
  // variable if there was none.
  had ? ::setenv("LC_ALL", saved.c_str(), 1) : ::unsetenv("LC_ALL");
}

}  // namespace
