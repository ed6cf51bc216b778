// Path, folder, file, memory and module helpers.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bounded_copy.h"
#include "debug_log.h"
#include "export_guard.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tavcodec/tavcodec.h"
#include "tavpjlkit/tavpjlkit.h"

namespace {

namespace fs = std::filesystem;

// Wraps path, file, memory and codec-library work in exports that take plain buffers and answer
// with simple result values. Wide names become UTF-8 paths through PathOf before they reach the
// file system, and most results pass through CopyWhole into a caller's buffer of an assumed size.
// GetMD5 and the digest code get the codec through LoadLibraryMyF, which looks only in the folder
// of the current module.
fs::path PathOf(const WCHAR* text) { return fs::path(platform::WideToUtf8(text)); }

// Shared by the narrow and wide exports. The buffer is taken to hold MAX_PATH characters, so the
// search for the terminator stops there.
template <class Char>
void AppendDelimiter(Char* path) {
  if (path == nullptr) return;
  std::size_t length = 0;
  while (length < MAX_PATH && path[length] != 0) ++length;
  // The delimiter and the new terminator take two places: with MAX_PATH at 260, a text of 258
  // characters still gets one, a text of 259 stays as it is. An empty path stays empty and does
  // not become a root.
  if (length == 0 || length + 2 > MAX_PATH) return;  // no room for one more character
  if (path[length - 1] != '\\' && path[length - 1] != '/') {
    path[length] = '\\';
    path[length + 1] = 0;
  }
}

}  // namespace

using namespace pjlkit;

// Each part is optional, and a null pointer skips it. For /opt/app/tool.bin the parts are
// "/opt/app/", "tool" and ".bin". The folder buffer must hold MAX_PATH characters, the other two
// 256 each.
SUITE_EXPORT INT GetCurrentFolderAndModuleName(WCHAR* folder, WCHAR* name, WCHAR* extension) {
  return Guarded("GetCurrentFolderAndModuleName", -1, [&]() -> INT {
    const fs::path program = platform::ModulePath(nullptr);
    if (program.empty()) return -1;
    bool ok = true;
    if (folder != nullptr) {
      std::string text = program.parent_path().string();
      // A program directly under the root has the parent "/", which must not get a second slash.
      if (text.empty() || text.back() != '/') text += '/';
      // The copy stands before the && so that it runs whatever happened earlier; one part that
      // does not fit makes the result -1 but does not stop the others.
      ok = CopyWhole<char16_t>(platform::Utf8ToWide(text), folder, MAX_PATH) && ok;
    }
    if (name != nullptr) ok = CopyWhole<char16_t>(platform::Utf8ToWide(program.stem().string()), name, 256) && ok;
    if (extension != nullptr)
      ok = CopyWhole<char16_t>(platform::Utf8ToWide(program.extension().string()), extension, 256) && ok;
    return ok ? 0 : -1;
  });
}

