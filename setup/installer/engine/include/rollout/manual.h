#pragma once

// The user manuals of the selected model and language on the media: one handler per document,
// chosen by the file's extension, with a title, description and font size for the manual page
// (from a description file "<document>.ini" beside it, for PDF documents also from the document's
// XMP metadata), shell links standing for a document resolved, and the document opened with the
// user's default program.
//
// Results are HRESULTs: 0 success, 1 a partial success (a description section or metadata item
// missing), negative a failure.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/types.h"
#include "rollout/file_handler.h"
#include "rollout/file_manager.h"

namespace rollout {

// Plain documents (".txt", ".rtf") and the base of the other handlers.
class CManualFileHandler : public CFileHandler {
 public:
  CManualFileHandler() = default;
  ~CManualFileHandler() override = default;

  // Resets first; E_INVALIDARG for an empty path, E_FAIL for one that does not exist.
  virtual HRESULT SetFile(const std::u16string& path);
  virtual void Reset();
  // Title, contents and font size from the description file: E_FAIL without one (or for a size
  // that is no number), 1 when it has no font size, else 0. Values read stay set on a failure.
  virtual HRESULT ReadDescription();
  // ManualOpenCommand on the document; E_FAIL without one.
  virtual HRESULT Open();

  std::u16string path;
  std::u16string extension;
  std::u16string title;
  std::u16string contents;
  int fontSize = -1;
};

class CPDFFileHandler : public CManualFileHandler {
 public:
  // Only a ".pdf" file (without case).
  HRESULT SetFile(const std::u16string& path) override;
  // The description file; without one, the XMP title and description of the document's first
  // 32768 bytes.
  HRESULT ReadDescription() override;
};

class CHTMLFileHandler : public CManualFileHandler {
 public:
  // Only a ".html" or ".htm" file (without case).
  HRESULT SetFile(const std::u16string& path) override;
};

// A shell link that stands for a document: the document is its target.
class CLinkFileHandler : public CManualFileHandler {
 public:
  HRESULT SetFile(const std::u16string& path) override;
  void Reset() override;
  // The target, else the link itself; E_FAIL when neither opens.
  HRESULT Open() override;

  std::u16string target;
};

// Where a list build reports its progress (the start-up progress dialog, a bar of 0 to 100).
class ManualBuildProgress {
 public:
  virtual ~ManualBuildProgress() = default;
  virtual int GetPos() const = 0;
  virtual void SetPos(int position) = 0;
};

class CManualManager : public CInstallerFileManager {
 public:
  using CInstallerFileManager::CInstallerFileManager;
  ~CManualManager() override = default;

  using CInstallerFileManager::Build;
  // Lists the documents of the manual folder, in code-unit order of their paths; `progress`
  // advances by 2 a document within `steps` and ends `steps` past where it started. 0.
  HRESULT Build(ManualBuildProgress* progress, int steps);
  // Asks every handler in order; E_FAIL when any failed, else 0.
  HRESULT ReadAllDescriptions();

  const std::vector<std::unique_ptr<CManualFileHandler>>& Handlers() const { return handlers_; }

 private:
  std::vector<std::unique_ptr<CManualFileHandler>> handlers_;
};

// The description file's text (UTF-16) into the three values; ReadDescription's result from step
// 3 on.
HRESULT ParseManualDescription(std::u16string_view text, std::u16string& title, std::u16string& contents,
                               int& fontSize);
// One XMP value of `bytes` (read up to the first zero byte) between `startTag` and `endTag`: the
// x-default item's text with "&#xA;" as CR LF. 0, 1 when the item is not complete in the bytes,
// E_FAIL without text or start tag or for an item that ends after `endTag`.
HRESULT ExtractXmpValue(std::string_view bytes, std::u16string_view startTag, std::u16string_view endTag,
                        std::u16string& value);
// The target of a link at `linkPath` with its stored target and arguments: a document started
// through "ShellExec_RunDLL" relative to the link's folder; the stored target re-rooted at the
// folder above the link's folder, when that exists; the stored target of a link without
// arguments, when it exists. E_FAIL when none fits.
HRESULT ChooseLinkTarget(const std::u16string& linkPath, const std::u16string& storedPath,
                         const std::u16string& arguments, std::u16string& target);
// `relative` ("../" steps up, "./" from the top) joined to `folder`; E_FAIL for more steps up than
// the folder has.
HRESULT ApplyRelativePath(const std::u16string& relative, const std::u16string& folder, std::u16string& target);
// Opens `file` with the user's default program, else with the file manager ("explorer.exe" with
// the file as its one argument; no shell). E_FAIL when neither starts.
HRESULT ManualOpenCommand(const std::u16string& file);

}  // namespace rollout
