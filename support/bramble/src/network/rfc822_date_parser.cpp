/*
 * Matches a date such as "Tue, 05 Mar 2024 10:20:30 +0100" from left to right, keeping its parts
 * as numbers and the zone as text. parse() runs the weekday, date, clock and zone matchers over
 * one scanner; a missing weekday or second is tolerated, any other failure ends the match. Parts
 * read before a failure stay in the result, so matched has to be checked first. Only the shape is
 * tested: a day of 45 passes.
 */
#include "bramble/network/rfc822_date_parser.h"

#include <array>

namespace bramble::network {
namespace {

// The order sets the numbers: Sun is 1 and Sat is 7, as Jan is 1 and Dec is 12 below.
constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 10> kZoneNames = {"UT",  "GMT", "EST", "EDT", "CST",
                                                         "CDT", "MST", "MDT", "PST", "PDT"};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A cursor over the text; each match either consumes its token or leaves the position alone.
class scanner {
 public:
  explicit scanner(std::string_view text) : text_(text) {}

  std::size_t position() const { return at_; }
  void rewind(std::size_t position) { at_ = position; }
  bool at_end() const { return at_ == text_.size(); }

  void skip_space() {
    while (!at_end() && is_space(text_[at_])) ++at_;
  }

  bool literal(char c) {
    if (at_end() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  bool word(std::string_view w) {
    // Case matters, and a remainder shorter than the word simply compares unequal.
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  // Index (from 1) of the first name that the text continues with, or 0.
  template <std::size_t N>
  int name(const std::array<std::string_view, N>& names) {
    for (std::size_t i = 0; i < N; ++i)
      if (word(names[i])) return static_cast<int>(i) + 1;
    return 0;
  }

  // Between `least` and `most` decimal digits, as many as there are; -1 when fewer than `least`.
  int number(std::size_t least, std::size_t most) {
    // Stops at `most` digits even if more follow: number(1, 2) on "123" gives 12 and leaves "3".
    // The callers ask for at most four, so the int cannot overflow.
    const std::size_t start = at_;
    int value = 0;
    while (at_ - start < most && !at_end() && is_digit(text_[at_])) value = value * 10 + (text_[at_++] - '0');
    if (at_ - start < least) {
      at_ = start;
      return -1;
    }
    return value;
  }

  std::string_view since(std::size_t start) const { return text_.substr(start, at_ - start); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

bool match_weekday(scanner& in, rfc822_date_parser::result& r) {
  const std::size_t start = in.position();
  const int weekday = in.name(kWeekdays);
  // A name without its comma is put back, and match_date then fails on the letters.
  if (weekday == 0 || !in.literal(',')) {
    in.rewind(start);
    return false;
  }
  r.weekday = weekday;
  return true;
}

bool match_date(scanner& in, rfc822_date_parser::result& r) {
  in.skip_space();
  if ((r.day = in.number(1, 2)) < 0) return false;
  in.skip_space();
  if ((r.month = in.name(kMonths)) == 0) {
    // name() reports no match as 0, but the result marks an unread part with -1.
    r.month = -1;
    return false;
  }
  in.skip_space();
  return (r.year = in.number(4, 4)) >= 0;
}

bool match_clock(scanner& in, rfc822_date_parser::result& r) {
  in.skip_space();
  if ((r.hour = in.number(2, 2)) < 0 || !in.literal(':') || (r.minute = in.number(2, 2)) < 0) return false;
  // A colon without two digits after it is put back; the zone matcher then meets it and the parse
  // fails.
  const std::size_t before_second = in.position();
  if (in.literal(':')) {
    const int second = in.number(2, 2);
    if (second < 0)
      in.rewind(before_second);
    else
      r.second = second;
  }
  return true;
}

bool match_zone(scanner& in, rfc822_date_parser::result& r) {
  in.skip_space();
  const std::size_t start = in.position();
  // Names go before single letters, or "EST" would match as "E" and leave "ST" behind. "UTC"
  // matches as "UT", and the left-over "C" fails the end check.
  bool matched = in.name(kZoneNames) != 0;
  if (!matched) {
    for (char letter = 'A'; letter <= 'Z' && !matched; ++letter)
      if (letter != 'J') matched = in.literal(letter);
  }
  if (!matched && (in.literal('+') || in.literal('-'))) {
    matched = in.number(4, 4) >= 0;
    // Gives back the sign as well, since literal() has already consumed it.
    if (!matched) in.rewind(start);
  }
  if (matched) r.zone.assign(in.since(start));
  return matched;
}

}  // namespace

rfc822_date_parser::rfc822_date_parser() : result_(std::make_shared<result>()) {}

bool rfc822_date_parser::parse(std::string_view text) {
  // Starting from a fresh result keeps parts of an earlier parse out of this one.
  result fresh;
  scanner in(text);
  in.skip_space();
  match_weekday(in, fresh);
  // The && chain fixes the order and stops at the first failure. Nothing may follow the zone, not
  // even a space.
  fresh.matched = match_date(in, fresh) && match_clock(in, fresh) && match_zone(in, fresh) && in.at_end();
  *result_ = std::move(fresh);
  return result_->matched;
}

std::optional<int> rfc822_date_parser::weekday() const {
  if (result_->weekday == -1) return std::nullopt;
  return result_->weekday;
}

std::optional<int> rfc822_date_parser::second() const {
  if (result_->second == -1) return std::nullopt;
  return result_->second;
}

}  // namespace bramble::network
