// Shell links that stand for a manual, and the opening of a manual.
#include <string>

#include "path_text.h"
#include "platform/launcher.h"
#include "platform/shell_link.h"
#include "platform/text.h"
#include "erase_all.h"
#include "rollout/manual.h"

namespace rollout {
namespace {

constexpr char16_t kSeparator = u'/';
// The buffers in which the shell link object answers the target and the arguments.
constexpr std::size_t kTargetChars = 520;
constexpr std::size_t kArgumentChars = 260;

// An empty path or a failed query counts as absent, without an exception.
bool Exists(const std::u16string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::exists(PathOf(path), error);
}

// The document of arguments that start one through "ShellExec_RunDLL": the text after that word,
// blanks and leading quotes skipped, up to the next quote. False when the arguments name none.
bool ParseRunDllTarget(const std::u16string& arguments, std::u16string& document) {
  constexpr std::u16string_view kWord = u"ShellExec_RunDLL";
  const std::size_t word = arguments.find(kWord);
  if (word == std::u16string::npos) return false;
  std::size_t at = arguments.find_first_not_of(u" \t", word + kWord.size());
  if (at == std::u16string::npos) return false;
  at = arguments.find_first_not_of(u'"', at);
  if (at == std::u16string::npos) return false;
  // Without a closing quote the document runs to the end of the arguments.
  document = arguments.substr(at, arguments.find(u'"', at) - at);
  return !document.empty();
}

// The stored target from the folder above the link's folder on, put under the link's own root.
bool RerootLinkTarget(const std::u16string& linkPath, const std::u16string& storedPath, std::u16string& candidate) {
  // For the link /media/disc/Manuals/en/guide.lnk the three searches find the slashes before
  // guide.lnk, en and Manuals. A stored D:/Manuals/en/guide.pdf then becomes
  // /media/disc/Manuals/en/guide.pdf.
  const std::size_t nameAt = linkPath.rfind(kSeparator);
  if (nameAt == std::u16string::npos || nameAt == 0) return false;
  const std::size_t folderAt = linkPath.rfind(kSeparator, nameAt - 1);
  if (folderAt == std::u16string::npos || folderAt == 0) return false;
  const std::size_t parentAt = linkPath.rfind(kSeparator, folderAt - 1);
  if (parentAt == std::u16string::npos) return false;
  // Both slashes are kept so that only a whole folder name matches in the stored path.
  const std::u16string parent = linkPath.substr(parentAt, folderAt - parentAt + 1);
  const std::size_t found = storedPath.find(parent);
  if (found == std::u16string::npos) return false;
  candidate = linkPath.substr(0, parentAt) + storedPath.substr(found);
  return true;
}

}  // namespace

// Joins a relative document to the link's folder: ../docs/a.pdf under C:/cd/links gives
// C:/cd/docs/a.pdf.
HRESULT ApplyRelativePath(const std::u16string& relative, const std::u16string& folder, std::u16string& target) {
  std::u16string base = folder;
  // Tested before "./", which every "../" also contains.
  if (relative.find(u"../") != std::u16string::npos) {
    for (std::size_t at = relative.find(u"../"); at != std::u16string::npos; at = relative.find(u"../", at + 3)) {
      const std::size_t cut = base.rfind(kSeparator);
      // More steps up than the folder has levels is a failure, and the target is left untouched.
      if (cut == std::u16string::npos) return E_FAIL;
      base.erase(cut);
    }
  } else if (relative.find(u"./") != std::u16string::npos) {
    base.erase(std::min(base.find(kSeparator), base.size()));
  }
  std::u16string rest = relative;
  // The longer mark has to go first; erasing "./" first would leave a stray dot of each "../".
  EraseAll(rest, u"../");
  EraseAll(rest, u"./");
  target = base + kSeparator + rest;
  return 0;
}

// Tries the sources in a fixed order: a ShellExec_RunDLL document decides alone and is not checked
// for existence, then the rerooted target, then the stored one. Target is written only on success.
HRESULT ChooseLinkTarget(const std::u16string& linkPath, const std::u16string& storedPath,
                         const std::u16string& arguments, std::u16string& target) {
  std::u16string document;
  if (arguments.find(u"ShellExec_RunDLL") != std::u16string::npos) {
    const std::size_t folderEnd = linkPath.rfind(kSeparator);
    if (!ParseRunDllTarget(arguments, document) || folderEnd == std::u16string::npos) return E_FAIL;
    return ApplyRelativePath(document, linkPath.substr(0, folderEnd), target);
  }
  std::u16string candidate;
  // Preferred over the stored path, so a manual that moved together with its link is found at the
  // new place.
  if (RerootLinkTarget(linkPath, storedPath, candidate) && Exists(candidate)) {
    target = candidate;
    return 0;
  }
  // The stored path stands for the manual only when the link passes no arguments.
  if (arguments.empty() && Exists(storedPath)) {
    target = storedPath;
    return 0;
  }
  return E_FAIL;
}

// Accepts a link only when it loads, resolves and leads to a target. A failure at any of these
// steps resets the handler, so path and target are set together or not at all.
HRESULT CLinkFileHandler::SetFile(const std::u16string& file) {
  HRESULT result = CManualFileHandler::SetFile(file);
  if (FAILED(result)) return result;
  if (platform::CompareNoCase(extension, u".lnk") != 0) {
    Reset();
    return E_FAIL;
  }
  platform::ShellLink link;
  result = link.Load(PathOf(path));
  if (SUCCEEDED(result)) result = link.Resolve();
  std::u16string chosen;
  if (SUCCEEDED(result)) {
    // One character of each buffer is the terminator's, so at most 519 and 259 characters are
    // used.
    const std::u16string stored = link.Data().path.substr(0, kTargetChars - 1);
    const std::u16string arguments = link.Data().arguments.substr(0, kArgumentChars - 1);
    result = ChooseLinkTarget(path, stored, arguments, chosen);
  }
  if (FAILED(result)) {
    Reset();
    return result;
  }
  target = chosen;
  return 0;
}

void CLinkFileHandler::Reset() {
  CManualFileHandler::Reset();
  target.clear();
}

HRESULT CLinkFileHandler::Open() {
  if (target.empty()) return E_FAIL;
  // If the target does not open, the link file itself is tried, leaving it to the system to follow
  // it.
  if (SUCCEEDED(ManualOpenCommand(target)) || SUCCEEDED(ManualOpenCommand(path))) return 0;
  return E_FAIL;
}

// Asks the current runner to open the file and, if that fails, starts explorer.exe with the file
// as its argument. Success means that one of the two runs was accepted.
HRESULT ManualOpenCommand(const std::u16string& file) {
  platform::LaunchRequest open;
  open.kind = platform::LaunchRequest::Kind::Open;
  open.target = platform::WideToUtf8(file);
  if (platform::CurrentRunner().Run(open)) return 0;
  platform::LaunchRequest explorer;
  explorer.program = "explorer.exe";
  explorer.arguments = {platform::WideToUtf8(file)};
  return platform::CurrentRunner().Run(explorer) ? 0 : E_FAIL;
}

}  // namespace rollout
