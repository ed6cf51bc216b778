#pragma once

// Running page scripts and printing PDF files through a printer DC.
#include <filesystem>
#include <string>

#include "gdiprint/images.h"
#include "gdiprint/script.h"
#include "platformgdi/printer_dc.h"

namespace gdiprint {

struct RunOptions {
  std::u16string queue;              // used when the script names none
  std::filesystem::path folder;      // where the script's files are found
  platform::Clock* clock = nullptr;  // the DC's clock (default: the real one)
};

// Runs the script; a failure (of the script or of a DC call) throws ScriptError naming the line.
void RunScript(const Script& script, const RunOptions& options);

// Draws page `index` of `pdf` at the DC's resolution into the printable area, scaled down to fit
// when it is larger, top-left aligned.
void DrawPdfPage(platform::gdi::PrinterDc& dc, const PdfFile& pdf, int index);

// Prints every page of a PDF file as one document named after the file; std::runtime_error (or a
// DcError) says what failed and on which page.
void PrintPdf(platform::gdi::PrinterDc& dc, const std::filesystem::path& file);

}  // namespace gdiprint
