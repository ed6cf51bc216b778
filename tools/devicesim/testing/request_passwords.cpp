/*
 * Rewrites a logged request's text by copying it stretch by stretch and swapping in each password
 * that can be unscrambled.
 */
#include "devicesim_testing/request_passwords.h"

#include "devicesim/request_password.h"

namespace devicesim::testing {

std::string WithPasswordsUnscrambled(const LoggedRequest& request, std::string_view text) {
  constexpr std::string_view kOpen = "<PASSWORD>", kClose = "</PASSWORD>";
  const auto key = RequestDateKey(request.Header("Date"));
  std::string result;
  std::size_t at = 0;
  // Without a key from the Date header the loop never runs, and the text is returned unchanged.
  for (std::size_t open; key && (open = text.find(kOpen, at)) != std::string_view::npos;) {
    const std::size_t begin = open + kOpen.size();
    const std::size_t end = text.find(kClose, begin);
    if (end == std::string_view::npos) break;
    const std::string_view scrambled = text.substr(begin, end - begin);
    const auto password = UnscramblePassword(scrambled, *key);
    result.append(text.substr(at, begin - at));
    result.append(password ? std::string_view(*password) : scrambled);
    // Resuming at the closing tag, not after it, lets the next stretch copy the tag itself.
    at = end;
  }
  result.append(text.substr(at));
  return result;
}

}  // namespace devicesim::testing
