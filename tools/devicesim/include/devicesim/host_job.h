#pragma once

// A host-rendered job as the device reads it from its RAW port: the universal exit and the "@PJL"
// line, PJL lines (a driver's preamble may come first, ending in a line that runs into the job's
// own universal exit), data blocks announced by "@PJL SET GDILENGTH = n" and framed as "PICDATA["
// (a page of T.6 data) or "TIFDATA[" (a TIFF file), n bytes and "]" CR LF, and at the end
// "@PJL EOJ" and the universal exit, with nothing after it. A job of bare TIFF output is a TIFF
// file followed by "@PJL EOJ" and the universal exit. Every language entered is a host-rendered
// one (GDIP, GDIF, GDIX), and only before the first data block.
//
// A PCL job enters PCL (PCL 5e with HP-GL/2) or PCLXL instead: each ENTER LANGUAGE line (ended by
// CR LF or LF alone) is followed by one well-formed stream, which the independent reader checks
// and lists, up to the universal exit that ends it; PJL lines may follow, and the job ends with
// "@PJL EOJ" and the universal exit like any other. In a PCL job a PJL command may follow a
// universal exit on its line ("UEL@PJL JOB"). A job does not mix the two kinds of language.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace devicesim {

// One PJL command line: "@PJL SET NAME = VALUE" gives {"SET", "NAME", "VALUE"}, "@PJL ENTER
// LANGUAGE = GDIP" {"ENTER", "LANGUAGE", "GDIP"}, "@PJL JOB NAME = \"x\"" {"JOB", "NAME", "x"},
// "@PJL EOJ" {"EOJ", "", ""}. Names are upper-cased; quotes around a value are removed.
struct PjlCommand {
  std::string command;
  std::string name;
  std::string value;
};

struct HostJobBlock {
  enum class Kind { MmrPage, TiffFile };
  Kind kind = Kind::MmrPage;
  std::size_t offset = 0;  // where its data starts in the job
  std::string data;
  std::optional<std::string> digest;            // the DIGEST line just before it, if any
  std::map<std::string, std::string> settings;  // every SET value in force at the block
};

struct HostJob {
  std::vector<PjlCommand> commands;  // in stream order
  std::vector<HostJobBlock> blocks;
  // A PCL job's streams, one command a line as the reader lists them (the device does not render
  // them).
  std::vector<std::string> listing;
  std::size_t pclStreams = 0;  // streams read after PCL or PCLXL was entered
  std::string language;        // ENTER LANGUAGE of the job (the last one, in a PCL job)
  bool endOfJob = false;       // "@PJL EOJ" was read

  // The last value a SET gave to `name` (upper case), or empty.
  std::string Setting(std::string_view name) const;
};

class HostJobError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct HostJobLimits {
  std::size_t maxJobBytes = 512u << 20;
  std::size_t maxLineBytes = 1u << 20;
  std::size_t maxCommands = 100000;
  std::size_t maxBlocks = 10000;
};

// Reads a whole job. Throws HostJobError saying what is wrong and where (byte offset).
HostJob ParseHostJob(std::string_view bytes, const HostJobLimits& limits = {});

}  // namespace devicesim
