// The process's one engine state and the lookups that recognise the engine's own objects.
#include "objects.h"

namespace platform::gdi {

EngineState& State() {
  static EngineState* state = new EngineState;  // lives until the process ends, drivers may call late
  return *state;
}

PFN Device::Entry(ULONG index) const {
  auto it = entries.find(index);
  return it == entries.end() ? nullptr : it->second;
}

// The lock covers the lookup alone. The map owns the object, so the pointer is good until the
// surface is erased, and the caller has to keep that from happening while using it.
Surface* FindSurface(HSURF hsurf) {
  auto& state = State();
  std::lock_guard guard(state.lock);
  auto it = state.surfaces.find(hsurf);
  return it == state.surfaces.end() ? nullptr : it->second.get();
}

// A matching handle is not enough: the record found must also sit at the same address, so a copy
// of a SURFOBJ that carries a valid hsurf gives null.
Surface* SurfaceOf(const SURFOBJ* pso) {
  if (pso == nullptr) return nullptr;
  Surface* surface = FindSurface(pso->hsurf);
  return surface != nullptr && &surface->so == pso ? surface : nullptr;
}

Device* FindDevice(HDEV hdev) {
  auto& state = State();
  std::lock_guard guard(state.lock);
  auto it = state.devices.find(hdev);
  return it == state.devices.end() ? nullptr : it->second.get();
}

const Palette* FindPalette(HPALETTE hpal) {
  auto& state = State();
  std::lock_guard guard(state.lock);
  auto it = state.palettes.find(hpal);
  return it == state.palettes.end() ? nullptr : it->second.get();
}

namespace {
template <class T, class Obj>
T* Lookup(std::unordered_set<const void*>& set, Obj* obj) {
  if (obj == nullptr) return nullptr;
  // The address is matched against the set before anything is read through it, so a record that is
  // not registered there yields null instead of being cast.
  std::lock_guard guard(State().lock);
  // The public record is the first member of the engine's object.
  return set.count(obj) != 0 ? reinterpret_cast<T*>(obj) : nullptr;
}
}  // namespace

Xlate* XlateOf(XLATEOBJ* pxlo) { return Lookup<Xlate>(State().xlates, pxlo); }
Brush* BrushOf(BRUSHOBJ* pbo) { return Lookup<Brush>(State().brushes, pbo); }
Clip* ClipOf(CLIPOBJ* pco) { return Lookup<Clip>(State().clips, pco); }
Xform* XformOf(XFORMOBJ* pxo) { return Lookup<Xform>(State().xforms, pxo); }

int BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP:
      return 1;
    case BMF_4BPP:
      return 4;
    case BMF_8BPP:
      return 8;
    case BMF_16BPP:
      return 16;
    case BMF_24BPP:
      return 24;
    case BMF_32BPP:
      return 32;
    default:
      // Callers such as EngCreateBitmap and SourceView treat 0 as an unsupported format.
      return 0;
  }
}

HDEV CreateDevice(DHPDEV dhpdev, const DRVENABLEDATA& driver, StyleSteps steps) {
  if (driver.c != 0 && driver.pdrvfn == nullptr) return nullptr;
  // Style lengths are multiplied by den when a line is stroked, so it is kept at 1 or more.
  if (steps.den <= 0) steps.den = 1;
  auto device = std::make_unique<Device>();
  device->dhpdev = dhpdev;
  device->steps = steps;
  // The entry points are copied, so the driver's table need not outlive this call; for a repeated
  // iFunc the last one wins.
  for (ULONG i = 0; i < driver.c; ++i) device->entries[driver.pdrvfn[i].iFunc] = driver.pdrvfn[i].pfn;
  auto& state = State();
  std::lock_guard guard(state.lock);
  auto hdev = static_cast<HDEV>(state.NewHandle());
  state.devices[hdev] = std::move(device);
  return hdev;
}

void DeleteDevice(HDEV hdev) {
  auto& state = State();
  std::lock_guard guard(state.lock);
  state.devices.erase(hdev);
}

void SetDeviceAborted(HDEV hdev, bool aborted) {
  // Passing false also clears an abort that EngCheckAbort has latched; an unknown handle is
  // ignored.
  if (Device* device = FindDevice(hdev)) device->aborted = aborted;
}

void SetDeviceAbortCheck(HDEV hdev, std::function<bool()> check) {
  if (Device* device = FindDevice(hdev)) device->abortCheck = std::move(check);
}

}  // namespace platform::gdi
