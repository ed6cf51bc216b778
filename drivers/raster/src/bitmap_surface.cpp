/*
 * Builds a drawable one-bit surface in three steps (create, associate with the PDEV's engine
 * device, lock) and takes it down in reverse.
 */
#include "bitmap_surface.h"

namespace qx71xpgd {

SURFOBJ* CreateBitmapSurface(const Pdev& pdev, HSURF* phsurf, LONG cx, LONG cy, void* bits) {
  if (phsurf == nullptr || cx < 1 || cy < 1) return nullptr;
  // Rows are padded to 4 bytes: a cx of 33 needs 5 bytes and gets 8.
  const LONG stride = ((cx + 7) / 8 + 3) / 4 * 4;
  HSURF hsurf = EngCreateBitmap(SIZEL{cx, cy}, stride, BMF_1BPP, BMF_TOPDOWN | BMF_NOZEROINIT, bits);
  if (hsurf == nullptr) return nullptr;
  SURFOBJ* so = nullptr;
  if (EngAssociateSurface(hsurf, pdev.Engine, 0)) so = EngLockSurface(hsurf);
  // Reached when associating or locking failed; nothing is locked then, so deleting is enough.
  if (so == nullptr) {
    EngDeleteSurface(hsurf);
    return nullptr;
  }
  *phsurf = hsurf;
  return so;
}

void DeleteBitmapSurface(SURFOBJ* so, HSURF hsurf) {
  if (so != nullptr) EngUnlockSurface(so);
  if (hsurf != nullptr) EngDeleteSurface(hsurf);
}

}  // namespace qx71xpgd
