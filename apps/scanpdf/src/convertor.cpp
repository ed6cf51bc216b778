/*
 * Turns scanned pages into a PDF, a multi-page TIFF or numbered JPEG files behind one converter
 * interface. The calls go in order: CreateConvertor, Open to fix the output path,
 * SetDestinationFolder if the page images are not in the temporary folder, SetOptions for the page
 * range, then the conversion. Open resets both the page folder and the range, so it has to come
 * first. The PDF and TIFF converters hand the work to an encoder bound at Open, while the JPEG one
 * copies page files itself. The remaining functions pick a converter from a file name and probe
 * whether a file or folder can be written.
 */
#include "pagemill/convertor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "pagemill/work_folders.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/text.h"

namespace pagemill {
namespace {

namespace fs = std::filesystem;

fs::path TempFolder() {
  const char* temp = std::getenv("TEMP");
  return temp != nullptr ? fs::path(temp) : fs::path();
}

HRESULT FromErrorCode(const std::error_code& error) {
  return HRESULT_FROM_WIN32(platform::ErrorFromErrno(error.value()));
}

}  // namespace

// The encoders' converters: the output as any converter has it, then the encoder bound; any
// failure closes the converter (freeing the library) and is the answer.
template <class Library>
HRESULT OpenAndBind(IConvertor& convertor, Library& library, const std::optional<fs::path>& folder,
                    const std::optional<std::string>& name) {
  // The qualified name runs the base version. A plain call would dispatch to the encoder's own
  // Open, which is the caller of this template, and recurse without end.
  HRESULT result = convertor.IConvertor::Open(folder, name);
  if (result == 0) result = library.Bind();
  if (result != 0) convertor.Close();
  return result;
}

IConvertor::IConvertor() : pageFolder_(TempFolder()) {}

HRESULT IConvertor::Open(const std::optional<fs::path>& folder, const std::optional<std::string>& name) {
  // Dispatches to the derived Close, so a library or base path from an earlier Open is dropped
  // before the new output is set.
  Close();
  if (!folder) return E_INVALIDARG;
  std::error_code error;
  if (!fs::is_directory(*folder, error)) return HRESULT_FROM_WIN32(ERROR_DIRECTORY);
  // A given name is used as it stands, with no extension added; only the time-stamp name gets the
  // converter's own.
  const std::string file = name ? *name : platform::WideToUtf8(FormatCompactTime(std::time(nullptr))) + GetExtension();
  outputs_.push_back(*folder / file);
  // Puts the page folder back to the temporary one, so a folder chosen before Open does not
  // survive it.
  SetDestinationFolder(std::nullopt);
  return 0;
}

void IConvertor::Close() {
  outputs_.clear();
  firstPage_ = lastPage_ = 0;
}

HRESULT IConvertor::Convert(const PageImageInfo*, DWORD) { return E_NOTIMPL; }

// No folder means the temporary one. A path that is not a directory fails and leaves the previous
// page folder in place.
HRESULT IConvertor::SetDestinationFolder(const std::optional<fs::path>& folder) {
  if (!folder) {
    pageFolder_ = TempFolder();
    return 0;
  }
  std::error_code error;
  if (!fs::is_directory(*folder, error)) return E_FAIL;
  pageFolder_ = *folder;
  return 0;
}

HRESULT IConvertor::SetOptions(int firstPage, int lastPage) {
  firstPage_ = firstPage;
  lastPage_ = lastPage;
  return 0;
}

HRESULT IPdfConvertor::Open(const std::optional<fs::path>& folder, const std::optional<std::string>& name) {
  return OpenAndBind(*this, library_, folder, name);
}

// Frees the library and its function pointer first; the null pointer is what Encode tests to
// refuse work on a closed converter.
void IPdfConvertor::Close() {
  library_.Free();
  IConvertor::Close();
}

// Needs a successful Open before it. Only a negative result of the encoder counts as failure.
HRESULT IPdfConvertor::Encode(const PageImageInfo* pages, DWORD fileId, int mono) {
  if (pages == nullptr) return E_POINTER;
  if (outputs_.empty() || library_.PDF_Encode == nullptr) return E_FAIL;
  const std::u16string output = platform::Utf8ToWide(outputs_.front().string());
  const std::u16string folder = platform::Utf8ToWide(pageFolder_.string());
  return library_.PDF_Encode(output.c_str(), pages, fileId, firstPage_, lastPage_, mono, folder.c_str()) < 0 ? E_FAIL
                                                                                                             : 0;
}

HRESULT CTiffConvertor::Open(const std::optional<fs::path>& folder, const std::optional<std::string>& name) {
  return OpenAndBind(*this, library_, folder, name);
}

void CTiffConvertor::Close() {
  library_.Free();
  IConvertor::Close();
}

// The page descriptions are not used: the encoder gets the file id, the page range and the page
// folder instead. Here zero from the encoder means failure, unlike the PDF encoder, where zero is
// success.
HRESULT CTiffConvertor::Convert(const PageImageInfo*, DWORD fileId) {
  if (outputs_.empty() || library_.MultiTiffEncode == nullptr) return E_FAIL;
  const std::u16string output = platform::Utf8ToWide(outputs_.front().string());
  const std::u16string folder = platform::Utf8ToWide(pageFolder_.string());
  return library_.MultiTiffEncode(output.c_str(), fileId, firstPage_, lastPage_, folder.c_str()) == 0 ? E_FAIL : 0;
}

// The path built by the base serves only as a pattern for the page names. The output list stays
// empty until SetOptions fills it, so a Convert before that copies nothing and returns 0.
HRESULT CJpgPassthruConvertor::Open(const std::optional<fs::path>& folder, const std::optional<std::string>& name) {
  const HRESULT result = IConvertor::Open(folder, name);
  if (result != 0) return result;
  if (outputs_.empty()) return E_FAIL;
  basePath_ = outputs_.front();
  outputs_.clear();
  return 0;
}

void CJpgPassthruConvertor::Close() {
  basePath_.clear();
  IConvertor::Close();
}

// Builds one output for each page, so that outputs_[i] belongs to page firstPage + i, which
// Convert relies on. With scan.jpg and pages 2 to 4 the list is scan-2.jpg, scan-3.jpg,
// scan-4.jpg. A second call replaces the list.
HRESULT CJpgPassthruConvertor::SetOptions(int firstPage, int lastPage) {
  IConvertor::SetOptions(firstPage, lastPage);
  if (basePath_.empty()) return E_FAIL;
  outputs_.clear();
  // Before the last "." of the file name; a dot in a folder name is no extension.
  const std::string stem = basePath_.stem().string(), extension = basePath_.extension().string();
  for (int page = firstPage; page <= lastPage; ++page) {
    std::string name = stem;
    name += '-';
    name += std::to_string(page);
    name += extension;
    outputs_.push_back(basePath_.parent_path() / name);
  }
  return 0;
}

// Stops at the first copy that fails and returns its error; pages copied before it stay on disk.
HRESULT CJpgPassthruConvertor::Convert(const PageImageInfo*, DWORD fileId) {
  for (int i = 0; firstPage_ + i <= lastPage_ && i < static_cast<int>(outputs_.size()); ++i) {
    char name[32];
    // File id 0x1A2B and page 3 give 00001A2B_3.jpg. The longest result, with an eleven-character
    // number, still fits the buffer.
    std::snprintf(name, sizeof name, "%08X_%d.jpg", static_cast<unsigned>(fileId), firstPage_ + i);
    std::error_code error;
    fs::copy_file(pageFolder_ / name, outputs_[i], fs::copy_options::overwrite_existing, error);
    if (error) return FromErrorCode(error);
  }
  return 0;
}

// PDF works for both colour modes, TIFF only for black and white, JPEG only for colour; any other
// pair gives null. The returned pointer is borrowed: the unique_ptr stays the owner.
IConvertor* CreateConvertor(bool blackAndWhite, int type, std::unique_ptr<IConvertor>& convertor) {
  convertor.reset();
  if (type == kConvertPdf)
    convertor = blackAndWhite ? std::unique_ptr<IConvertor>(new CMonoPdfConvertor)
                              : std::unique_ptr<IConvertor>(new CColorPdfConvertor);
  else if (type == kConvertTiff && blackAndWhite)
    convertor = std::make_unique<CTiffConvertor>();
  else if (type == kConvertJpeg && !blackAndWhite)
    convertor = std::make_unique<CJpgPassthruConvertor>();
  return convertor.get();
}

void DestroyConvertor(std::unique_ptr<IConvertor>& convertor) { convertor.reset(); }

// Goes by the text after the last dot, in any letter case; -1 matches no converter, so
// CreateConvertor answers null for it.
int ConvertorTypeFromFileName(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return -1;
  const std::string extension = platform::AsciiToLower(fileName.substr(dot + 1));
  if (extension == "pdf") return kConvertPdf;
  if (extension == "tif" || extension == "tiff") return kConvertTiff;
  if (extension == "jpg" || extension == "jpeg") return kConvertJpeg;
  return -1;
}

// Asks CreateConvertor itself, so the allowed pairs of type and colour mode are kept in one place.
bool CanConvert(const std::string& fileName, bool blackAndWhite) {
  std::unique_ptr<IConvertor> convertor;
  return CreateConvertor(blackAndWhite, ConvertorTypeFromFileName(fileName), convertor) != nullptr;
}

// Counts bytes of the file name without its folder. No outputs give 0, a length TestFolderWritable
// rejects.
int LongestOutputNameLength(const IConvertor& convertor) {
  std::size_t longest = 0;
  for (const fs::path& output : convertor.Outputs()) longest = std::max(longest, output.filename().string().size());
  return static_cast<int>(longest);
}

bool TestFileWritable(const fs::path& path) {
  // O_EXCL makes the call fail on anything already there, a symbolic link included, so an existing
  // file is neither opened nor truncated.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    // The probe must leave nothing behind, so a file that can be created but not removed counts as
    // not writable.
    return ::unlink(path.c_str()) == 0;
  }
  // There already: writable unless read-only (no write permission for its owner). Never opened,
  // so never changed.
  struct stat info {};
  // errno is tested first because the calls after it may overwrite it. The owner's write bit is
  // checked besides access(), which grants root write access even to a read-only file.
  return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) != 0 &&
         ::access(path.c_str(), W_OK) == 0;
}

// Probes with a name of exactly the given length, so a folder that cannot hold names as long as
// the real outputs fails too. Clock digits are repeated and cut: 123456 with length 8 gives
// 12345612.
bool TestFolderWritable(const fs::path& folder, int length) {
  if (length <= 0) return false;
  for (int attempt = 0; attempt < 32; ++attempt) {
    const auto ticks =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count() +
        attempt;
    const std::string digits = std::to_string(static_cast<std::uint32_t>(ticks));
    std::string name;
    while (name.size() < static_cast<std::size_t>(length)) name += digits;
    name.resize(static_cast<std::size_t>(length));
    std::error_code error;
    // Looks at the entry itself without following links, so a dangling link also counts as a name
    // in use.
    if (!fs::exists(fs::symlink_status(folder / name, error))) return TestFileWritable(folder / name);
  }
  return false;
}

}  // namespace pagemill
