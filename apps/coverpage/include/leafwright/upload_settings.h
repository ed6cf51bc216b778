#pragma once

// The device the upload goes to, kept by the editor for the whole run: the address text and HTTP
// port the address dialog accepted, stored in the editor's application profile (section "Server"), and the
// page image file the last upload rendering wrote.
#include <cstdint>
#include <filesystem>
#include <string>

namespace leafwright {

struct UploadServerState {
  std::u16string address;  // empty until an address was accepted
  std::uint16_t port = 80;
  std::filesystem::path imagePath;  // the page image the upload sends; empty before a rendering
};

UploadServerState& UploadServer();

// Reads ("IP Address", "HTTP Port" with 80 as default) or writes the device address and port.
void ServerSettings(bool store);

// A new unique file name ending in ".tif" in a work folder (no file is left under it); empty when
// none could be made.
std::filesystem::path NewImageFileName(const std::filesystem::path& folder);

}  // namespace leafwright
