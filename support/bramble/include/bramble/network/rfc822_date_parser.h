#pragma once

// Splits an RFC 822 date-time text ("Thu, 05 Jul 2012 09:30:00 +0900") into its fields. It checks
// the form only: no calendar checks (day 45 and Feb 31 are kept as written), the zone kept as
// text. Fields read before a mismatch keep their values; parse() never throws.
//
//   date-time = [ weekday "," ] day month year hour ":" minute [ ":" second ] zone
//
// Day 1 or 2 digits, year 4, hour, minute and second 2 each; names case-sensitive ("Sun" ...,
// "Jan" ...); zone "UT", "GMT", the US zones, one upper-case letter other than "J", or a sign and
// 4 digits. White space may stand before the text and between tokens, never inside "Thu," or the
// clock, and not after the zone.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bramble::network {

class rfc822_date_parser {
 public:
  struct result {
    bool matched = false;
    int weekday = -1;  // 1 = Sun ... 7 = Sat
    int day = -1;
    int month = -1;  // 1 = Jan ... 12 = Dec
    int year = -1;
    int hour = -1;
    int minute = -1;
    int second = -1;
    std::string zone;
  };

  // Copies share one result.
  rfc822_date_parser();

  // True when the whole text is a date-time; the result is replaced either way.
  bool parse(std::string_view text);

  bool matched() const { return result_->matched; }
  std::optional<int> weekday() const;
  int day() const { return result_->day; }
  int month() const { return result_->month; }
  int year() const { return result_->year; }
  int hour() const { return result_->hour; }
  int minute() const { return result_->minute; }
  std::optional<int> second() const;
  const std::string& zone() const { return result_->zone; }

 private:
  std::shared_ptr<result> result_;
};

}  // namespace bramble::network
