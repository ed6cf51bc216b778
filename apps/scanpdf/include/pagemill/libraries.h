#pragma once

// The libraries Pagemill loads by file name at run time: found in the program's folder by a name
// suffix (the first file of the folder whose lower-cased name contains it), else loaded by the
// default name "tav" + suffix; then their entry points are bound by name.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pagecodec/pagecodec.h"
#include "tavcodec/tavcodec.h"
#include "tavfhawk/tavfhawk.h"
#include "tavxwire/tavxwire.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform/sti.h"
#include "platform/types.h"

namespace pagemill {

// The folder of the running program.
std::filesystem::path ProgramFolder();

// The library files of the program's folder whose names contain `suffix` (a Windows name such
// as "pdfcodec.dll"), without folder, sorted by name. E_INVALIDARG for an empty suffix.
HRESULT FindLibraryBySuffix(std::string_view suffix, std::vector<std::string>& list);
// The first of them, or "".
std::string FindFirstLibraryBySuffix(std::string_view suffix);

class CAutoLibrary {
 public:
  virtual ~CAutoLibrary() = default;
  // Loads `path` from the program's folder (or the linker's search); the HRESULT of the load's
  // error on failure.
  virtual HRESULT Load(const std::string& path);
  virtual void Free();

  const std::string& Path() const { return path_; }
  // The file last tried, kept when it failed (the start-up error names it).
  const std::string& Attempted() const { return attempted_; }
  bool Loaded() const { return static_cast<bool>(library_); }

 protected:
  // Frees, then loads the first library matching `suffix`, falling back to "tav" + suffix.
  HRESULT LoadBySuffix(std::string_view suffix);
  // Binds `name`; a missing entry frees the library and answers the HRESULT of the lookup's error.
  template <class Function>
  HRESULT Require(const char* name, Function& function) {
    if (library_.Bind(name, function)) return 0;
    const HRESULT result = HRESULT_FROM_WIN32(GetLastError());
    Free();
    return result;
  }

  std::string path_;
  std::string attempted_;
  platform::Library library_;
};

class CPDFCodecLibrary : public CAutoLibrary {
 public:
  HRESULT Bind();
  void Free() override;
  PFN_PDF_Encode PDF_Encode = nullptr;
};

class CTiffCodecLibrary : public CAutoLibrary {
 public:
  HRESULT Bind();
  void Free() override;
  PFN_MultiTiffEncode MultiTiffEncode = nullptr;
};

// The XML command library: its table filled by GetHTTPXML, given the table's own size.
class CHttpXMLLibrary : public CAutoLibrary {
 public:
  HRESULT Bind();
  void Free() override;
  HttpXmlApiTable table{};
};

// The device search library; the search with a port is looked up only when both required entries
// exist, and may be missing.
class CSearchAgentLibrary : public CAutoLibrary {
 public:
  HRESULT Bind();
  void Free() override;
  PFN_FHAGetDetectedMFPAddrW FHAGetDetectedMFPAddrW = nullptr;
  PFN_FHAFreeMFPAddrW FHAFreeMFPAddrW = nullptr;
  PFN_FHAGetDetectedMFPAddrSpecifyPortW FHAGetDetectedMFPAddrSpecifyPortW = nullptr;
};

// Still Image, loaded by its one name "sti.dll".
class CStidllLibrary : public CAutoLibrary {
 public:
  HRESULT Bind();
  void Free() override;
  PFN_StiCreateInstanceW StiCreateInstanceW = nullptr;
};

// The file name of the binding's library (or of the one it tried last), without folder.
std::string LibraryFileName(const CAutoLibrary& library);

// Binds Still Image unless the system is a server edition of NT 6 or later, where the program
// offers no USB devices and Still Image stays unbound (success all the same).
HRESULT BindStillImageUnlessServer(CStidllLibrary& library);

// The codec library: the first library of the program's folder whose name holds "codec.dll" and
// that exports QelXMLEncode, QelXMLDecode and QelCodecFree, else "tavcodec.dll". A candidate's
// exports are read from its file, so only the one chosen is ever loaded (the encoders' names hold
// "codec.dll" too). Callers look the functions up in the loaded library.
class CCommonCodecLibrary : public CAutoLibrary {
 public:
  HRESULT Bind();
  HMODULE Handle() const { return library_.Handle(); }
};

// The program's six bindings, process-wide: bound at start, freed at exit.
struct PagemillLibraries {
  CStidllLibrary stillImage;
  CHttpXMLLibrary xml;
  CSearchAgentLibrary search;
  CPDFCodecLibrary pdf;
  CTiffCodecLibrary tiff;
  CCommonCodecLibrary codec;
};
PagemillLibraries& Libraries();

}  // namespace pagemill
