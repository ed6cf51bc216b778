// The scan box commands on "/ScanBox.cgi" (JOB documents of TYPE STORAGE with the request
// parameter "version" 2) and the page images on "/loadimg.cgi". Answers put CODE first;
// identifiers, attributes and sizes are upper-case hexadecimal, page numbers and counts decimal.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

#include "devicesim/command_answers.h"
#include "devicesim/protocols.h"
#include "devicesim/request_password.h"
#include "devicesim/scan_box.h"

namespace devicesim {
namespace {

constexpr const char* kScanBoxPath = "/ScanBox.cgi";
constexpr const char* kLoadImagePath = "/loadimg.cgi";

// Eight digits, zero-padded: 0x1A becomes "0000001A". That and the terminator fit the 12-byte
// buffer.
std::string Hex(std::uint32_t value) {
  char text[12];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// The whole text must be one number that fits 32 bits. In base 16 "1f" gives 31, while an empty
// text, "0x1F", "-1" and "1F " give nullopt, because from_chars stops early or reports an error.
std::optional<std::uint32_t> Number(std::string_view text, int base) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The STORAGE element's children, or an empty element when the command has none.
const Element& Storage(const CommandDocument& document) {
  // Static, so the reference returned stays valid after the call; callers can then ask for
  // children without a null check.
  static const Element kEmpty;
  const Element* storage = document.param ? document.param->Child("STORAGE") : nullptr;
  return storage ? *storage : kEmpty;
}

// The scrambled form of a password: 64 upper-case hexadecimal digits.
bool IsScrambledForm(std::string_view text) {
  return text.size() == 64 && text.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

// The box password a command carries: in its scrambled form under the key of the request's Date
// header, as a client marks it over HTTP (nothing when it does not unscramble), or as it stands
// (over USB, where no key is set, and from clients that send it plain).
std::optional<std::string> Password(const Request& request, const Element& storage) {
  const Element* password = storage.Child("PASSWORD");
  if (!password) return std::nullopt;
  if (IsScrambledForm(password->text)) return RequestPassword(request, *password);
  return password->text;
}

Answer Code(int code) { return XmlAnswer(CodeResponse(code)); }

void AddFolderEntry(Element& response, const BoxFolder& folder) {
  Element& entry = response.Add("FOLDER");
  entry.Add("ATTRIBUTE", Hex(folder.attribute));
  entry.Add("FOLDERID", Hex(folder.folderId));
  entry.Add("FOLDERNAME", folder.name);
}

// Without FOLDERID it lists the root's folders and asks for no password; with one, it lists that
// folder's own subfolders and documents. Only one level is listed: a client asks again with a
// subfolder's id to go deeper.
Answer List(const Element& storage, const std::optional<std::string>& password, ScanBox& box) {
  Element response = CodeResponse(kBoxOk);
  if (!storage.Child("FOLDERID")) {
    if (!box.rootName.empty()) response.Add("ROOTNAME", box.rootName);
    for (const BoxFolder& folder : box.folders) AddFolderEntry(response, folder);
    return XmlAnswer(response);
  }
  const auto id = Number(storage.ChildText("FOLDERID"), 16);
  const BoxFolder* folder = id ? box.FindFolder(*id) : nullptr;
  if (!folder) return Code(kBoxNoSuchFile);
  // Checked before any entry is added, and Code builds a new answer, so a refusal carries no names
  // from the folder.
  if (const int code = CheckBoxPassword(*folder, password); code != kBoxOk) return Code(code);
  for (const BoxFolder& child : folder->folders) AddFolderEntry(response, child);
  for (const BoxDocument& document : folder->documents) {
    Element& entry = response.Add("FILE");
    entry.Add("ATTRIBUTE", Hex(document.attribute));
    entry.Add("FILEID", Hex(document.fileId));
    entry.Add("FILENAME", document.name);
    entry.Add("TIMESTAMP", document.timestamp);
    // listedPages, when set, overrides the real count in the listing alone: with 3 pages and
    // listedPages 5 this says 5, yet FindBoxPage still finds no page 4.
    entry.Add("PAGES", std::to_string(document.listedPages.value_or(static_cast<int>(document.pages.size()))));
    entry.Add("IMAGEFORMAT", std::to_string(document.imageFormat));
  }
  return XmlAnswer(response);
}

Answer ImageInfo(const Element& storage, const std::optional<std::string>&, ScanBox& box) {
  // Tells a malformed page number from one that doesn't exist: "x" ends here, while "0" or a
  // number past the last page is left to FindBoxPage and gives kBoxNoSuchFile.
  if (!IsBoxPageNumber(storage.ChildText("PAGE"))) return Code(kBoxInvalidString);
  const BoxPage* page = FindBoxPage(box, storage.ChildText("FILEID"), storage.ChildText("PAGE"));
  if (!page) return Code(kBoxNoSuchFile);
  Element response = CodeResponse(kBoxOk);
  response.Add("XPIXEL", std::to_string(page->width));
  response.Add("YPIXEL", std::to_string(page->height));
  response.Add("XRESOLUTION", std::to_string(page->xDpi));
  response.Add("YRESOLUTION", std::to_string(page->yDpi));
  return XmlAnswer(response);
}

Answer Delete(const Element& storage, const std::optional<std::string>&, ScanBox& box) {
  const auto id = Number(storage.ChildText("FILEID"), 16);
  BoxFolder* holder = nullptr;
  const BoxDocument* document = id ? box.FindDocument(*id, &holder) : nullptr;
  if (!document) return Code(kBoxNoSuchTarget);
  if (!(document->attribute & kBoxDeletable)) return Code(kBoxCannotDelete);
  // The comparison uses *id because document points into the container being changed; document
  // must not be used after this line.
  std::erase_if(holder->documents, [&](const BoxDocument& each) { return each.fileId == *id; });
  return Code(kBoxOk);
}

// FOLDERID names the folder, or with FILENAME the document of that file id.
Answer Rename(const Element& storage, const std::optional<std::string>& password, ScanBox& box) {
  const auto id = Number(storage.ChildText("FOLDERID"), 16);
  // The presence of FILENAME decides the kind, so at most one of folder and document below is set,
  // and holder matters only for a document.
  const bool isDocument = storage.Child("FILENAME") != nullptr;
  const std::string name = storage.ChildText(isDocument ? "FILENAME" : "FOLDERNAME");
  BoxFolder* holder = nullptr;
  BoxFolder* folder = id && !isDocument ? box.FindFolder(*id) : nullptr;
  BoxDocument* document = id && isDocument ? box.FindDocument(*id, &holder) : nullptr;
  if (!folder && !document) return Code(kBoxNoSuchTarget);
  const std::uint32_t attribute = folder ? folder->attribute : document->attribute;
  if (!(attribute & kBoxRenamable)) return Code(kBoxCannotDelete);
  // For a document, the password checked is that of the folder holding it. The name is changed
  // only after both this and CheckBoxName pass, so a refused rename leaves the box as it was.
  if (const int code = CheckBoxPassword(folder ? *folder : *holder, password); code != kBoxOk) return Code(code);
  if (const int code = CheckBoxName(name); code != kBoxOk) return Code(code);
  (folder ? folder->name : document->name) = name;
  return Code(kBoxOk);
}

// The first part named version decides; a "2" in a later part of that name is not looked at.
bool HasVersion2(const Request& request) {
  for (const FormPart& part : request.parts)
    if (part.name == "version") return part.content == "2";
  return false;
}

using BoxCommand = Answer (*)(const Element& storage, const std::optional<std::string>& password, ScanBox&);

// Wraps a box command as a route handler. The document's kind and type are tested before the
// version, and the command then runs inside device.Update, so pointers into the scan box must be
// used up before it returns.
CommandHandler BoxHandler(BoxCommand command) {
  return [command](const Request& request, const CommandDocument& document, Device& device) {
    if (document.kind != DocumentKind::Job || document.type != "STORAGE") return UnknownCommandAnswer(document.kind);
    if (!HasVersion2(request)) return TextAnswer(400, "the request parameter version 2 is missing");
    const Element& storage = Storage(document);
    const std::optional<std::string> password = Password(request, storage);
    return device.Update([&](DeviceState& state) { return command(storage, password, state.scanBox); });
  };
}

Answer LoadImage(const Request& request, Device& device) {
  return device.Update([&](DeviceState& state) {
    int imageFormat = 0;
    const BoxPage* page = FindBoxPage(state.scanBox, QueryValue(request.target, "FileID"),
                                      QueryValue(request.target, "PageNumber"), &imageFormat);
    if (!page) return TextAnswer(404, "no such page");
    Answer answer;
    answer.headers.emplace_back("Content-Type", imageFormat == 0 ? "image/tiff" : "image/jpeg");
    // Copied while still inside Update, since page points into the device's state.
    answer.body = page->bytes;
    return answer;
  });
}

}  // namespace

// fileId is hexadecimal and pageNumber decimal, counted from 1: in a two-page document "1" is
// pages[0], and "0" and "3" give nullptr. imageFormat is written only on success. The result
// points into the box, so it lasts only until the documents or pages change.
const BoxPage* FindBoxPage(ScanBox& box, std::string_view fileId, std::string_view pageNumber, int* imageFormat) {
  const auto id = Number(fileId, 16);
  const auto page = Number(pageNumber, 10);
  BoxDocument* document = id ? box.FindDocument(*id) : nullptr;
  if (!document || !page || *page < 1 || *page > document->pages.size()) return nullptr;
  if (imageFormat) *imageFormat = document->imageFormat;
  return &document->pages[*page - 1];
}

bool IsBoxPageNumber(std::string_view text) { return Number(text, 10).has_value(); }

// GETFILE and GETDATA have no route here; UsbPort answers them itself before it turns to the
// routes.
void RegisterScanBox(RouteTable& routes) {
  routes.AddCommand(kScanBoxPath, "LIST", BoxHandler(List));
  routes.AddCommand(kScanBoxPath, "GETIMAGEINFO", BoxHandler(ImageInfo));
  routes.AddCommand(kScanBoxPath, "DELETE", BoxHandler(Delete));
  routes.AddCommand(kScanBoxPath, "RENAME", BoxHandler(Rename));
  Route loadImage;
  loadImage.method = "GET";
  loadImage.path = kLoadImagePath;
  loadImage.body = RouteBody::Raw;
  loadImage.handler = LoadImage;
  routes.Add(std::move(loadImage));
}

}  // namespace devicesim
