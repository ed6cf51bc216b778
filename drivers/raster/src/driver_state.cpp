/*
 * Keeps the one job state and the one lock of the process, and turns an engine handle or surface
 * into a PDEV after checking it. Neither JobState nor ClearJobState takes the lock, so the caller
 * must hold it, as StartDoc and EndDoc do. PdevFromSurface also notices an abort and can give a
 * surface without bits its page bitmap.
 */
#include <cstring>
#include <memory>

#include "geometry.h"
#include "pdev.h"

namespace qx71xpgd {

DriverJobState& JobState() {
  static DriverJobState state{};
  return state;
}

void ClearJobState() {
  // The remembered offset of a turned page belongs to the job too.
  std::memset(&JobState(), 0, sizeof(DriverJobState));
}

bool JobInProgress() { return JobState().PageSent || JobState().JobPages > 0; }

std::mutex& DriverLock() {
  static std::mutex lock;
  return lock;
}

char* TailSignatures(PdevCore& pdev) {
  return FaxBuild() ? static_cast<FaxPdev&>(pdev).TailSignature : static_cast<Pdev&>(pdev).TailSignature;
}

FaxWorkerBlock& WorkerOf(PdevCore& pdev) { return static_cast<FaxPdev&>(pdev).Worker; }

Pdev* CheckedPdev(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  // The size is compared before the tail tag is read, because the tail's place depends on the
  // build's layout.
  if (pdev == nullptr || std::memcmp(pdev->Signature, "Slot", 4) != 0 || pdev->Size != Column().pdevSize ||
      std::memcmp(TailSignatures(*pdev) + 4, "SDEV", 4) != 0)
    return nullptr;
  return pdev;
}

Pdev* PdevFromSurface(SURFOBJ* pso) {
  if (pso == nullptr) return nullptr;
  Pdev* pdev = CheckedPdev(reinterpret_cast<DHPDEV>(pso->dhsurf));
  if (pdev == nullptr) return nullptr;
  pdev->LastSurface = pso;
  // kAborted also stops the clip walks, and EndDoc takes the null answer as a cancelled job.
  if (EngCheckAbort(pso)) {
    pdev->Status |= kAborted;
    return nullptr;
  }
  const bool noBits = pso->pvBits == nullptr && pso->pvScan0 == nullptr && pso->lDelta == 0;
  // A 24-bit surface is not the 1-bit page: only its size is told.
  if (noBits && GraphicEnhanced(*pdev)) {
    pso->cjBits = static_cast<ULONG>(pdev->BitmapBytes);
  } else if (noBits && pdev->PageBitmap != nullptr) {
    pso->pvBits = pdev->PageBitmap;
    pso->pvScan0 = pdev->PageBitmap;
    pso->lDelta = pdev->Stride;
    pso->iBitmapFormat = BMF_1BPP;
    pso->cjBits = static_cast<ULONG>(pdev->BitmapBytes);
    pso->fjBitmap = BMF_TOPDOWN;
    pso->iType = STYPE_BITMAP;
    ++pso->iUniq;
  }
  return pdev;
}

}  // namespace qx71xpgd
