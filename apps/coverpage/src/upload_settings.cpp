#include "leafwright/upload_settings.h"

#include "platform/profile.h"
#include "platform/text.h"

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
    WritePrivateProfileStringW(kSection, kAddressKey, server.address.c_str(), kEditorProfile);
    WritePrivateProfileStringW(kSection, kPortKey, platform::Utf8ToWide(std::to_string(server.port)).c_str(),
                               kEditorProfile);
    return;
  }
  char16_t address[256] = {};
  GetPrivateProfileStringW(kSection, kAddressKey, u"", address, 256, kEditorProfile);
  server.address = address;
  server.port = static_cast<std::uint16_t>(GetPrivateProfileIntW(kSection, kPortKey, 80, kEditorProfile));
}

}  // namespace leafwright
