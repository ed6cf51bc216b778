/*
 * Keeps the upload server's settings in one process-wide object, loads and saves its address and
 * port through the application profile, and makes names for image files.
 */
#include "leafwright/upload_settings.h"

#include <unistd.h>

#include "leafwright/app_profile.h"

namespace leafwright {

namespace {
constexpr char16_t kSection[] = u"Server";
constexpr char16_t kAddressKey[] = u"IP Address";
constexpr char16_t kPortKey[] = u"HTTP Port";
}  // namespace

UploadServerState& UploadServer() {
  static UploadServerState state;
  return state;
}

void ServerSettings(bool store) {
  UploadServerState& server = UploadServer();
  if (store) {
    WriteProfileString(kSection, kAddressKey, server.address);
    WriteProfileInt(kSection, kPortKey, server.port);
    return;
  }
  server.address = ProfileString(kSection, kAddressKey, u"");
  server.port = static_cast<std::uint16_t>(ProfileInt(kSection, kPortKey, 80));
}

std::filesystem::path NewImageFileName(const std::filesystem::path& folder) {
  if (folder.empty()) return {};
  std::string pattern = (folder / "ImgXXXXXX.tif").string();
  // The 4 is the length of ".tif", the suffix after the X's. The file made to find a unique name
  // is closed and deleted again, so the caller gets a name without a file.
  const int fd = ::mkstemps(pattern.data(), 4);
  if (fd < 0) return {};
  ::close(fd);
  std::filesystem::path name = pattern;
  std::error_code ignored;
  std::filesystem::remove(name, ignored);
  return name;
}

}  // namespace leafwright