SUITE_EXPORT DWORD GetFileDataLength(const WCHAR* fileName) {
  return Guarded("GetFileDataLength", DWORD{0}, [&]() -> DWORD {
    if (fileName == nullptr) return 0;
    struct stat info {};
    // A missing file, a folder and an empty file all answer 0, so the caller cannot tell them
    // apart.
    if (::stat(PathOf(fileName).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return static_cast<DWORD>(info.st_size);
  });
}

SUITE_EXPORT BOOL GetMyDocumentFolder(char* path) {
  return Guarded("GetMyDocumentFolder", FALSE, [&]() -> BOOL {
    if (path == nullptr) return FALSE;
    // Emptied first, so that an unknown folder or an exception on the way leaves an empty string.
    path[0] = 0;
    const std::string folder =
        platform::WideToAnsi(platform::Utf8ToWide(platform::KnownFolder(platform::Folder::Documents).string()));
    return !folder.empty() && CopyWhole<char>(folder, path, MAX_PATH) ? TRUE : FALSE;
  });
}

SUITE_EXPORT BOOL MakeFolder(const WCHAR* path) {
  return Guarded("MakeFolder", FALSE, [&]() -> BOOL {
    if (path == nullptr || path[0] == 0) return FALSE;
    const fs::path folder = PathOf(path);
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return TRUE;
    // The missing parents from the top down, then the folder itself.
    fs::path built;
    bool lastCreated = false;
    // For a/b/c with only a present, a is skipped, then a/b and a/b/c are made. A failed parent
    // does not stop the loop; the result is that of the last mkdir tried.
    for (const fs::path& part : folder) {
      built /= part;
      if (built == built.root_path() || fs::is_directory(built, ec)) continue;
      lastCreated = ::mkdir(built.c_str(), 0777) == 0;
    }
    return lastCreated ? TRUE : FALSE;
  });
}

SUITE_EXPORT void SetLastDelimiterA(char* path) { AppendDelimiter(path); }
SUITE_EXPORT void SetLastDelimiterW(WCHAR* path) { AppendDelimiter(path); }

// out needs room for count characters and the terminator: "abcdef" with count 3 gives "abc" in
// four bytes.
SUITE_EXPORT char* strLeft(const char* text, char* out, INT count) {
  if (out == nullptr) return out;
  out[0] = 0;
  if (text == nullptr || count <= 0) return out;
  // Reads no further than count bytes, so a longer text needs no terminator within them.
  const std::size_t n = strnlen(text, static_cast<std::size_t>(count));
  std::memcpy(out, text, n);
  out[n] = 0;
  return out;
}

// The block is zeroed. A request for 0 bytes gets one byte, so null means only that memory ran
// out. kMemFree releases the block.
SUITE_EXPORT void* kMemAlloc(SIZE_T bytes) { return std::calloc(bytes > 0 ? bytes : 1, 1); }

// Takes the address of the caller's pointer and clears it, so a second call with the same address
// does nothing.
SUITE_EXPORT void kMemFree(void** block) {
  if (block == nullptr || *block == nullptr) return;
  std::free(*block);
  *block = nullptr;
}

SUITE_EXPORT HMODULE LoadLibraryMyF(const WCHAR* fileName) {
  return Guarded("LoadLibraryMyF", HMODULE{nullptr}, [&]() -> HMODULE {
    if (fileName == nullptr || fileName[0] == 0) return nullptr;
    // Only the library's own folder: a name with folders in it is refused.
    const std::u16string name(fileName);
    if (name.find_first_of(u"/\\") != std::u16string::npos) return nullptr;
    const fs::path file =
        platform::CurrentModulePath().parent_path() / platform::MapModuleFileName(platform::WideToUtf8(name));
    std::error_code ec;
    if (!fs::exists(file, ec)) {
      debuglog::Line("LoadLibraryMyF: %s is not there\n", file.c_str());
      return nullptr;
    }
    return platform::LoadLibraryFrom(platform::CurrentModulePath().parent_path(), file.filename().string());
  });
}

// out receives exactly as many bytes as text has characters, with no terminator; the caller must
// know the length. Texts over 32 bytes are refused before the codec is loaded.
SUITE_EXPORT BOOL GetMD5(const char* keyText, const char* text, BYTE* out) {
  return Guarded("GetMD5", FALSE, [&]() -> BOOL {
    if (keyText == nullptr || text == nullptr || out == nullptr) return FALSE;
    const std::size_t length = std::strlen(text);
    if (length > 32) return FALSE;
    const platform::Library codec(LoadLibraryMyF(u"tavcodec.dll"));
    if (!codec) return FALSE;
    const auto encrypt = codec.Bind<PFN_QelMD5Encrypt>("QelMD5Encrypt");
    const auto release = codec.Bind<PFN_QelCodecFree>("QelCodecFree");
    BOOL ok = FALSE;
    if (encrypt != nullptr && release != nullptr) {
      BYTE* result = nullptr;
      DWORD resultLength = 0;
      // The result must be as long as the text, because that length governs the copy into out; a
      // shorter one would be read past its end.
      if (encrypt(text, static_cast<DWORD>(length), keyText, static_cast<DWORD>(std::strlen(keyText)), &result,
                  &resultLength) == QELCODEC_SUCCESS &&
          resultLength == length) {
        if (length > 0) std::memcpy(out, result, length);
        ok = TRUE;
      }
      release(result);
    }
    return ok;
  });
}
