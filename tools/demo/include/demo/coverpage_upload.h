#pragma once

// A cover page template put into a device's cover page store the way the editor's upload dialog
// does it, without the dialog: the template's field layout created in a slot, its page drawn as
// the upload draws it (captions in, field texts out) and coded as a fax page image, and that image
// sent for the service id the device gave the slot.
#include <cstdint>
#include <filesystem>
#include <string>

namespace leafwright {
class CDrawDoc;
}

namespace demo {

// The demo's sample template: a title, captions with the recipient's and the sender's fields
// beside them, the subject, page count and date fields, and a comment box.
void MakeSampleTemplate(leafwright::CDrawDoc& document);

struct UploadResult {
  std::string error;  // empty on success: what failed otherwise
  std::uint32_t serviceId = 0;
  std::u16string templateName;
  std::size_t fieldCount = 0;
};

// Uploads the document (its template name from its path) into `slot` of the store of the device
// at host:port (a QGuiApplication must exist: the page is drawn with Qt).
UploadResult UploadTemplate(leafwright::CDrawDoc& document, const std::u16string& host, std::int32_t port,
                            std::int32_t slot);

}  // namespace demo
