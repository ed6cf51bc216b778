#include "pdev_halftone.h"

#include <memory>
#include <new>

namespace qx71xpgd {

// The PDEV is a plain zero-filled record, so it keeps the table through a pointer to this.
struct HalftoneHolder {
  std::shared_ptr<const HalftoneTable> table;
};

void BuildPdevHalftone(Pdev& pdev) {
  auto table = BuildHalftoneTable(pdev.Resolved.Dither);
  if (pdev.Halftone == nullptr) pdev.Halftone = new HalftoneHolder;
  pdev.Halftone->table = std::move(table);
}

const HalftoneTable& PdevHalftone(Pdev& pdev) {
  if (pdev.Halftone == nullptr || pdev.Halftone->table == nullptr) BuildPdevHalftone(pdev);
  return *pdev.Halftone->table;
}

void ReleasePdevHalftone(Pdev& pdev) {
  delete pdev.Halftone;
  pdev.Halftone = nullptr;
}

}  // namespace qx71xpgd
