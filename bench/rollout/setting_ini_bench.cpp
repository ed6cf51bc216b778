// The installer engine reading a medium's setting.ini of many models (a device section, a modules
// section of five lines, functions and options for each), beside reading the same bytes whole,
// the floor of any reader. The reading is linear in the file's size: Complexity reports it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "platform/text.h"
#include "platform_testing/temporary_root.h"
#include "rollout/config_file_handler.h"

namespace fs = std::filesystem;

namespace {

std::u16string Number(int n) { return platform::Utf8ToWide(std::to_string(n)); }

// A UTF-16LE file with a byte-order mark and CR LF line ends, as media makers save it.
fs::path WriteSettingIni(int models) {
  std::u16string text = u"[Strings]\r\nPC={0A1B2C3D-0000-4000-8000-00000000000A}\r\n";
  text += u"[Language]\r\nENG=0x0409\r\nFRA=1036\r\n[OS]\r\nXP=XP\r\nWin7=Win7\r\n";
  text += u"[Vendor]\r\nPrefix=tav\r\n[Setting]\r\nIPAddress=127.0.0.1\r\nConnect=1\r\n[Feature]\r\nInstallStep=2\r\n";
  text += u"[Device]\r\n";
  for (int m = 0; m < models; ++m) text += u"QX" + Number(7100 + m) + u"=D" + Number(m) + u",QX" + Number(m) + u"\r\n";
  for (int m = 0; m < models; ++m) {
    const std::u16string d = u"D" + Number(m);
    text += u"[" + d + u"]\r\nModules=" + d + u"M\r\nFunctions=" + d + u"F\r\nOptions=" + d + u"O\r\n";
    text += u"[" + d + u"M]\r\n";
    text += u"1=gdi.msi,3,0,1,%PC%,1,\"MODEL=A,B\",,\"HKLM;Software\\Tervane;Model;" + d + u"\"\r\n";
    text += u"6=usb.msi*\r\n11=scanner.msi,1,1,2\r\n12=fax.msi,1\r\n14=watchpost.msi,1,0,0,,2\r\n";
    text += u"[" + d + u"F]\r\nDeviceSetting=1\r\nUserAuthenticate=1\r\nInformationServer=1\r\nSSL=0\r\n";
    text += u"[" + d + u"O]\r\nNetwork=3\r\nController=7\r\n";
  }
  const fs::path path = platform_testing::TemporaryRoot() / ("setting" + std::to_string(models) + ".ini");
  std::string bytes = "\xFF\xFE";
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  platform::WriteFileAtomically(path, bytes);
  return path;
}

// Args: the number of models.
void BM_LoadSettingIni(benchmark::State& state) {
  const int models = static_cast<int>(state.range(0));
  const fs::path path = WriteSettingIni(models);
  const std::u16string name = platform::Utf8ToWide(path.string());
  for (auto _ : state) {
    rollout::CConfigFileHandler config;
    if (config.Load(name.c_str()) != S_OK || config.GetDeviceCount() != static_cast<std::size_t>(models))
      state.SkipWithError("the file did not load whole");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(path)));
  state.SetComplexityN(models);
}
BENCHMARK(BM_LoadSettingIni)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The anchor: the same bytes read whole and made UTF-16 text.
void BM_ReadFileWhole(benchmark::State& state) {
  const fs::path path = WriteSettingIni(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string bytes;
    if (platform::ReadWholeFile(path, bytes)) state.SkipWithError("the file could not be read");
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK(BM_ReadFileWhole)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
