#pragma once

// The converters that turn a scan box document's downloaded pages into the saved output: one
// colour or black-and-white PDF (tavpdfcodec's PDF_Encode), one multi-page TIFF (tavtiffcodec's
// MultiTiffEncode) or one JPEG file per page (the page files copied). A converter is created for a
// document's colour and the chosen type, opened on the destination, given the folder the pages lie
// in and the page range, converted once and destroyed.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pagemill/libraries.h"
#include "platform/types.h"

namespace pagemill {

class IConvertor {
 public:
  IConvertor();
  virtual ~IConvertor() = default;

  // The output path: `folder` (an existing folder) and `name`, or without a name a local time
  // stamp ("%Y%m%d%H%M%S") and the converter's extension. Resets the page folder to TEMP.
  // E_INVALIDARG without a folder, HRESULT_FROM_WIN32(ERROR_DIRECTORY) when it is none.
  virtual HRESULT Open(const std::optional<std::filesystem::path>& folder, const std::optional<std::string>& name);
  virtual void Close();
  virtual HRESULT Convert(const PageImageInfo* pages, DWORD fileId);
  virtual std::string GetExtension() const { return ".tmp"; }
  // The folder the page files are read from: none is TEMP (empty when unset); a path that is not
  // an existing folder gives E_FAIL and changes nothing.
  virtual HRESULT SetDestinationFolder(const std::optional<std::filesystem::path>& folder);
  virtual HRESULT SetOptions(int firstPage, int lastPage);

  const std::vector<std::filesystem::path>& Outputs() const { return outputs_; }
  const std::filesystem::path& PageFolder() const { return pageFolder_; }
  int FirstPage() const { return firstPage_; }
  int LastPage() const { return lastPage_; }

 protected:
  std::vector<std::filesystem::path> outputs_;
  std::filesystem::path pageFolder_;
  int firstPage_ = 0;
  int lastPage_ = 0;
};

class IPdfConvertor : public IConvertor {
 public:
  HRESULT Open(const std::optional<std::filesystem::path>& folder, const std::optional<std::string>& name) override;
  void Close() override;
  std::string GetExtension() const override { return ".pdf"; }

 protected:
  HRESULT Encode(const PageImageInfo* pages, DWORD fileId, int mono);
  CPDFCodecLibrary library_;
};

class CColorPdfConvertor : public IPdfConvertor {
 public:
  HRESULT Convert(const PageImageInfo* pages, DWORD fileId) override { return Encode(pages, fileId, 0); }
};

class CMonoPdfConvertor : public IPdfConvertor {
 public:
  HRESULT Convert(const PageImageInfo* pages, DWORD fileId) override { return Encode(pages, fileId, 1); }
};

class CTiffConvertor : public IConvertor {
 public:
  HRESULT Open(const std::optional<std::filesystem::path>& folder, const std::optional<std::string>& name) override;
  void Close() override;
  HRESULT Convert(const PageImageInfo* pages, DWORD fileId) override;
  std::string GetExtension() const override { return ".tif"; }

 private:
  CTiffCodecLibrary library_;
};

class CJpgPassthruConvertor : public IConvertor {
 public:
  HRESULT Open(const std::optional<std::filesystem::path>& folder, const std::optional<std::string>& name) override;
  void Close() override;
  HRESULT Convert(const PageImageInfo* pages, DWORD fileId) override;
  std::string GetExtension() const override { return ".jpg"; }
  // Rebuilds the outputs: the base path with "-<page>" before its extension, a file per page.
  HRESULT SetOptions(int firstPage, int lastPage) override;

 private:
  std::filesystem::path basePath_;
};

// Colour formats of the file types.
inline constexpr int kConvertPdf = 0;
inline constexpr int kConvertTiff = 1;
inline constexpr int kConvertJpeg = 2;

// Replaces `convertor` with the converter for a black-and-white or colour document and `type`;
// none where there is no such converter (a colour TIFF, a black-and-white JPEG, another type).
IConvertor* CreateConvertor(bool blackAndWhite, int type, std::unique_ptr<IConvertor>& convertor);
void DestroyConvertor(std::unique_ptr<IConvertor>& convertor);
// The type of a file name's extension (case ignored): pdf 0, tif/tiff 1, jpg/jpeg 2, else -1.
int ConvertorTypeFromFileName(const std::string& fileName);
bool CanConvert(const std::string& fileName, bool blackAndWhite);
// The longest file name among the outputs, 0 without outputs.
int LongestOutputNameLength(const IConvertor& convertor);

// Whether `path` can be written: an existing file that is not read-only, or a new one that could
// be made (made exclusively and deleted again; an existing file is never touched).
bool TestFileWritable(const std::filesystem::path& path);
// Whether `folder` takes a new file with a name of `length` characters (digits of the tick
// count); false after 32 names that all existed.
bool TestFolderWritable(const std::filesystem::path& folder, int length);

}  // namespace pagemill
