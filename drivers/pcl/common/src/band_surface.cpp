// The band surface.
#include "pclcommon/band_surface.h"

namespace pcl {
namespace {

// NextBand also calls this after the last band, which leaves the state ready for another pass over
// the page.
void FirstBand(BandSurface& state) {
  state.bandOrigin = {0, 0};
  state.bandRect = {0, 0, state.pageWidth, kBandHeight};
}

}  // namespace

HSURF EnableBandSurface(BandSurface& state, DHSURF context, FLONG hooks) {
  const SIZEL size{state.pageWidth, state.banding ? kBandHeight : state.pageHeight};
  HSURF surface = EngCreateDeviceSurface(context, size, state.surfaceFormat);
  if (surface == nullptr) return nullptr;
  // A surface that cannot be marked or associated is deleted again, so the caller never gets one
  // that is half set up.
  if ((state.banding && !EngMarkBandingSurface(surface)) || !EngAssociateSurface(surface, state.engineDevice, hooks)) {
    EngDeleteSurface(surface);
    state.surface = nullptr;
    return nullptr;
  }
  state.surface = surface;
  return surface;
}

void DisableBandSurface(BandSurface& state) {
  if (state.surface == nullptr) return;
  EngDeleteSurface(state.surface);
  state.surface = nullptr;
}

void StartBanding(BandSurface& state, POINTL* origin) {
  FirstBand(state);
  if (origin != nullptr) *origin = {0, 0};
}

bool NextBand(BandSurface& state, POINTL* origin) {
  // The strict comparison ends a page of exactly two band heights after two bands; one dot more
  // gives a third, whose rectangle runs past the page's end.
  if (state.bandRect.bottom < state.pageHeight) {
    state.bandOrigin = {0, state.bandOrigin.y + kBandHeight};
    state.bandRect.top += kBandHeight;
    state.bandRect.bottom += kBandHeight;
    if (origin != nullptr) *origin = {0, state.bandRect.top};
    return false;
  }
  FirstBand(state);
  // An origin of (-1, -1) goes with the true result: no band is left.
  if (origin != nullptr) *origin = {-1, -1};
  return true;
}

}  // namespace pcl
