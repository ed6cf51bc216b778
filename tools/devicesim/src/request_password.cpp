/*
 * Recovers the plain password from a request, where it is scrambled with a key made from the
 * request's Date header. The date is checked strictly and its fields are reordered into a digit
 * string, which the codec library takes as the key. A bad date or a failed decryption gives no
 * password.
 */
#include "devicesim/request_password.h"

#include <array>
#include <cstdio>

#include "tavcodec/tavcodec.h"

namespace devicesim {
namespace {

constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Accepts digits only, so a sign or a space fails, and value may hold a partial number after a
// failure.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

template <std::size_t N>
int IndexOf(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

// The key order is second, hour, month, year, day, minute: "Thu, 26 Apr 2012 01:36:34 GMT" gives
// "34010420122636".
std::optional<std::string> RequestDateKey(std::string_view date) {
  // "Thu, 26 Apr 2012 01:36:34 GMT": fixed positions.
  if (date.size() != 29 || date.substr(3, 2) != ", " || date[7] != ' ' || date[11] != ' ' || date[16] != ' ' ||
      date[19] != ':' || date[22] != ':' || date.substr(25) != " GMT")
    return std::nullopt;
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  const int month = IndexOf(kMonths, date.substr(8, 3));
  if (IndexOf(kDays, date.substr(0, 3)) < 0 || month < 0 || !Digits(date, 5, 2, day) || !Digits(date, 12, 4, year) ||
      !Digits(date, 17, 2, hour) || !Digits(date, 20, 2, minute) || !Digits(date, 23, 2, second))
    return std::nullopt;
  // Second 60 is let through for a leap second. The day is not checked against the month, nor the
  // weekday against the date.
  if (day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  char key[64];
  std::snprintf(key, sizeof key, "%02d%02d%02d%04d%02d%02d", second, hour, month + 1, year, day, minute);
  return std::string(key);
}

std::optional<std::string> UnscramblePassword(std::string_view scrambled, std::string_view dateKey) {
  char* output = nullptr;
  DWORD length = 0;
  const int result = QelPasswordDecryptWithDateA(scrambled.data(), static_cast<DWORD>(scrambled.size()), dateKey.data(),
                                                 static_cast<DWORD>(dateKey.size()), &output, &length);
  std::optional<std::string> password;
  // A success without output is an empty password, which differs from the unset result of a
  // failure. The text is copied here because the codec's buffer is released next.
  if (result == QELCODEC_SUCCESS) password.emplace(output ? std::string(output, length) : std::string());
  QelCodecFree(output);
  return password;
}

std::optional<std::string> RequestPassword(const Request& request, const Element& passwordElement) {
  const auto key = RequestDateKey(request.Header("Date"));
  if (!key) return std::nullopt;
  return UnscramblePassword(passwordElement.text, *key);
}

}  // namespace devicesim
