// The manual list and the handlers of plain, PDF and HTML documents.
#include "rollout/manual.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "path_text.h"
#include "platform/atomic_file.h"
#include "platform/text.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

// A description file is a few lines; anything larger is not one.
constexpr std::size_t kMaxDescriptionBytes = 1u << 20;
// PDF metadata is looked for in passes of 1024, 2048 ... bytes while the size stays below this.
constexpr std::size_t kFirstPdfPass = 1024;
// The last pass reads 32768 bytes, as the next doubling, 65536, is above this limit.
constexpr std::size_t kPdfPassLimit = 65535;

// The extension is compared with its dot and without regard to case.
bool HasExtension(const std::u16string& extension, std::initializer_list<std::u16string_view> wanted) {
  return std::any_of(wanted.begin(), wanted.end(),
                     [&](std::u16string_view one) { return platform::CompareNoCase(extension, one) == 0; });
}

// UTF-16 little-endian bytes as text, without conversion.
std::u16string Utf16Le(const std::string& bytes) {
  // An odd last byte is dropped. A byte order mark stays as a character, which does no harm
  // because the headers are searched for.
  std::u16string text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return text;
}

// Gives every handler type a creating function of the same signature, so that a plain table can
// hold them.
template <class Handler>
std::unique_ptr<CManualFileHandler> Make() {
  return std::make_unique<Handler>();
}

// The extensions listed, in the order tried.
const struct {
  std::u16string_view extension;
  std::unique_ptr<CManualFileHandler> (*make)();
} kHandlers[] = {
    {u".pdf", Make<CPDFFileHandler>},  {u".html", Make<CHTMLFileHandler>},  {u".htm", Make<CHTMLFileHandler>},
    {u".lnk", Make<CLinkFileHandler>}, {u".txt", Make<CManualFileHandler>}, {u".rtf", Make<CManualFileHandler>},
};

}  // namespace

// Starts with Reset, so after a failure the handler holds no path, and ReadDescription and Open
// then fail too.
HRESULT CManualFileHandler::SetFile(const std::u16string& file) {
  Reset();
  if (file.empty()) return E_INVALIDARG;
  std::error_code error;
  if (!fs::exists(PathOf(file), error)) return E_FAIL;
  path = file;
  extension = TextOf(PathOf(file).extension());
  return 0;
}

void CManualFileHandler::Reset() {
  path.clear();
  extension.clear();
  title.clear();
  contents.clear();
  fontSize = -1;
}

HRESULT CManualFileHandler::ReadDescription() {
  std::string bytes;
  // The description file's name is the manual's full name with .ini added: guide.pdf has
  // guide.pdf.ini.
  if (path.empty() || platform::ReadWholeFile(PathOf(path + u".ini"), bytes, kMaxDescriptionBytes)) return E_FAIL;
  return ParseManualDescription(Utf16Le(bytes), title, contents, fontSize);
}

HRESULT CManualFileHandler::Open() { return path.empty() ? E_FAIL : ManualOpenCommand(path); }

HRESULT CPDFFileHandler::SetFile(const std::u16string& file) {
  const HRESULT result = CManualFileHandler::SetFile(file);
  if (FAILED(result)) return result;
  if (HasExtension(extension, {u".pdf"})) return result;
  Reset();
  return E_FAIL;
}

// The description file goes first. Its results 0 and 1 are both final, 1 meaning that it gives no
// font size; the PDF itself is searched only after a failure.
HRESULT CPDFFileHandler::ReadDescription() {
  const HRESULT described = CManualFileHandler::ReadDescription();
  if (described == 0 || described == 1) return described;
  std::ifstream pdf(PathOf(path), std::ios::binary);
  if (!pdf) return described;
  bool titleFound = false, descriptionFound = false;
  for (std::size_t size = kFirstPdfPass; size <= kPdfPassLimit; size *= 2) {
    std::string buffer(size, '\0');
    // A file shorter than the pass leaves the stream in a failed state, which would make the next
    // seek and read fail.
    pdf.clear();
    pdf.seekg(0);
    pdf.read(buffer.data(), static_cast<std::streamsize>(size));
    // Holds the result of the latest search in this pass: 1, a value not complete so far, leads on
    // to a larger pass, while a failure ends the search.
    HRESULT last = 1;
    // A value already found is not searched for again in later passes.
    if (!titleFound) {
      last = ExtractXmpValue(buffer, u"<dc:title>", u"</dc:title>", title);
      titleFound = last == 0;
    }
    if (!descriptionFound) {
      last = ExtractXmpValue(buffer, u"<dc:description>", u"</dc:description>", contents);
      descriptionFound = last == 0;
    }
    if (titleFound && descriptionFound) return 0;
    if (FAILED(last)) return last;
  }
  return E_FAIL;
}

HRESULT CHTMLFileHandler::SetFile(const std::u16string& file) {
  const HRESULT result = CManualFileHandler::SetFile(file);
  if (FAILED(result)) return result;
  if (HasExtension(extension, {u".html", u".htm"})) return result;
  Reset();
  return E_FAIL;
}

// Lists the manuals found directly in the manual folder. A folder that cannot be read ends the
// loop and leaves the list empty or short, and the result is still 0.
HRESULT CManualManager::Build(ManualBuildProgress* progress, int steps) {
  handlers_.clear();
  const int start = progress ? progress->GetPos() : 0;
  int advanced = 0;
  const std::u16string folder = GetManualFolder();
  std::error_code error;
  for (fs::directory_iterator it(PathOf(folder), error), end; !error && it != end; it.increment(error)) {
    const std::u16string name = TextOf(it->path().filename());
    const std::u16string extension = TextOf(it->path().extension());
    const auto kind = std::find_if(std::begin(kHandlers), std::end(kHandlers), [&](const auto& entry) {
      return platform::CompareNoCase(extension, entry.extension) == 0;
    });
    if (kind == std::end(kHandlers)) continue;
    std::unique_ptr<CManualFileHandler> handler = kind->make();
    // The two names are joined as they are, so the folder must end with a separator. A file its
    // handler refuses, such as a link without a usable target, is left out.
    if (FAILED(handler->SetFile(folder + name))) continue;
    // Directory order is unspecified, so each handler is inserted by path, which keeps the list
    // sorted; this comparison does respect case.
    const auto place =
        std::upper_bound(handlers_.begin(), handlers_.end(), handler->path,
                         [](const std::u16string& path, const auto& listed) { return path < listed->path; });
    handlers_.insert(place, std::move(handler));
    // Each listed manual moves the progress by 2, never past the share given. With 5 steps, three
    // manuals move it to 2 and 4, and the end sets 5.
    if (progress && advanced + 2 <= steps) {
      advanced += 2;
      progress->SetPos(start + advanced);
    }
  }
  if (progress) progress->SetPos(start + steps);
  return 0;
}

// One failure does not stop the others from being read. A result of 1, no font size, does not
// count as failure.
HRESULT CManualManager::ReadAllDescriptions() {
  HRESULT result = 0;
  for (const auto& handler : handlers_) {
    if (FAILED(handler->ReadDescription())) result = E_FAIL;
  }
  return result;
}

}  // namespace rollout
