/*
 * Breaks an instant down to whole seconds in GMT and prints it in two layouts. Both go through the
 * same helper, so texts made from one time point agree, whatever the local time zone.
 */
#include "http_date.h"

#include <ctime>

#include "trace_log.h"

namespace xwire {
namespace {

std::tm Gmt(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm gmt{};
  gmtime_r(&seconds, &gmt);
  return gmt;
}

}  // namespace

std::string HttpDateText(std::chrono::system_clock::time_point when) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::tm gmt = Gmt(when);
  return Format("%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[gmt.tm_wday % 7], gmt.tm_mday, kMonths[gmt.tm_mon % 12],
                gmt.tm_year + 1900, gmt.tm_hour, gmt.tm_min, gmt.tm_sec);
}

std::string RequestDateKeyText(std::chrono::system_clock::time_point when) {
  const std::tm gmt = Gmt(when);
  // For 5 March 2024, 07:08:09 GMT the key text is 09070320240508; tm_mon counts from 0 and
  // tm_year from 1900.
  return Format("%02d%02d%02d%04d%02d%02d", gmt.tm_sec, gmt.tm_hour, gmt.tm_mon + 1, gmt.tm_year + 1900, gmt.tm_mday,
                gmt.tm_min);
}

}  // namespace xwire
