/*
 * Loads one INF text, reads a printer model from it for two environments, then writes its AddReg
 * lines to the registry and reads them back. The registry part depends on a value stored
 * beforehand, since one line must leave an existing value alone.
 */
#include "platform/inf_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/registry.h"
#include "platform/registry_key.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;

constexpr char kInf[] =
    "[Manufacturer]\r\n%Mfg%=Models,NTamd64,NTx86\r\n"
    "[Models.NTamd64]\r\n\"Qel 5\"=QEL5\r\n[Models.NTx86]\r\n\"Qel 5\"=QEL5\r\n[Models]\r\n\"Qel Old\"=OLD\r\n"
    "[QEL5.NTamd64]\r\nDriverFile=q64.dll ; 64-bit\r\nCopyFiles=@q64.dll,\\\r\n  @\"%Lm%\"\r\n"
    "[QEL5.NT]\r\nDriverFile=qnt.dll\r\n[QEL5]\r\nDriverFile=q.dll\r\n"
    "[Reg]\r\n"
    "HKLM,Software\\Qel,Text,0,\"a;b, c\"\r\n"
    "HKLM,Software\\Qel,Word,0x00010001,0x10\r\n"
    "HKLM,Software\\Qel,Bytes,1,01,ff\r\n"
    "HKLM,Software\\Qel,Multi,0x10000,one,two\r\n"
    "HKLM,Software\\Qel,Keep,0x00000002,new\r\n"
    "[Strings]\r\nMfg=\"Qel\"\r\nLm=\"qel lm.dll\"\r\n";

TEST(InfFile, ModelsByEnvironmentAndAddRegLines) {
  const fs::path path = platform_testing::CurrentRoot() / "q.inf";
  std::ofstream(path, std::ios::binary) << kInf;
  platform::InfFile inf;
  ASSERT_TRUE(inf.Load(path));
  const struct {
    const char16_t* environment;
    const char* driverFile;
  } cases[] = {{u"Windows x64", "q64.dll"}, {u"Windows NT x86", "qnt.dll"}};
  for (const auto& c : cases) {
    // The name is asked for in lower case, and the model must still answer with the file's own
    // spelling.
    const auto model = platform::ReadInfPrinterModel(inf, "qel 5", c.environment);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->driverName, "Qel 5");
    // x64 finds [QEL5.NTamd64]. For x86 there is no [QEL5.NTx86], so [QEL5.NT] is used ahead of
    // the plain [QEL5].
    EXPECT_EQ(model->driverFile, c.driverFile);
  }
  // The trailing backslash joins two lines into one list, and %Lm% is replaced from [Strings] even
  // inside quotes, keeping its space.
  EXPECT_EQ(platform::ReadInfPrinterModel(inf, "Qel 5", u"Windows x64")->files,
            (std::vector<std::string>{"q64.dll", "qel lm.dll"}));
  EXPECT_FALSE(platform::ReadInfPrinterModel(inf, "Qel Old", u"Windows x64"));  // not in the decorated models
  EXPECT_FALSE(platform::InfFile().Load(platform_testing::CurrentRoot() / "missing.inf"));

  platform::RegistryKey seed;
  ASSERT_EQ(seed.Create(HKEY_LOCAL_MACHINE, u"Software\\Qel"), 0);
  // The flags 0x00000002 on the Keep line mean that an existing value is not overwritten, so "old"
  // has to be there first.
  ASSERT_EQ(seed.WriteString(u"Keep", u"old"), 0);
  ASSERT_EQ(platform::ApplyInfAddReg(inf, "Reg"), 0u);
  platform::RegistryKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, u"Software\\Qel"), 0);
  std::u16string text;
  EXPECT_EQ(key.ReadString(u"Text", text), 0);
  EXPECT_EQ(text, u"a;b, c");
  DWORD word = 0;
  EXPECT_EQ(key.ReadDword(u"Word", word), 0);
  EXPECT_EQ(word, 0x10u);
  EXPECT_EQ(key.ReadString(u"Keep", text), 0);
  EXPECT_EQ(text, u"old");
  // Returns the stored type with the exact bytes; size goes in as the capacity and comes back as
  // the length.
  const auto raw = [&](const char16_t* name) {
    DWORD type = 0, size = 64;
    BYTE data[64] = {};
    RegQueryValueExW(key.Get(), name, nullptr, &type, data, &size);
    return std::make_pair(type, std::string(reinterpret_cast<char*>(data), size));
  };
  EXPECT_EQ(raw(u"Bytes"), std::make_pair(REG_BINARY, std::string("\x01\xff", 2)));
  // In UTF-16 "one" and "two" take 8 bytes each with their terminators, and the final NUL adds 2,
  // which makes 18.
  EXPECT_EQ(raw(u"Multi"), std::make_pair(REG_MULTI_SZ, std::string("o\0n\0e\0\0\0t\0w\0o\0\0\0\0\0", 18)));
}

}  // namespace
