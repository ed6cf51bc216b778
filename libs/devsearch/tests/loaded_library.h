#pragma once

// tavfhawk loaded as a module by file name, as its callers load it, and freed again, so that each
// test starts with the library's state fresh.
#include <filesystem>
#include <stdexcept>

#include "platform/module.h"
#include "platform_testing/fresh_root.h"
#include "tavfhawk/tavfhawk.h"
#include "tavfhawk/tavfhawk_ordinals.h"

// A copy of tavfhawk in `folder`, with the platform library of dialogs it links from its own folder
// (a test program without dialogs does not have it loaded already).
inline void CopyFindhawkInto(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (const char* name : {"tavfhawk.so", "platform_gui.so"})
    std::filesystem::copy_file(platform_testing::BinaryFolder() / name, folder / name);
}

class LoadedFindhawk {
 public:
  explicit LoadedFindhawk(const std::filesystem::path& folder)
      : library_(platform::Library::LoadFrom(folder, "tavfhawk.dll")) {
    if (!library_) throw std::runtime_error("cannot load tavfhawk from " + folder.string());
  }

  // The export of `ordinal`, bound by its name as callers that import by ordinal do.
  template <class F>
  F* Export(int ordinal) const {
    const std::string name(FindhawkExportName(ordinal));
    F* function = library_.Bind<F*>(name.c_str());
    if (!function) throw std::runtime_error("no export " + name);
    return function;
  }

  decltype(&FHAGetSelectedMFPAddrA) SelectedA() const { return Export<decltype(FHAGetSelectedMFPAddrA)>(1); }
  decltype(&FHAGetSelectedMFPAddrW) SelectedW() const { return Export<decltype(FHAGetSelectedMFPAddrW)>(2); }
  decltype(&FHAGetDetectedMFPAddrA) DetectedA() const { return Export<decltype(FHAGetDetectedMFPAddrA)>(3); }
  decltype(&FHAGetDetectedMFPAddrW) DetectedW() const { return Export<decltype(FHAGetDetectedMFPAddrW)>(4); }
  decltype(&FHAFreeMFPAddrA) FreeA() const { return Export<decltype(FHAFreeMFPAddrA)>(5); }
  decltype(&FHAFreeMFPAddrW) FreeW() const { return Export<decltype(FHAFreeMFPAddrW)>(6); }
  decltype(&FHAGetDetectedMFPAddrSpecifyPortA) SpecifyPortA() const {
    return Export<decltype(FHAGetDetectedMFPAddrSpecifyPortA)>(7);
  }
  decltype(&FHAGetDetectedMFPAddrSpecifyPortW) SpecifyPortW() const {
    return Export<decltype(FHAGetDetectedMFPAddrSpecifyPortW)>(8);
  }

 private:
  platform::Library library_;
};
