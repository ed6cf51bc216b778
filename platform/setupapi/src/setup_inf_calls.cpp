// The setup library's wide INF calls over platform::InfFile.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ascii.h"
#include "export_failure.h"
#include "platform/error.h"
#include "platform/export_guard.h"
#include "platform/inf_file.h"
#include "platform/setupapi.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

// An open INF: the file and the sections a context has named, each with its lines.
struct OpenInf {
  // Load fills this before any handle is given out, and SectionIndex reads from it when a section
  // is first named.
  platform::InfFile file;
  // Entries are appended and never removed or reordered, so an index kept in INFCONTEXT::Section
  // stays right while more sections are named. A pointer to an entry would not survive the
  // vector's growth.
  std::vector<std::pair<std::string, std::vector<platform::InfLine>>> sections;

  // The index of `name` among the sections named so far, added on first use; -1 when the INF has
  // no such section.
  int SectionIndex(const std::string& name) {
    // The match ignores case, so one section gets one entry whatever spelling asks for it: after
    // "Manufacturer" (0) and "models" (1), "MODELS" answers 1 again.
    for (std::size_t i = 0; i < sections.size(); ++i) {
      if (platform::AsciiEqualsNoCase(sections[i].first, name)) return static_cast<int>(i);
    }
    if (!file.HasSection(name)) return -1;
    sections.emplace_back(name, file.Lines(name));
    return static_cast<int>(sections.size() - 1);
  }
};

// Resolves a context to its line with both indices checked, and answers nullptr for a null
// context, a null Inf or an index past the end. It sets no last error, so callers choose one. The
// pointer leads into the OpenInf and ends with it.
const platform::InfLine* LineOf(const INFCONTEXT* context) {
  if (!context || !context->Inf) return nullptr;
  const auto* inf = static_cast<const OpenInf*>(context->Inf);
  if (context->Section >= inf->sections.size()) return nullptr;
  const auto& lines = inf->sections[context->Section].second;
  return context->Line < lines.size() ? &lines[context->Line] : nullptr;
}

// Failed rethrows the exception in flight to pick the last error, so this must run while one is
// being handled. Its FALSE is dropped because a handle call reports failure as INVALID_INF_HANDLE.
HINF FailedOpen() noexcept {
  setupapi::Failed();
  return INVALID_INF_HANDLE;
}

// Null and empty text both come out empty, so a caller for which they differ must test the pointer
// itself, as SetupFindFirstLineW does with `key`.
std::string Utf8(LPCWSTR text) { return text ? platform::WideToUtf8(text) : std::string(); }

// Copies `text` with its terminator (and for a list, the list's own) into the caller's buffer.
BOOL Answer(const std::u16string& text, LPWSTR buffer, DWORD size, LPDWORD required) {
  // Sizes count UTF-16 units, not bytes, and include the terminator.
  const auto needed = static_cast<DWORD>(text.size() + 1);
  if (required) *required = needed;
  // No buffer with size 0 is a size query and succeeds; no buffer with another size is a
  // contradiction and fails. `required` is already filled in both cases.
  if (!buffer) {
    if (size != 0) {
      platform::SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    platform::SetLastError(0);
    return TRUE;
  }
  // The buffer is left untouched when it is too small, so no cut-off text is ever handed back.
  if (size < needed) {
    platform::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Copies by length rather than up to the first NUL, because a file list carries NULs between its
  // names.
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  platform::SetLastError(0);
  return TRUE;
}

// The style of a loaded INF: Windows 4 when its [Version] Signature names one, else old NT.
DWORD StyleOf(const platform::InfFile& inf) {
  const std::string signature = inf.Value("Version", "Signature");
  for (const char* win4 : {"$Chicago$", "$Windows NT$", "$Windows 95$"}) {
    if (platform::AsciiEqualsNoCase(signature, win4)) return INF_STYLE_WIN4;
  }
  // The answer is one style, which callers test against the requested mask with `&`; a mask of 0
  // therefore matches no INF.
  return INF_STYLE_OLDNT;
}

// Only the values are joined, without the line's key: {"A.install", "ID_A"} gives
// "A.install,ID_A", and a line without fields gives an empty text.
std::string JoinFields(const std::vector<std::string>& fields) {
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? "," : "") + fields[i];
  return text;
}

}  // namespace

SUITE_EXPORT BOOL SetupGetInfFileListW(LPCWSTR directory, DWORD infStyle, LPWSTR returnBuffer, DWORD returnBufferSize,
                                       LPDWORD requiredSize) {
  return platform::GuardExport(
      [&]() -> BOOL {
        std::error_code error;
        const fs::path folder(Utf8(directory));
        // A null directory has become an empty path above, so the pointer is tested as well. The
        // error_code form makes a missing folder answer false instead of throwing.
        if (!directory || !fs::is_directory(folder, error)) {
          platform::SetLastError(ERROR_DIRECTORY);
          return FALSE;
        }
        std::u16string list;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
          const std::string name = entry.path().filename().string();
          // The length test comes first because size() - 4 would wrap around for a shorter name
          // and make substr throw.
          if (name.size() < 4 || !platform::AsciiEqualsNoCase(name.substr(name.size() - 4), ".inf")) continue;
          if (!entry.is_regular_file(error)) continue;
          platform::InfFile inf;
          // A file that does not load is passed over, so one bad INF does not fail the whole list.
          if (!inf.Load(entry.path()) || (StyleOf(inf) & infStyle) == 0) continue;
          list += platform::Utf8ToWide(name);
          list += u'\0';
        }
        // The list ends with an empty text; Answer adds the last terminator.
        if (list.empty()) list += u'\0';
        // With only "a.inf" found, the list is 5 characters and a NUL, and the size needed is 7.
        // An empty list holds one NUL and needs 2.
        return Answer(list, returnBuffer, returnBufferSize, requiredSize);
      },
      setupapi::Failed);
}

