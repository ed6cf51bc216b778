#pragma once

// The application's default printer settings, which the page setup keeps in line with the
// template's paper and orientation. The program implements it over its printer choice.
#include <cstdint>
#include <string_view>

namespace leafwright {

class PrinterDefaults {
 public:
  virtual ~PrinterDefaults() = default;
  // Paper size code (1 letter, 5 legal, 4 ledger, 9 A4, 12 B4, 8 A3) and orientation (1 portrait,
  // 2 landscape).
  virtual void Set(std::int16_t paperCode, std::int16_t orientation) = 0;
};

// The printer paper code of a paper index in the letter or the A4 set (another index: the first).
std::int16_t PaperCode(std::int32_t paperIndex, bool letterLocale);

// Whether a locale's country code (decimal text; any other character makes it 0) uses letter
// paper: 1, 2, 50 to 59 and 500 to 599.
bool IsLetterCountry(std::string_view countryCode);

}  // namespace leafwright
