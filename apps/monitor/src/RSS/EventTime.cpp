/*
 * Reads RFC 822 date text into fields once, at construction, and orders times by those fields
 * without parsing again. Both operators go through Compare, so testing for equality can throw just
 * as ordering can.
 */
#include "RSS/EventTime.h"

#include <array>

#include "bramble/network/rfc822_date_parser.h"

namespace Watchpost::RSS {

bool IsValidTimeString(const std::string& text) {
  bramble::network::rfc822_date_parser parser;
  return parser.parse(text);
}

EventTime::EventTime(const std::string& text) : text_(text) {
  bramble::network::rfc822_date_parser parser;
  if (!parser.parse(text)) BOOST_THROW_EXCEPTION(InvalidTimeString());
  weekday_ = parser.weekday();
  day_ = parser.day();
  month_ = parser.month();
  year_ = parser.year();
  hour_ = parser.hour();
  minute_ = parser.minute();
  second_ = parser.second();
  zone_ = parser.zone();
}

// Field by field, so times the parser accepts but no calendar has (day 45, 31 Feb) still compare
// instead of failing in a date library.
int EventTime::Compare(const EventTime& other) const {
  // Comes before the arrays because value_or(0) would make 10:05 equal to 10:05:00.
  if (second_.has_value() != other.second_.has_value()) BOOST_THROW_EXCEPTION(IncompatibleTimeString());
  // Arrays compare from the first element on, so the largest unit leads: {2024, 1, 31, ...} sorts
  // before {2024, 2, 1, ...} because the month decides before the day is reached.
  const std::array<int, 6> mine{year_, month_, day_, hour_, minute_, second_.value_or(0)};
  const std::array<int, 6> theirs{other.year_, other.month_,  other.day_,
                                  other.hour_, other.minute_, other.second_.value_or(0)};
  return mine < theirs ? -1 : (theirs < mine ? 1 : 0);
}

bool EventTime::operator==(const EventTime& other) const { return Compare(other) == 0; }
bool EventTime::operator<(const EventTime& other) const { return Compare(other) < 0; }

}  // namespace Watchpost::RSS
