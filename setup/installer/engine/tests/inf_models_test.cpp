// Model names and USB identifiers read from INF files written as driver packages ship them.
#include "rollout/inf_models.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/version.h"
#include "platform_testing/temporary_root.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

// The numbers are major, minor and build, then the product type, the one field in which
// kServer2008 differs from kVista64. No field names a processor, yet the cases below expect the
// amd64 item for 6.0 and 6.1 and the x86 item for 5.1.
const platform::VersionInfo kSeven64{VER_PLATFORM_WIN32_NT, 6, 1, 7601, VER_NT_WORKSTATION, u""};
const platform::VersionInfo kVista64{VER_PLATFORM_WIN32_NT, 6, 0, 6002, VER_NT_WORKSTATION, u""};
const platform::VersionInfo kXP32{VER_PLATFORM_WIN32_NT, 5, 1, 2600, VER_NT_WORKSTATION, u""};
const platform::VersionInfo kServer2008{VER_PLATFORM_WIN32_NT, 6, 0, 6002, VER_NT_SERVER, u""};

// The folder is made once per run and shared, so writing a name again replaces that file.
// Subfolders are not created: a name with one gives a path where no file exists.
std::string WriteInf(const std::string& name, const std::string& text) {
  static const fs::path folder = platform_testing::MakeTemporaryFolder(fs::temp_directory_path(), "inf-models");
  const fs::path path = folder / name;
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

// The text ends inside [Strings], so a caller can append more sections, the first starting with
// its own header.
std::string PrinterInf(const std::string& manufacturer) {
  return "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n[Manufacturer]\r\n%Maker%=" + manufacturer +
         "\r\n[Strings]\r\nMaker=\"Tervane\"\r\n";
}

// No models section is written here: the name comes from the manufacturer line and the version
// alone. With NTamd64.6.1 and NTamd64 on offer, 6.1 takes the first, while 6.0 is too old for it
// and takes the second. An item for another architecture, such as NTia64, leaves the base name.
TEST(InfModelsTest, ModelsSectionForTheRunningWindows) {
  const struct {
    const char* manufacturer;
    platform::VersionInfo version;
    const char* section;
  } cases[] = {
      {"Models, NTx86, NTamd64", kSeven64, "Models.NTamd64"},
      {"Models, NTx86, NTamd64", kXP32, "Models.NTx86"},
      {"Models, NTamd64.6.1, NTamd64", kSeven64, "Models.NTamd64.6.1"},
      {"Models, NTamd64.6.1, NTamd64", kVista64, "Models.NTamd64"},
      {"Models,NT", kXP32, "Models.NT"},
      {"Models", kSeven64, "Models"},
      {"Models, NTia64", kSeven64, "Models"},
      // The searches keep case: "AMD64" names no architecture, so the item is a candidate.
      {"Models, NTx86, NTAMD64", kSeven64, "Models.NTAMD64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.manufacturer);
    ASSERT_TRUE(platform::SetVersionInfo(c.version));
    InfFile inf;
    ASSERT_EQ(inf.Open(WriteInf("section.inf", PrinterInf(c.manufacturer)).c_str(), "Printer"), S_OK);
    EXPECT_EQ(inf.GetModelsSection(), c.section);
  }
  // The version outlasts this test, and ModelNamesAndHardwareIds reads its NTamd64 section without
  // setting one.
  ASSERT_TRUE(platform::SetVersionInfo(kSeven64));
}

TEST(InfModelsTest, DecorationParts) {
  const InfDecoration parsed = ParseInfDecoration("NTamd64.6.0");
  EXPECT_EQ(parsed.platform, "NT");
  EXPECT_EQ(parsed.architecture, "amd64");
  EXPECT_EQ(parsed.version, "6.0");
  // A version is read only behind an architecture: "NT.6.1" has none, so both parts stay empty.
  const InfDecoration noArchitecture = ParseInfDecoration("NT.6.1");
  EXPECT_EQ(noArchitecture.architecture, "");
  EXPECT_EQ(noArchitecture.version, "");

  InfFile inf;
  ASSERT_EQ(inf.Open(WriteInf("unread.inf", PrinterInf("Models, NTamd64")).c_str(), "Printer"), S_OK);
  EXPECT_EQ(inf.GetModelsSection(nullptr), "Models");  // an unreadable version keeps the base
}

TEST(InfModelsTest, ModelNamesAndHardwareIds) {
  InfFile inf;
  ASSERT_EQ(inf.Open(WriteInf("names.inf", PrinterInf("Models, NTamd64") +
                                               "[Models.NTamd64]\r\n"
                                               "\"Tervane T1\" = T1.Install, USB\\VID_1111&PID_0001\r\n"
                                               "\"Tervane T2\" = T2.Install, USB\\VID_1111&PID_0002, "
                                               "USBPRINT\\TervaneT2A1B2\r\n"
                                               "\"Tervane T1\" = T1.Install, USB\\VID_1111&PID_0009\r\n"
                                               "\"Tervane Net\" = Net.Install\r\n"
                                               "T3.Install\r\n"
                                               "[Models]\r\n\"Old Model\" = Old.Install\r\n")
                         .c_str(),
                     "Printer"),
            S_OK);
  EXPECT_EQ(inf.GetManufacturerText(), "Models,NTamd64");
  // The result counts the names added, not the list's size. Tervane Net is already in the list,
  // the second T1 is a duplicate and T3.Install has no name, so 2 are added.
  std::vector<std::string> names{"Tervane Net"};
  EXPECT_EQ(inf.GetModelNames(names), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"Tervane Net", "Tervane T1", "Tervane T2"}));
  // The first line of a repeated model decides: PID_0001, not PID_0009.
  EXPECT_EQ(inf.GetHardwareId("Tervane T1"), "USB\\VID_1111&PID_0001");
  // The USBPRINT identifier is preferred to the USB one, although it is listed after it.
  EXPECT_EQ(inf.GetHardwareId("Tervane T2"), "USBPRINT\\TervaneT2A1B2");
  EXPECT_EQ(inf.GetHardwareId("Tervane Net"), "");
  EXPECT_EQ(inf.GetHardwareId("tervane t1"), "");  // model names match exactly

  inf.Close();
  EXPECT_EQ(inf.GetManufacturerText(), "");
  EXPECT_EQ(inf.GetModelNames(names), 0);
}

