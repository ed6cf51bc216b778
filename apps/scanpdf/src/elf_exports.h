#pragma once

// The names a shared library exports, read from its ELF dynamic symbol table without loading it
// (no code of the file runs). Only 64-bit little-endian files are read; the tables read are
// bounded, so a hostile file costs at most a few MiB.
#include <set>
#include <string>
#include <string_view>

namespace pagemill {

// The defined global and weak symbols of default visibility in the file's bytes; empty for
// anything that is not such a file or is damaged.
std::set<std::string> ElfExports(std::string_view file);

// The same for a file on disk, read in bounded pieces.
std::set<std::string> ElfExportsOfFile(const std::string& path);

}  // namespace pagemill
