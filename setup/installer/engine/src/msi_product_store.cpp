/*
 * Forwards the product state query to the MSI library and hands its UINT error back as a LONG.
 */
#include "rollout/msi_product_store.h"

namespace rollout {

DWORD MsiProductStore::GetProductState(const std::u16string& package, const std::u16string& productCode, LONG& error) {
  UINT code = 0;
  const DWORD state = msi_.GetProductState(package, productCode, &code);
  error = static_cast<LONG>(code);
  return state;
}

}  // namespace rollout
