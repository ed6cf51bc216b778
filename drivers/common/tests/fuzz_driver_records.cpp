// Every reader of stored driver records on any bytes: nothing is read beyond the input, and what
// a reader accepts holds its documented limits.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "driverrecord/stored_records.h"

namespace {

// A template because the printer and fax records are both checked with it. Aborting is how a
// broken limit reaches the fuzzer as a crash.
template <class Info>
void CheckTexts(const Info& info) {
  auto within = [](const WCHAR* text, std::size_t limit) {
    // The limit excludes the terminator, so index `limit` is the last place where the zero may
    // stand.
    for (std::size_t i = 0; i <= limit; ++i)
      if (text[i] == 0) return;
    std::abort();
  };
  within(info.User.DisplayName, driverrecord::kDisplayNameLimit);
  within(info.User.UserName, driverrecord::kUserNameLimit);
  within(info.User.UserGroup, driverrecord::kUserGroupLimit);
  within(info.Password, driverrecord::kPasswordLimit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace driverrecord;
  const std::span<const BYTE> bytes(data, size);

  // Records are allocated anew for each input, so nothing carries over from an earlier one.
  auto record = std::make_unique<PrinterData>();
  if (ParsePrinterData(bytes, *record)) {
    if (record->PaperSettings.CustomPaperCount < 0 || record->PaperSettings.CustomPaperCount > 50) std::abort();
    CheckTexts(record->AuthUserInfo);
  }
  auto faxRecord = std::make_unique<fax::PrinterData>();
  if (ParsePrinterData(bytes, *faxRecord)) CheckTexts(faxRecord->AuthUserInfo);

  auto devmode = std::make_unique<DriverDevmode>();
  if (ParseDevmode(bytes, *devmode)) {
    if (devmode->Private.CustomPaperCount < 0 || devmode->Private.CustomPaperCount > 50) std::abort();
    CheckTexts(devmode->Private.AuthUserInfo);
  }
  auto faxDevmode = std::make_unique<fax::DriverDevmode>();
  if (ParseDevmode(bytes, *faxDevmode)) CheckTexts(faxDevmode->Private.AuthUserInfo);

  if (const auto dither = ParseDitherBase(bytes)) {
    // The remainder also needs a non-zero width: an accepted record with width 0 would fault here.
    if (dither->CellCount % dither->MatrixWidth != 0) std::abort();
  }
  if (const auto names = ParsePrinterDb(bytes)) {
    // The number of names may equal the maximum, but each name must stay below its limit.
    if (names->size() > kMaxPrinterDbRecords) std::abort();
    for (const auto& name : *names)
      if (name.size() >= kPrinterDbNameChars) std::abort();
  }
  if (const auto contrast = ParseDitherContrast(bytes)) {
    // The range is symmetric, so -128 is out although a signed byte could hold it.
    if (*contrast < -127 || *contrast > 127) std::abort();
  }
  // No limit is checked on the result; the call is there for its reads of the input.
  ParseCountryCode(bytes);
  return 0;
}
