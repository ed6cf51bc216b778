#pragma once

// The device's cover page store as the editor uses it: list the slots, create (or replace) the
// cover page of one slot from a template's field layout, and send its page image. Each command
// writes its request and multipart head to files, posts them, keeps the answer in a file, reads it
// back with the XML DOM and decides on its code (600 is success). The files of a command that
// succeeded are deleted; those of a failed one stay for inspection until their work folder goes.
// Each command writes its steps to the trace log and times its waits on the clock it is given.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "leafwright/field_layout.h"
#include "platform/clock.h"

namespace leafwright {

class TraceLog;

inline constexpr std::int32_t kStoreCodeSuccess = 600;
inline constexpr char16_t kStoreCommandPath[] = u"/UPCMD.CGI";
inline constexpr char16_t kStoreImagePath[] = u"/UPDATA.CGI";

struct CoverPageAnswer {
  std::u16string codeText;
  std::int32_t code = 0;
  std::uint32_t serviceId = 0;
  std::uint32_t faxJobId = 0;
  std::uint32_t documentId = 0;
};

struct CoverPageEntry {
  std::int32_t slotId = 0;
  std::u16string name;
  std::u16string imagePath;  // the page image's path on the device's web server
  std::u16string timeStamp;  // shown as it comes
  bool operator==(const CoverPageEntry&) const = default;
};

// The device's HTTP port every command uses (0 is 80); the upload dialog sets it when it opens.
void SetStorePort(std::int32_t port);
std::int32_t StorePort();

// A folder of its own (mode 0700, a name no other process holds) in the temporary folder for the
// commands' files, made with the object and removed with everything in it when the object goes:
// editors side by side never share one, and nothing is left behind. Its path is empty when it
// could not be made.
class StoreWorkFolder {
 public:
  StoreWorkFolder();
  ~StoreWorkFolder();
  StoreWorkFolder(const StoreWorkFolder&) = delete;
  StoreWorkFolder& operator=(const StoreWorkFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The commands: 0 on success, non-zero on failure. `folder` holds the commands' files.
// The slots of the store, one entry a slot (5 slots, or 20 when an id above 5 is stored).
int ListCoverPages(const std::filesystem::path& folder, const std::u16string& host,
                   std::vector<CoverPageEntry>& entries, TraceLog& trace,
                   platform::Clock& clock = platform::SystemClock());
int ListCoverPages(const std::filesystem::path& folder, const std::u16string& host,
                   std::vector<CoverPageEntry>& entries);
// Creates the cover page of the layout's slot; the device's service id for the page image.
int CreateCoverPage(const std::filesystem::path& folder, const std::u16string& host, const FieldLayout& layout,
                    std::uint32_t& serviceId, TraceLog& trace, platform::Clock& clock = platform::SystemClock());
int CreateCoverPage(const std::filesystem::path& folder, const std::u16string& host, const FieldLayout& layout,
                    std::uint32_t& serviceId);
// Sends the page image file of the cover page the service id names.
int SendCoverPageImage(const std::filesystem::path& folder, const std::u16string& host,
                       const std::filesystem::path& imageFile, std::uint32_t serviceId, TraceLog& trace,
                       platform::Clock& clock = platform::SystemClock());
int SendCoverPageImage(const std::filesystem::path& folder, const std::u16string& host,
                       const std::filesystem::path& imageFile, std::uint32_t serviceId);

// The request documents saved to `dataFile`: 0, or -1 when nothing could be saved.
int EncodeCreateRequest(const std::filesystem::path& dataFile, const FieldLayout& layout);
int EncodeListRequest(const std::filesystem::path& dataFile);

// Reads the answer of a create or image command: 0 when it is a document with a "RESPONSE" that
// holds a "CODE" (or "CORD"); the code decides the command.
int DecodeAnswer(const std::filesystem::path& answerFile, CoverPageAnswer& answer);
// Reads the answer of the list command: 0 when it is a document with a "CODE" (or "CORD"); every
// "COVERPAGE" with an id other than 0, in document order.
int DecodeListAnswer(const std::filesystem::path& answerFile, std::vector<CoverPageEntry>& entries, std::int32_t& code);
// The same over answer bytes.
int DecodeAnswerBytes(std::span<const std::uint8_t> bytes, CoverPageAnswer& answer);
int DecodeListAnswerBytes(std::span<const std::uint8_t> bytes, std::vector<CoverPageEntry>& entries,
                          std::int32_t& code);

// The slots of the store from the entries read: ids 1 to 5, or to 20 when an id above 5 was read;
// the first entry of an id fills its slot, a slot without one has only its id.
std::vector<CoverPageEntry> StoreSlots(const std::vector<CoverPageEntry>& entries);

// Whether an image path from the device may be requested: it starts with "/" and holds no blank
// or control character.
bool IsRequestableImagePath(std::u16string_view path);

}  // namespace leafwright
