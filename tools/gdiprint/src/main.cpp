// gdiprint: prints a page script or a PDF file on a print queue through its graphics driver.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "gdiprint/run.h"
#include "platform/atomic_file.h"
#include "platform/text.h"

namespace {

using namespace std::string_literals;

const char kHelp[] =
    "Usage: gdiprint [--queue NAME] FILE\n"
    "\n"
    "Prints FILE on the print queue NAME through the queue's printer graphics driver, as an\n"
    "application printing with a printer device context does.\n"
    "\n"
    "FILE is a PDF file (each page rendered at the printer's resolution without antialiasing, in\n"
    "bands of rows that are 24-bit bitmaps, or 1-bit ones where only black and white, and printed\n"
    "as one page of a document named after the file; what poppler says of a damaged file is\n"
    "shown) or a page script: a text file of commands, one a line, '#' starting a comment:\n"
    "  queue NAME                      the queue (when --queue is not given)\n"
    "  devmode KEY=VALUE ...           orientation=1|2 copies=N quality=DPI paper=N\n"
    "  document NAME, page, endpage, enddoc, abort\n"
    "  reset KEY=VALUE ...             ResetDC between pages\n"
    "  mapmode text | mapmode anisotropic WX WY VX VY\n"
    "  origin window|viewport X Y, transform M11 M12 M21 M22 DX DY\n"
    "  pen solid|dash|null WIDTH RRGGBB, brush solid RRGGBB | hatch N RRGGBB | pattern FILE | null\n"
    "  rop2 N, bkmode opaque|transparent, fillmode alternate|winding, stretchmode N\n"
    "  clip L T R B | clip none\n"
    "  rect L T R B, ellipse L T R B, fillrect L T R B, patblt X Y CX CY ROP3\n"
    "  moveto X Y, lineto X Y, polygon fill|stroke|both X Y X Y ...\n"
    "  image X Y CX CY FILE [mono]     a PNG or JPEG file (so is a pattern brush's FILE); mono:\n"
    "                                  drawn as a 1-bit bitmap, pixels at least half bright white\n"
    "  pdf FILE PAGE X Y CX CY         a page of a PDF file\n"
    "  font FACE HEIGHT [bold] [italic] [underline] [strikeout]\n"
    "                                  HEIGHT in logical units: negative the em, positive the cell\n"
    "  text X Y STRING [DX ...]        X Y the top left of the cell; one advance a character or none\n"
    "  textcolor RRGGBB, bkcolor RRGGBB  the text's colour and its opaque box's (black, white at first)\n"
    "Files are found relative to the script's folder.\n"
    "\n"
    "A script that prints nothing (an empty file, a document of no pages, one without enddoc) fails.\n"
    "\n"
    "Exit status: 0 printed, 1 failed (the reason, with the script's line or the PDF's page, on\n"
    "standard error), 2 wrong usage.\n";

// A PDF file begins with its header "%PDF-"; readers take it after leading blank lines too, as
// long as it comes within the first kilobyte.
bool IsPdf(const std::string& bytes) {
  // The s suffix keeps the NUL in the set, where a plain C string would end. Two line feeds before
  // "%PDF-" give header 2 and pass; other text before it makes header point at that text, and the
  // comparison fails.
  const std::size_t header = bytes.find_first_not_of(" \t\r\n\f\0"s);
  return header != std::string::npos && header < 1024 && bytes.compare(header, 5, "%PDF-") == 0;
}

int Usage() {
  std::fputs(kHelp, stderr);
  return 2;
}

}  // namespace

// Reads the arguments, then chooses between PDF and script by the file's content, not by its name.
// Failures are thrown as exceptions and turned into exit status 1 at the end.
int main(int argc, char** argv) {
  std::string queue, file;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    // As the last word, --queue has no value and falls through to the wrong usage below. Given
    // twice, the later name counts.
    if (arg == "--queue" && i + 1 < argc) {
      queue = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
      // An empty argument, an unknown option or a second file is wrong usage. A file whose name
      // starts with '-' can be given as ./-name.
      file = arg;
    } else {
      return Usage();
    }
  }
  if (file.empty()) return Usage();
  // Comes before the first band is allocated, so that the limits hold for all of them.
  gdiprint::KeepBandBuffersForReuse();
  try {
    std::string bytes;
    // The whole file is read to tell its kind. A script is parsed from these bytes, while a PDF is
    // opened again by name.
    if (const auto error = platform::ReadWholeFile(file, bytes))
      throw std::runtime_error(file + ": " + error.message());
    if (bytes.find_first_not_of(" \t\r\n\f") == std::string::npos)
      throw std::runtime_error(file + ": the file is empty: nothing to print");
    if (IsPdf(bytes)) {
      // A script can name its queue itself; a PDF has no place for one.
      if (queue.empty()) throw std::runtime_error("a PDF file is printed with --queue NAME");
      platform::gdi::PrinterDc dc(platform::Utf8ToWide(queue), nullptr);
      const std::string complaints = gdiprint::PrintPdf(dc, file);
      // Each complaint gets its own prefixed line and leaves the exit status at 0. The loop relies
      // on the text ending in a line feed, as poppler's complaints are recorded: without one, end
      // + 1 would wrap to 0 and the loop would start over.
      for (std::size_t at = 0, end; at < complaints.size(); at = end + 1) {
        end = complaints.find('\n', at);
        std::fprintf(stderr, "gdiprint: %s: %s\n", file.c_str(), complaints.substr(at, end - at).c_str());
      }
    } else {
      gdiprint::RunOptions options;
      options.queue = platform::Utf8ToWide(queue);
      // A bare file name has an empty parent path, so the script's relative names are then taken
      // from the working directory.
      options.folder = std::filesystem::path(file).parent_path();
      gdiprint::RunScript(gdiprint::ParseScript(bytes), options);
    }
  } catch (const gdiprint::ScriptError& error) {
    // The file's name is added here for a script's errors; the messages for an unreadable or empty
    // file already bring it.
    std::fprintf(stderr, "gdiprint: %s: %s\n", file.c_str(), error.what());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "gdiprint: %s\n", error.what());
    return 1;
  }
  return 0;
}
