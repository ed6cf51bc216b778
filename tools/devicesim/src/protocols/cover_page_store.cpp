// The cover page store of the device, as the cover page editor and the fax send program use it:
// LIST, CREATE on "/UPCMD.CGI", the page image sent on "/UPDATA.CGI" (SEND_IMAGE) and served at
// the slot's IMAGEPATH, and kept as a PNG beside the received jobs when asked. Refusals answer a
// CODE of the store's table (README); the store's faults in the device state answer another
// CODE, or name the code element "CORD".
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>

#include "devicesim/command_answers.h"
#include "devicesim/page_image.h"
#include "devicesim/protocols.h"
#include "devicesim/request_body.h"
#include "jbigstrip/jbig_strip.h"
#include "memory_tiff.h"

namespace devicesim {
namespace {

constexpr const char* kCommandPath = "/UPCMD.CGI";
constexpr const char* kImagePath = "/UPDATA.CGI";

// The store's answer codes.
constexpr int kStoreSuccess = 600;
constexpr int kStoreNotCoverPage = 601;   // TYPE not COVERPAGE, or no PARAM / COVERPAGE
constexpr int kStoreBadSlot = 602;        // COVERPAGEID not 1 to 20
constexpr int kStoreNoName = 603;         // no NAME
constexpr int kStoreNoGroup = 604;        // ADDRESSEEINFO, MESSAGEINFO or SENDERINFO missing
constexpr int kStoreBadField = 605;       // a field the device cannot place
constexpr int kStoreBadServiceId = 606;   // serviceid not 8 lower-case hex digits, or not waiting
constexpr int kStoreBadPageNumber = 607;  // pagenumber not 1
constexpr int kStoreBadImage = 608;       // binfile not one 1-bit 1728 x 2332 page
constexpr int kStoreMissingPart = 609;    // serviceid, pagenumber or binfile missing

constexpr int kFirstSlot = 1;
constexpr int kLastSlot = 20;
constexpr std::uint32_t kImageWidth = 1728;
constexpr std::uint32_t kImageHeight = 2332;

const std::set<std::string, std::less<>> kKeywords = {
    "NAME",       "COMPANY",  "SECTION",     "ZIPCODE", "ADDRESS", "TELEPHONENUMBER", "FAXNUMBER",
    "SUBADDRESS", "PASSWORD", "MAILADDRESS", "COMMENT", "SUBJECT", "PAGES",           "TIMESTAMP"};
const char* const kGroups[] = {"ADDRESSEEINFO", "MESSAGEINFO", "SENDERINFO"};

std::string ImagePathOf(int slot) { return "/coverpage/" + std::to_string(slot) + ".tif"; }
std::string PictureNameOf(int slot) { return "coverpage-" + std::to_string(slot) + ".png"; }

// The answer of the store: the code (or the fault's code) and what follows it.
Element StoreResponse(int code, const DeviceState& state) {
  Element response("RESPONSE");
  response.Add(state.coverPageCodeAsCord ? "CORD" : "CODE",
               std::to_string(state.coverPageFaultCode != 0 ? state.coverPageFaultCode : code));
  return response;
}

std::string Hex8(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

std::string Now() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &utc);
  return text;
}

// A decimal number of up to 9 digits with an optional "-".
std::optional<int> Number(const Element* element) {
  if (!element || element->text.empty() || element->text.size() > 10) return std::nullopt;
  std::size_t i = element->text[0] == '-' ? 1 : 0;
  if (i == element->text.size()) return std::nullopt;
  int value = 0;
  for (; i < element->text.size(); ++i) {
    if (element->text[i] < '0' || element->text[i] > '9') return std::nullopt;
    value = value * 10 + (element->text[i] - '0');
  }
  return element->text[0] == '-' ? -value : value;
}

bool ReadPair(const Element& field, std::string_view name, int& x, int& y) {
  const Element* pair = field.Child(name);
  const auto px = pair ? Number(pair->Child("X")) : std::nullopt;
  const auto py = pair ? Number(pair->Child("Y")) : std::nullopt;
  if (!px || !py) return false;
  x = *px;
  y = *py;
  return true;
}

Answer CoverPageList(const CommandDocument& document, const DeviceState& state) {
  const std::string which = document.ParamText("COVERPAGE");
  if (document.kind != DocumentKind::Job || document.type != "COVERPAGE" || (which != ".@" && which != "."))
    return UnknownCommandAnswer(document.kind);
  Element response = StoreResponse(kStoreSuccess, state);
  for (const CoverPageSlot& slot : state.coverPages) {
    Element& page = response.Add("COVERPAGE");
    page.Add("COVERPAGEID", std::to_string(slot.id));
    page.Add("NAME", slot.name);
    const auto content = state.coverPageContents.find(slot.id);
    if (content == state.coverPageContents.end()) continue;
    if (!content->second.image.empty()) page.Add("IMAGEPATH", ImagePathOf(slot.id));
    page.Add("TIMESTAMP", content->second.timestamp);
  }
  return XmlAnswer(response);
}

// The CREATE's slot with its layout, or the code that refuses it.
int ReadCreate(const CommandDocument& document, CoverPageSlot& slot, CoverPageContent& content) {
  const Element* page = document.param ? document.param->Child("COVERPAGE") : nullptr;
  if (document.kind != DocumentKind::Job || document.type != "COVERPAGE" || !page) return kStoreNotCoverPage;
  const auto id = Number(page->Child("COVERPAGEID"));
  if (!id || *id < kFirstSlot || *id > kLastSlot) return kStoreBadSlot;
  const Element* name = page->Child("NAME");
  if (!name) return kStoreNoName;
  slot.id = *id;
  slot.name = name->text;
  for (const char* groupName : kGroups) {
    const Element* group = page->Child(groupName);
    if (!group) return kStoreNoGroup;
    for (const Element& field : group->children) {
      CoverPageField read;
      read.group = groupName;
      read.keyword = field.name;
      read.align = field.ChildText("ALLIGN");
      if (!kKeywords.contains(field.name) || !ReadPair(field, "POSITION", read.x, read.y) ||
          !ReadPair(field, "SIZE", read.width, read.height) || !ReadPair(field, "FONTSIZE", read.fontX, read.fontY) ||
          (read.align != "LEFT" && read.align != "CENTER" && read.align != "RIGHT"))
        return kStoreBadField;
      content.layout.push_back(std::move(read));
    }
  }
  return kStoreSuccess;
}

Answer Create(const CommandDocument& document, DeviceState& state) {
  CoverPageSlot slot;
  CoverPageContent content;
  const int code = ReadCreate(document, slot, content);
  if (code != kStoreSuccess || state.coverPageFaultCode != 0) return XmlAnswer(StoreResponse(code, state));
  content.timestamp = Now();
  state.coverPageContents[slot.id] = std::move(content);
  auto stored = std::find_if(state.coverPages.begin(), state.coverPages.end(),
                             [&](const CoverPageSlot& s) { return s.id == slot.id; });
  if (stored == state.coverPages.end()) stored = state.coverPages.insert(state.coverPages.end(), CoverPageSlot{});
  *stored = std::move(slot);
  const std::uint32_t serviceId = state.nextCoverPageServiceId++;
  std::erase_if(state.pendingCoverPageImages, [&](const auto& pending) { return pending.second == stored->id; });
  state.pendingCoverPageImages[serviceId] = stored->id;
  Element response = StoreResponse(kStoreSuccess, state);
  response.Add("SERVICEID", Hex8(serviceId));
  response.Add("FAXJOBID", Hex8(0));
  response.Add("DOCUMENTID", Hex8(std::uint32_t(stored->id)));
  return XmlAnswer(response);
}

// The page of a file that is one 1-bit page of 1728 x 2332 the device decodes, and its
// compression; nothing for any other file.
std::optional<PageImage> DecodeImage(const std::string& file, int& compression) {
  try {
    MemoryTiff memory{file};
    const PageLimits limits;
    struct Close {
      void operator()(TIFF* tiff) const { TIFFClose(tiff); }
    };
    std::unique_ptr<TIFF, Close> tiff(memory.Open("r", limits));
    if (!tiff || TIFFNumberOfDirectories(tiff.get()) != 1) return std::nullopt;
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 1, samples = 1, coding = 1;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &coding);
    if (width != kImageWidth || height != kImageHeight || bits != 1 || samples != 1) return std::nullopt;
    compression = coding;
    if (coding == 9) {  // JBIG (ITU-T T.82), which libtiff does not decode
      if (TIFFNumberOfStrips(tiff.get()) != 1) return std::nullopt;
      const tmsize_t size = TIFFRawStripSize(tiff.get(), 0);
      if (size <= 0 || std::size_t(size) > file.size()) return std::nullopt;
      std::vector<std::uint8_t> strip(static_cast<std::size_t>(size));
      if (TIFFReadRawStrip(tiff.get(), 0, strip.data(), size) != size) return std::nullopt;
      PageImage page{width, height, jbigstrip::DecodeJbigStrip(strip, width, height)};
      for (std::uint8_t& byte : page.rows) byte = static_cast<std::uint8_t>(~byte);  // JBIG codes black as 1
      return page;
    }
    tiff.reset();
    auto pages = DecodeTiffPages(file, limits);
    if (pages.size() != 1) return std::nullopt;
    return std::move(pages.front());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool IsServiceIdText(const std::string& text) {
  if (text.size() != 8) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Keeps the page as a PNG for a person to look at; a picture that cannot be written is told on
// standard error and changes nothing of the store's answer.
void KeepPicture(const PageImage& page, const std::filesystem::path& file) {
  try {
    WritePng(page, file);
  } catch (const std::exception& failure) {
    std::cerr << "devicesim: cover page picture: " << failure.what() << "\n";
  }
}

Answer SendImage(const Request& request, Device& device, const std::filesystem::path& pictureFolder) {
  std::string error;
  const auto body = ParseRequestBody(request.Header("Content-Type"), request.body, error);
  if (!body) return TextAnswer(400, error);
  const FormPart* service = body->Part("serviceid");
  const FormPart* page = body->Part("pagenumber");
  const FormPart* image = body->Part("binfile");
  int code = kStoreSuccess;
  int compression = 0;
  std::optional<PageImage> decoded;
  if (!service || !page || !image) {
    code = kStoreMissingPart;
  } else if (page->content != "1") {
    code = kStoreBadPageNumber;
  } else if (!IsServiceIdText(service->content)) {
    code = kStoreBadServiceId;
  } else if (!(decoded = DecodeImage(image->content, compression))) {
    code = kStoreBadImage;
  }
  return device.Update([&](DeviceState& state) {
    if (code != kStoreSuccess || state.coverPageFaultCode != 0) return XmlAnswer(StoreResponse(code, state));
    const auto pending = state.pendingCoverPageImages.find(std::uint32_t(std::stoul(service->content, nullptr, 16)));
    const auto content = pending == state.pendingCoverPageImages.end() ? state.coverPageContents.end()
                                                                       : state.coverPageContents.find(pending->second);
    if (content == state.coverPageContents.end()) return XmlAnswer(StoreResponse(kStoreBadServiceId, state));
    content->second.image = image->content;
    content->second.imageCompression = compression;
    // Under the device's lock, so the picture is always the slot's latest page.
    if (!pictureFolder.empty()) KeepPicture(*decoded, pictureFolder / PictureNameOf(content->first));
    state.pendingCoverPageImages.erase(pending);
    return XmlAnswer(StoreResponse(kStoreSuccess, state));
  });
}

Route SendImageRoute(std::filesystem::path pictureFolder) {
  Route send;
  send.path = kImagePath;
  send.body = RouteBody::Raw;
  send.handler = [pictureFolder = std::move(pictureFolder)](const Request& request, Device& device) {
    return SendImage(request, device, pictureFolder);
  };
  return send;
}

}  // namespace

void RegisterCoverPageStore(RouteTable& routes) {
  routes.AddCommand(kCommandPath, "LIST", [](const Request&, const CommandDocument& document, Device& device) {
    return device.Read([&](const DeviceState& state) { return CoverPageList(document, state); });
  });
  routes.AddCommand(kCommandPath, "CREATE", [](const Request&, const CommandDocument& document, Device& device) {
    return device.Update([&](DeviceState& state) { return Create(document, state); });
  });
  routes.Add(SendImageRoute({}));
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    Route image;
    image.method = "GET";
    image.path = ImagePathOf(slot);
    image.body = RouteBody::Raw;
    image.handler = [slot](const Request&, Device& device) {
      return device.Read([&](const DeviceState& state) {
        const auto content = state.coverPageContents.find(slot);
        if (content == state.coverPageContents.end() || content->second.image.empty())
          return TextAnswer(404, "no page image");
        return Answer{200, {{"Content-Type", "image/tiff"}}, content->second.image};
      });
    };
    routes.Add(std::move(image));
  }
}

void KeepCoverPagePictures(RouteTable& routes, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  routes.Add(SendImageRoute(folder));
}

}  // namespace devicesim
