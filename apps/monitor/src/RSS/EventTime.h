#pragma once

// The time of a feed event: the RFC 822 text as received and its fields as the support library's
// parser reads them. Comparing looks at the calendar fields only (year, month, day, hour, minute,
// second or 0): the zone and the weekday are not applied. Two times of which exactly one has
// seconds do not compare (IncompatibleTimeString).
#include <optional>
#include <string>

#include "bramble/exception.h"

namespace Watchpost::RSS {

class InvalidTimeString : public bramble::runtime_error {};
class IncompatibleTimeString : public bramble::runtime_error {};

// True when the whole text is an RFC 822 date-time.
bool IsValidTimeString(const std::string& text);

class EventTime {
 public:
  // InvalidTimeString when the text does not parse.
  explicit EventTime(const std::string& text);

  bool operator==(const EventTime& other) const;
  bool operator<(const EventTime& other) const;

  const std::string& GetString() const { return text_; }
  std::optional<int> GetWeekday() const { return weekday_; }
  int GetDay() const { return day_; }
  int GetMonth() const { return month_; }
  int GetYear() const { return year_; }
  int GetHour() const { return hour_; }
  int GetMinute() const { return minute_; }
  std::optional<int> GetSecond() const { return second_; }
  const std::string& GetZone() const { return zone_; }

 private:
  int Compare(const EventTime& other) const;

  std::string text_;
  std::optional<int> weekday_;
  int day_ = 0;
  int month_ = 0;
  int year_ = 0;
  int hour_ = 0;
  int minute_ = 0;
  std::optional<int> second_;
  std::string zone_;
};

}  // namespace Watchpost::RSS
