#pragma once

// The engine's objects behind the driver-visible records, and the registries that tell an
// engine-made object from one a driver built itself (which is read through its public fields only).
#include <pixman.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platformgdi/ddi.h"
#include "platformgdi/engine.h"

namespace platform::gdi {

struct Device {
  DHPDEV dhpdev = nullptr;
  std::map<ULONG, PFN> entries;
  StyleSteps steps;
  bool aborted = false;
  std::function<bool()> abortCheck;
  PFN Entry(ULONG index) const;
};

struct Surface {
  SURFOBJ so{};
  std::unique_ptr<BYTE[]> owned;  // bits the engine allocated
  FLONG hooks = 0;
  bool banding = false;
};

struct Palette {
  ULONG mode = PAL_INDEXED;
  std::vector<ULONG> colors;  // 0x00BBGGRR
  ULONG masks[3] = {0, 0, 0};
};

struct Xlate {
  XLATEOBJ obj{};
  Palette source;
  Palette target;
  ULONG sourceFormat = 0;
  ULONG targetFormat = 0;
  std::vector<ULONG> table;
};

enum class BrushKind { kSolid, kHatch, kPattern };

struct Brush {
  BRUSHOBJ obj{};
  BrushKind kind = BrushKind::kSolid;
  SURFOBJ* target = nullptr;
  ULONG hatch = 0;
  ULONG foreground = 0;
  ULONG background = 0;
  SURFOBJ* pattern = nullptr;
  XLATEOBJ* xlate = nullptr;
  std::unique_ptr<BYTE[]> realization;  // BRUSHOBJ_pvAllocRbrush
};

struct Clip {
  CLIPOBJ obj{};
  pixman_region32_t region;
  std::vector<RECTL> enumeration;
  size_t next = 0;
  Clip();
  ~Clip();
  Clip(const Clip&) = delete;
  Clip& operator=(const Clip&) = delete;
};

struct Xform {
  XFORMOBJ obj{};
  XFORML m{};
};

// One engine state per process: every object the engine made, by handle or address.
struct EngineState {
  std::mutex lock;
  std::map<HSURF, std::unique_ptr<Surface>> surfaces;
  std::map<HDEV, std::unique_ptr<Device>> devices;
  std::map<HPALETTE, std::unique_ptr<Palette>> palettes;
  std::unordered_set<const void*> xlates, brushes, clips, paths, xforms;
  std::unordered_set<const void*> fonts, strings;  // realized fonts, string objects
  ULONG nextHandle = 1;
  void* NewHandle() { return reinterpret_cast<void*>(static_cast<ULONG_PTR>(nextHandle++) << 4); }
};
EngineState& State();

// Lookups; null for objects the engine did not make (or has deleted).
Surface* FindSurface(HSURF hsurf);
Surface* SurfaceOf(const SURFOBJ* pso);
Device* FindDevice(HDEV hdev);
const Palette* FindPalette(HPALETTE hpal);
Xlate* XlateOf(XLATEOBJ* pxlo);
Brush* BrushOf(BRUSHOBJ* pbo);
Clip* ClipOf(CLIPOBJ* pco);
Xform* XformOf(XFORMOBJ* pxo);

// Hands an object to the engine's registry `set`; answers its public record.
template <class T>
auto* Adopt(std::unordered_set<const void*> EngineState::*set, std::unique_ptr<T> object) {
  auto* result = &object->obj;
  std::lock_guard guard(State().lock);
  (State().*set).insert(result);
  object.release();
  return result;
}

// The engine's object behind a public record in `set`; null for any other record.
template <class T, class Obj>
T* Registered(std::unordered_set<const void*> EngineState::*set, Obj* record) {
  std::lock_guard guard(State().lock);
  return record != nullptr && (State().*set).count(record) != 0 ? reinterpret_cast<T*>(record) : nullptr;
}

// Deletes an object the engine made; anything else is left alone.
template <class T>
void Destroy(std::unordered_set<const void*> EngineState::*set, const void* record) {
  {
    std::lock_guard guard(State().lock);
    if ((State().*set).erase(record) == 0) return;
  }
  delete static_cast<const T*>(record);
}

// The default palette of a format (1 bpp black and white, 4 bpp the 16 VGA colours, 8 bpp a grey
// ramp, BGR for 24 and 32 bpp, 5-5-5 for 16 bpp).
Palette DefaultPalette(ULONG format);

}  // namespace platform::gdi
