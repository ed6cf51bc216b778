// Reading the devices of a search from Findhawk.ini, by the number of devices found.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "mfp_profile.h"
#include "platform_testing/temporary_root.h"

namespace {

std::filesystem::path WriteResults(int devices) {
  const std::filesystem::path path = platform_testing::TemporaryRoot() / "Findhawk.ini";
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << "[Application]\r\nSendPort=61000\r\nReceivePort=61000\r\nSendTimeout=4\r\nReceiveTimeout=4\r\n";
  for (int n = 0; n < devices; ++n)
    file << "[Address" << n << "]\r\nStatus=1\r\nIPv4=10.0." << n / 250 << "." << n % 250 + 1
         << "\r\nIPv6=\r\nMachineName=Office device " << n << "\r\nNetBIOSName=OFFICE" << n
         << "\r\nRomVersion=1.00\r\nHTTP=80\r\nHTTPS=443\r\n";
  return path;
}

void ReadResults(benchmark::State& state) {
  const std::filesystem::path path = WriteResults(static_cast<int>(state.range(0)));
  CMfpProfile profile(path);
  for (auto _ : state) benchmark::DoNotOptimize(profile.ReadResults());
  // Counts devices, so rates compare across the four file sizes.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ReadResults)->Arg(2)->Arg(16)->Arg(64)->Arg(256);

}  // namespace
