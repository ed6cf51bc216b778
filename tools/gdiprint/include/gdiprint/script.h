#pragma once

// Page scripts: a text format that drives a printer DC, one command a line, '#' starts a comment.
// Words are separated by blanks; a word with blanks is written in double quotes.
//
//   queue NAME                     the print queue (once, before the first document)
//   devmode KEY=VALUE ...          orientation=1|2, copies=N, quality=DPI, paper=DMPAPER
//   document NAME | page | endpage | enddoc | abort
//   reset KEY=VALUE ...            ResetDC between pages with those DEVMODE fields changed
//   mapmode text | mapmode anisotropic WX WY VX VY      window and viewport extents
//   origin window|viewport X Y | transform M11 M12 M21 M22 DX DY
//   pen solid|dash|null WIDTH RRGGBB | brush solid RRGGBB | brush hatch N RRGGBB | brush null
//   rop2 N | bkmode opaque|transparent | fillmode alternate|winding | stretchmode N
//   clip L T R B | clip none                             in device pixels
//   rect L T R B | ellipse L T R B | fillrect L T R B | patblt X Y CX CY ROP3 (hex)
//   moveto X Y | lineto X Y | polygon fill|stroke|both X Y X Y ...
//   image X Y CX CY FILE           a PNG or JPEG file, relative to the script's folder
//   pdf FILE PAGE X Y CX CY        a PDF page (counted from 1) rendered at the device resolution
#include <stdexcept>
#include <string>
#include <vector>

namespace gdiprint {

// A fault of a script, naming its line.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

struct Command {
  int line = 0;
  std::string verb;
  std::vector<std::string> args;
};

using Script = std::vector<Command>;

// Splits and checks a script: known commands with the right number of words. Throws ScriptError.
Script ParseScript(const std::string& text);

}  // namespace gdiprint