SUITE_EXPORT HINF SetupOpenInfFileW(LPCWSTR fileName, LPCWSTR infClass, DWORD infStyle, UINT* errorLine) {
  return platform::GuardExport(
      [&]() -> HINF {
        // Cleared before the checks, so the caller's variable has a defined value on the failing
        // returns too.
        if (errorLine) *errorLine = 0;
        // The unique_ptr frees the INF on each early return and when something throws.
        auto inf = std::make_unique<OpenInf>();
        if (!fileName || !inf->file.Load(fs::path(Utf8(fileName)))) {
          platform::SetLastError(ERROR_FILE_NOT_FOUND);
          return INVALID_INF_HANDLE;
        }
        // The checks run in the order file, style, class, and the first that fails decides the
        // last error.
        if ((StyleOf(inf->file) & infStyle) == 0) {
          platform::SetLastError(ERROR_WRONG_INF_STYLE);
          return INVALID_INF_HANDLE;
        }
        if (infClass && !platform::AsciiEqualsNoCase(inf->file.Value("Version", "Class"), Utf8(infClass))) {
          platform::SetLastError(ERROR_CLASS_MISMATCH);
          return INVALID_INF_HANDLE;
        }
        platform::SetLastError(0);
        // Ownership passes to the caller here; SetupCloseInfFile is what deletes the object.
        return inf.release();
      },
      FailedOpen);
}

// Null and INVALID_INF_HANDLE are ignored, so the result of a failed open may be passed in.
// Contexts found through the handle keep a plain pointer to the OpenInf and must not be used after
// this.
SUITE_EXPORT void SetupCloseInfFile(HINF inf) {
  if (inf && inf != INVALID_INF_HANDLE) delete static_cast<OpenInf*>(inf);
}

SUITE_EXPORT BOOL SetupFindFirstLineW(HINF inf, LPCWSTR section, LPCWSTR key, PINFCONTEXT context) {
  return platform::GuardExport(
      [&]() -> BOOL {
        if (!inf || inf == INVALID_INF_HANDLE || !section || !context) {
          platform::SetLastError(ERROR_INVALID_PARAMETER);
          return FALSE;
        }
        auto* open = static_cast<OpenInf*>(inf);
        const int index = open->SectionIndex(Utf8(section));
        // One arm is a temporary, so the lines are copied in the other and the reference keeps the
        // result alive. A missing section becomes an empty vector, the loop does not run, and
        // index -1 never reaches a context.
        const auto& lines = index < 0 ? std::vector<platform::InfLine>() : open->sections[index].second;
        const std::string wanted = Utf8(key);
        for (std::size_t line = 0; line < lines.size(); ++line) {
          // Without a key the first line of the section matches.
          if (key && !platform::AsciiEqualsNoCase(lines[line].key, wanted)) continue;
          *context = {open, open, static_cast<UINT>(index), static_cast<UINT>(line)};
          platform::SetLastError(0);
          return TRUE;
        }
        // A missing section, an empty one and an unmatched key all end here with the same error.
        platform::SetLastError(ERROR_LINE_NOT_FOUND);
        return FALSE;
      },
      setupapi::Failed);
}

SUITE_EXPORT BOOL SetupFindNextLine(const INFCONTEXT* contextIn, PINFCONTEXT contextOut) {
  if (!LineOf(contextIn) || !contextOut) {
    platform::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Working on a copy lets both arguments be the same context, and leaves the caller's context on
  // the last line when there is no next one. The step goes to the following line whatever its key.
  INFCONTEXT next = *contextIn;
  ++next.Line;
  if (!LineOf(&next)) {
    platform::SetLastError(ERROR_LINE_NOT_FOUND);
    return FALSE;
  }
  *contextOut = next;
  platform::SetLastError(0);
  return TRUE;
}

SUITE_EXPORT BOOL SetupGetLineTextW(const INFCONTEXT* context, HINF inf, LPCWSTR section, LPCWSTR key,
                                    LPWSTR returnBuffer, DWORD returnBufferSize, LPDWORD requiredSize) {
  return platform::GuardExport(
      [&]() -> BOOL {
        INFCONTEXT found{};
        // A given context decides the line alone, and `inf`, `section` and `key` are then not
        // looked at. Without one they are searched, and a failed search keeps the last error it
        // set.
        if (!context) {
          if (!SetupFindFirstLineW(inf, section, key, &found)) return FALSE;
          context = &found;
        }
        const platform::InfLine* line = LineOf(context);
        if (!line) {
          platform::SetLastError(ERROR_INVALID_PARAMETER);
          return FALSE;
        }
        return Answer(platform::Utf8ToWide(JoinFields(line->fields)), returnBuffer, returnBufferSize, requiredSize);
      },
      setupapi::Failed);
}

SUITE_EXPORT BOOL SetupGetStringFieldW(const INFCONTEXT* context, DWORD fieldIndex, LPWSTR returnBuffer,
                                       DWORD returnBufferSize, LPDWORD requiredSize) {
  return platform::GuardExport(
      [&]() -> BOOL {
        const platform::InfLine* line = LineOf(context);
        // Index 0 is the key and fields count from 1, so an index equal to the field count is
        // still valid. With two fields, 2 reads fields[1] and 3 is refused.
        if (!line || fieldIndex > line->fields.size()) {
          platform::SetLastError(ERROR_INVALID_PARAMETER);
          return FALSE;
        }
        const std::string& field = fieldIndex == 0 ? line->key : line->fields[fieldIndex - 1];
        return Answer(platform::Utf8ToWide(field), returnBuffer, returnBufferSize, requiredSize);
      },
      setupapi::Failed);
}
