#include "twain_datasource/network_settings.h"
#include "twain_datasource/scan_box.h"

namespace tavds {

bool FetchPageOverHttp(DWORD fileId, int page, const std::string& path) {
  return LoadImageRequest(GetServerAddress(), static_cast<int>(GetHttpPort()), fileId, page, path);
}

}  // namespace tavds
