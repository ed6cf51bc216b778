/*
 * Loads box pages over HTTP through one shared transport, rebuilt from the current address and
 * port on each request, so a returned reference lasts only until the next.
 */
#include <memory>

#include "twain_datasource/network_settings.h"
#include "twain_datasource/scan_box.h"

namespace tavds {

bool FetchPageOverHttp(DWORD fileId, int page, const std::string& path) {
  return LoadBoxPage(NetworkBoxTransport(), fileId, page, path);
}

BoxTransport& NetworkBoxTransport() {
  static std::unique_ptr<HttpBoxTransport> transport;
  transport = std::make_unique<HttpBoxTransport>(GetServerAddress(), static_cast<int>(GetHttpPort()));
  return *transport;
}

}  // namespace tavds
