#pragma once

// The ordinals of tavfhawk's exports. Callers that import by ordinal bind these names.
#include <string_view>

struct FindhawkOrdinal {
  int ordinal;
  std::string_view name;
};

inline constexpr FindhawkOrdinal kFindhawkOrdinals[] = {
    {1, "FHAGetSelectedMFPAddrA"},
    {2, "FHAGetSelectedMFPAddrW"},
    {3, "FHAGetDetectedMFPAddrA"},
    {4, "FHAGetDetectedMFPAddrW"},
    {5, "FHAFreeMFPAddrA"},
    {6, "FHAFreeMFPAddrW"},
    {7, "FHAGetDetectedMFPAddrSpecifyPortA"},
    {8, "FHAGetDetectedMFPAddrSpecifyPortW"},
};

// The export name of `ordinal`, or empty for an unknown one.
constexpr std::string_view FindhawkExportName(int ordinal) {
  for (const FindhawkOrdinal& entry : kFindhawkOrdinals)
    if (entry.ordinal == ordinal) return entry.name;
  return {};
}
