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

// Runs the script; a failure (of the script or of a DC call) throws ScriptError naming the line. A
// script that prints nothing fails too: one that ends inside a document, one whose document has no
// pages, one with no document at all.
void RunScript(const Script& script, const RunOptions& options);

// Draws page `index` of `pdf` rendered at the DC's resolution into `target` (logical units), a
// band of at most kBandPixels at a time.
void DrawPdfBands(platform::gdi::PrinterDc& dc, const PdfFile& pdf, int index, const RECTL& target);

// Draws page `index` of `pdf` at the DC's resolution into the printable area, scaled down to fit
// when it is larger, top-left aligned.
void DrawPdfPage(platform::gdi::PrinterDc& dc, const PdfFile& pdf, int index);

// Prints every page of a PDF file as one document named after the file; std::runtime_error (or a
// DcError) says what failed and on which page. Answers what poppler complained of in a file it
// read all the same (empty when nothing), one line each.
std::string PrintPdf(platform::gdi::PrinterDc& dc, const std::filesystem::path& file);

// Sets the process's allocator to keep large freed blocks for reuse: the renderer allocates and
// frees a band's buffers of several megabytes for every band, which otherwise go back to the
// system each time and come again as fresh pages the kernel clears one by one. The process's peak
// stays what one band takes; what it freed stays with it until it ends (the gdiprint program).
void KeepBandBuffersForReuse();

}  // namespace gdiprint
