#include "pagemill/libraries.h"

#include "platform/error.h"

namespace pagemill {

std::filesystem::path ProgramFolder() { return platform::ModulePath(nullptr).parent_path(); }

HRESULT FindLibraryBySuffix(std::string_view suffix, std::vector<std::string>& list) {
  if (suffix.empty()) return E_INVALIDARG;
  for (const std::filesystem::path& file : platform::FindModulesBySuffix(ProgramFolder(), suffix))
    list.push_back(file.filename().string());
  return 0;
}

std::string FindFirstLibraryBySuffix(std::string_view suffix) {
  std::vector<std::string> list;
  FindLibraryBySuffix(suffix, list);
  return list.empty() ? std::string() : list.front();
}

HRESULT CAutoLibrary::Load(const std::string& path) {
  Free();
  library_ = platform::Library::LoadFrom(ProgramFolder(), path);
  if (!library_) return HRESULT_FROM_WIN32(GetLastError());
  path_ = path;
  return 0;
}

void CAutoLibrary::Free() {
  library_.Free();
  path_.clear();
}

HRESULT CAutoLibrary::LoadBySuffix(std::string_view suffix) {
  Free();
  const std::string first = FindFirstLibraryBySuffix(suffix);
  if (!first.empty() && Load(first) == 0) return 0;
  return Load("tav" + std::string(suffix));
}

HRESULT CPDFCodecLibrary::Bind() {
  if (const HRESULT result = LoadBySuffix("pdfcodec.dll"); result != 0) return result;
  return Require("PDF_Encode", PDF_Encode);
}

void CPDFCodecLibrary::Free() {
  PDF_Encode = nullptr;
  CAutoLibrary::Free();
}

HRESULT CTiffCodecLibrary::Bind() {
  if (const HRESULT result = LoadBySuffix("tiffcodec.dll"); result != 0) return result;
  return Require("MultiTiffEncode", MultiTiffEncode);
}

void CTiffCodecLibrary::Free() {
  MultiTiffEncode = nullptr;
  CAutoLibrary::Free();
}

}  // namespace pagemill