// A null path gives E_POINTER; a missing file, a folder or another class gives E_HANDLE. The
// object stays usable after a failure, as the last Open shows, which also matches the class
// without regard to case.
TEST(InfModelsTest, OpenErrors) {
  InfFile inf;
  EXPECT_EQ(inf.Open(nullptr, "Printer"), E_POINTER);
  EXPECT_EQ(inf.Open(WriteInf("missing/none.inf", "").c_str(), "Printer"), E_HANDLE);
  EXPECT_EQ(inf.Path(), "");
  const std::string printer = WriteInf("class.inf", PrinterInf("Models"));
  EXPECT_EQ(inf.Open(printer.c_str(), "Image"), E_HANDLE);  // another setup class
  EXPECT_FALSE(inf.IsOpen());
  EXPECT_EQ(inf.Open(fs::path(printer).parent_path().c_str(), "Printer"), E_HANDLE);
  EXPECT_EQ(inf.Open(printer.c_str(), "printer"), S_OK);
  EXPECT_EQ(inf.Path(), printer);
}

// A combined module: its printer INF (in the subkey's folder) and its scanner INF share a model.
class AppendInfModelsTest : public ::testing::Test {
 protected:
  // Keys are module/class/subfolder. A null subfolder leaves the last part empty, so the scanner
  // INF is found under "PCL/Image/". An unknown key gives an empty path, which stands for no INF.
  void SetUp() override {
    infs_["PCL/Printer/6"] = WriteInf("printer6.inf", PrinterInf("Models, NTamd64") +
                                                          "[Models.NTamd64]\r\n"
                                                          "\"Tervane M6\" = M6, USBPRINT\\TervaneM6\r\n"
                                                          "\"Tervane M6 Fax\" = M6F\r\n");
    infs_["PCL/Image/"] = WriteInf("image.inf",
                                   "[Version]\r\nClass=Image\r\n[Manufacturer]\r\nTervane=Scan,NTamd64\r\n"
                                   "[Scan.NTamd64]\r\n\"Tervane M6\" = S6, USB\\VID_1111&PID_0606&MI_01\r\n"
                                   "\"Tervane M6 Scan\" = S6, USB\\VID_1111&PID_0606&MI_01\r\n");
    find_ = [this](const std::string& key, const char* setupClass, const char* subfolder) {
      const auto found = infs_.find(key + "/" + setupClass + "/" + (subfolder ? subfolder : ""));
      return found == infs_.end() ? std::string() : found->second;
    };
  }

  std::map<std::string, std::string> infs_;
  InfFinder find_;
};

// Printer names come first, so the shared Tervane M6 keeps its USBPRINT identifier and the scanner
// INF adds one name: 2 + 1 = 3. The identifiers stay in step with the names, with an empty text
// where a model has none.
TEST_F(AppendInfModelsTest, PrinterAndScannerNamesWithTheirIds) {
  ASSERT_TRUE(platform::SetVersionInfo(kSeven64));
  std::vector<std::string> names, ids;
  EXPECT_EQ(AppendInfModels({8, 0x0003, "PCL", "6"}, find_, 0xA10, names, &ids), 3);
  EXPECT_EQ(names, (std::vector<std::string>{"Tervane M6", "Tervane M6 Fax", "Tervane M6 Scan"}));
  EXPECT_EQ(ids, (std::vector<std::string>{"USBPRINT\\TervaneM6", "", "USB\\VID_1111&PID_0606&MI_01"}));
}

TEST_F(AppendInfModelsTest, ServerSystemsAndMissingInfs) {
  ASSERT_TRUE(platform::SetVersionInfo(kServer2008));
  std::vector<std::string> names;
  EXPECT_EQ(AppendInfModels({8, 0x0003, "PCL", "6"}, find_, 0xE10, names, nullptr), 2);  // printer models only
  // The finder knows no PS3 or SCANNER module, so nothing is added to the two names already there.
  EXPECT_EQ(AppendInfModels({9, 0x0003, "PS3", nullptr}, find_, 0xA10, names, nullptr), 0);
  EXPECT_EQ(AppendInfModels({11, 0x0002, "SCANNER", nullptr}, find_, 0xA10, names, nullptr), 0);
  ASSERT_TRUE(platform::SetVersionInfo(kSeven64));
}

}  // namespace
}  // namespace rollout
