/*
 * Turns a wide device record into its ANSI form, field by field; the two ports are copied
 * unchanged.
 */
#include "record_convert.h"

#include "mfp_addr.h"
#include "platform/string_table.h"
#include "platform/text.h"

namespace {

template <std::size_t W, std::size_t A>
void Convert(const WCHAR (&from)[W], char (&to)[A]) {
  // Both array sizes are deduced from the fields, so each copy is given its own target's size.
  platform::CopyAnsiText(platform::WideToAnsi(CMfpAddr::Text(from)), to, static_cast<int>(A));
}

}  // namespace

tagFHAMFPADDRA ToAnsiRecord(const tagFHAMFPADDRW& wide) {
  tagFHAMFPADDRA ansi{};
  Convert(wide.IPv4, ansi.IPv4);
  Convert(wide.IPv6, ansi.IPv6);
  Convert(wide.MachineName, ansi.MachineName);
  Convert(wide.NetBIOSName, ansi.NetBIOSName);
  Convert(wide.RomVersion, ansi.RomVersion);
  ansi.HTTP = wide.HTTP;
  ansi.HTTPS = wide.HTTPS;
  return ansi;
}
