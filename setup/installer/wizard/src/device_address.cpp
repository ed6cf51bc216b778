/*
 * Turns the text of a port field into a number to store or to show, and builds the web address of
 * a device's admin page. Both port rules use one parser and fall back to the stored port when the
 * text is no usable number.
 */
#include "rollout_ui/device_address.h"

#include "platform/format.h"
#include "platform/text.h"

namespace rollout {
namespace {

constexpr DWORD kMaxPort = 65535;

std::u16string Number(DWORD value) { return platform::Utf8ToWide(std::to_string(value)); }

}  // namespace

std::optional<DWORD> PortNumber(const std::u16string& text) {
  // Five digits keep the value at 99999 or below; the callers check the 65535 limit.
  if (text.empty() || text.size() > 5) return std::nullopt;
  DWORD value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  return value;
}

WORD PortToStore(const std::u16string& text, WORD stored) {
  const auto number = PortNumber(text);
  return number && *number >= 1 && *number <= kMaxPort ? static_cast<WORD>(*number) : stored;
}

std::u16string PortShownOnLeave(const std::u16string& text, WORD stored) {
  const auto number = PortNumber(text);
  if (!number || *number > kMaxPort) return Number(stored);
  return Number(*number == 0 ? 1 : *number);
}

std::u16string DeviceAdminUrl(DWORD address, WORD port) {
  // High byte first: 0xC0A80001 gives 192.168.0.1.
  const auto octet = [address](int shift) { return static_cast<int>((address >> shift) & 0xFF); };
  return platform::Utf8ToWide(platform::Format("http://%d.%d.%d.%d:%d/index.htm?pid=AdminLoginForm&aid=0", octet(24),
                                               octet(16), octet(8), octet(0), static_cast<int>(port)));
}

}  // namespace rollout
