/*
 * Turns the bytes of a print job into a HostJob: its PJL commands, its data blocks and the listing
 * of its PCL streams. A Reader walks the bytes with one cursor, position_. Read takes line after
 * line and gives them to Command, which calls Block or Stream when data follows the line, and
 * these move the cursor past that data. A job that opens as a TIFF file has its image taken first
 * and then joins the same loop. A broken rule throws HostJobError with the byte offset, so a
 * returned job has both its EOJ and the closing universal exit.
 */
#include "devicesim/host_job.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <span>

#include "pclread/pcl5_reader.h"
#include "pclread/xl_reader.h"
#include "platform/ascii.h"

namespace devicesim {
namespace {

constexpr std::string_view kUel = "\x1b%-12345X";
constexpr std::string_view kPjl = "@PJL";

// Strips one surrounding pair of quotes and leaves escapes inside as they are; an unmatched quote
// stays in the value.
std::string Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return std::string(value);
}

// The explicit length 4 keeps the NUL in the signature, where a plain literal would end. Input
// shorter than four bytes simply compares unequal.
bool IsTiff(std::string_view bytes) {
  return bytes.substr(0, 4) == std::string_view("II*\0", 4) || bytes.substr(0, 4) == std::string_view("MM\0*", 4);
}

// Compared exactly as written, so "gdip" does not match, while the PCL names below match in either
// case.
bool IsHostRenderedLanguage(std::string_view language) {
  return language == "GDIP" || language == "GDIF" || language == "GDIX";
}

// PCL 5e ("PCL") or PCL XL ("PCLXL"); PJL names are not case-sensitive.
bool IsPclLanguage(std::string_view language) {
  const std::string upper = platform::AsciiToUpper(language);
  return upper == "PCL" || upper == "PCLXL";
}

// Good for one Read, which moves job_ out. It keeps a view of the bytes and a reference to the
// limits, so both must outlive it.
class Reader {
 public:
  Reader(std::string_view bytes, const HostJobLimits& limits) : bytes_(bytes), limits_(limits) {}

  HostJob Read() {
    if (bytes_.size() > limits_.maxJobBytes)
      Fail("job larger than " + std::to_string(limits_.maxJobBytes) + " bytes", 0);
    if (IsTiff(bytes_)) {
      ReadBareTiff();
    } else if (Rest().starts_with(kUel)) {
      Exit();
    } else {
      Fail("job does not open with the universal exit", 0);
    }
    while (position_ < bytes_.size()) {
      // Looked for before the endOfJob test below, because an exit is the one thing allowed after
      // "@PJL EOJ"; even a blank line there is refused.
      if (Rest().starts_with(kUel)) {
        Exit();
        continue;
      }
      const std::size_t start = position_;
      if (job_.endOfJob) Fail("@PJL EOJ not followed by the universal exit", start);
      const std::string_view line = NextLine();
      if (platform::AsciiTrim(line).empty()) continue;
      // Block consumes a data block together with its GDILENGTH line, so a marker that reaches
      // this loop had no length before it.
      if (line.starts_with("PICDATA[") || line.starts_with("TIFDATA[")) Fail("data block without a length line", start);
      if (!line.starts_with(kPjl)) Fail("not a PJL line", start);
      Command(line.substr(kPjl.size()), start);
    }
    if (!job_.endOfJob) Fail("job without @PJL EOJ", position_);
    if (!closed_) Fail("@PJL EOJ not followed by the universal exit", position_);
    // Left to the end because the fax rules look at the blocks, which are complete by now.
    if (job_.language == "GDIF") CheckFaxJob();
    return std::move(job_);
  }

  // A fax job names its service number and brings its digest before its first block; its pages
  // are TIFF files.
  void CheckFaxJob() const {
    // With no blocks the id stays empty and the eight-digit test throws, so front() further down
    // is reached with at least one block.
    const std::size_t first = job_.blocks.empty() ? position_ : job_.blocks.front().offset;
    const auto id = job_.blocks.empty()                                 ? std::string()
                    : job_.blocks.front().settings.count("FAXSERVERID") ? job_.blocks.front().settings.at("FAXSERVERID")
                                                                        : std::string();
    if (id.size() != 8 || id.find_first_not_of("0123456789") != std::string::npos)
      Fail("fax job without an eight-digit FAXSERVERID before its first block", first);
    if (!job_.blocks.front().digest) Fail("fax job without DIGEST before its first block", first);
    for (const HostJobBlock& block : job_.blocks)
      if (block.kind != HostJobBlock::Kind::TiffFile) Fail("fax job with a PICDATA block", block.offset);
  }

 private:
  [[noreturn]] void Fail(const std::string& what, std::size_t at) const {
    throw HostJobError(what + " (at byte " + std::to_string(at) + ")");
  }
  std::string_view Rest() const { return bytes_.substr(position_); }

  // The next line without its end; a universal exit also ends a line.
  std::string_view NextLine() {
    const std::string_view rest = Rest();
    // npos is the largest value, so min picks whichever end comes first and gives npos when
    // neither is there.
    std::size_t end = std::min(rest.find('\n'), rest.find(kUel));
    const std::size_t length = end == std::string_view::npos ? rest.size() : end;
    if (length > limits_.maxLineBytes)
      Fail("line longer than " + std::to_string(limits_.maxLineBytes) + " bytes", position_);
    std::string_view line = rest.substr(0, length);
    position_ += length;
    // The newline is consumed, but an exit is left in place: after "@PJL EOJ" directly followed by
    // the exit, the cursor stands on the exit for Read to find.
    if (position_ < bytes_.size() && bytes_[position_] == '\n') ++position_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

  // A universal exit. After "@PJL EOJ" it closes the job and is its last byte; anywhere else (the
  // job's opening, after a driver's preamble or a PCL stream) it comes before the data and a
  // "@PJL" line follows it.
  void Exit() {
    const std::size_t at = position_;
    position_ += kUel.size();
    if (job_.endOfJob) {
      if (position_ != bytes_.size()) Fail("bytes after the job's end", position_);
      closed_ = true;
      return;
    }
    // Once a block has been read, the next exit has to be the one after "@PJL EOJ".
    if (!job_.blocks.empty()) Fail("universal exit inside the job's data", at);
    if (position_ == bytes_.size()) return;  // a job that ends here lacks its "@PJL EOJ"
    const std::size_t lineAt = position_;
    // A PCL job may go on with a PJL command on the exit's line ("UEL@PJL JOB"); a host-rendered
    // job may not, which its ENTER LANGUAGE line then finds.
    const std::string_view line = platform::AsciiTrim(NextLine());
    if (line == kPjl) return;
    if (IsHostRenderedLanguage(job_.language) ||
        (!line.starts_with(std::string(kPjl) + " ") && !line.starts_with(std::string(kPjl) + "\t")))
      Fail("universal exit not followed by the @PJL line", lineAt);
    // On the first exit the language is still unknown, so the place is remembered; if ENTER
    // LANGUAGE then names a host-rendered language, Command reports the error at this offset.
    commandAfterExit_ = lineAt;
    position_ = lineAt;  // the main loop reads the command
  }

  void Command(std::string_view text, std::size_t at) {
    if (job_.commands.size() == limits_.maxCommands) Fail("too many PJL commands", at);
    PjlCommand command;
    text = platform::AsciiTrim(text);
    // Without a space this is npos, and substr then takes the whole text as the command.
    const std::size_t space = text.find_first_of(" \t");
    command.command = platform::AsciiToUpper(text.substr(0, space));
    const std::string_view operands =
        space == std::string_view::npos ? std::string_view() : platform::AsciiTrim(text.substr(space));
    // Split at the first "=", so `A = "x=y"` gives the name A and the value x=y. Operands without
    // "=" become the name with their case kept.
    const std::size_t equals = operands.find('=');
    if (equals != std::string_view::npos) {
      command.name = platform::AsciiToUpper(platform::AsciiTrim(operands.substr(0, equals)));
      command.value = Unquote(platform::AsciiTrim(operands.substr(equals + 1)));
    } else {
      command.name = std::string(operands);
    }
    if (command.command == "SET") {
      // A setting stays in force for later blocks until it is set again, whereas the digest is
      // used up by the next block.
      settings_[command.name] = command.value;
      if (command.name == "DIGEST") digest_ = command.value;
    } else if (command.command == "ENTER" && command.name == "LANGUAGE") {
      const bool pcl = IsPclLanguage(command.value);
      if (!pcl && !IsHostRenderedLanguage(command.value))
        Fail("ENTER LANGUAGE = " + command.value + " is neither a host-rendered language nor PCL nor PCLXL", at);
      // A job may enter several languages of one family, such as PCL and then PCLXL, but may not
      // cross between PCL and host-rendered ones.
      if (!job_.language.empty() && IsPclLanguage(job_.language) != pcl)
        Fail("ENTER LANGUAGE = " + command.value + " in a job that entered " + job_.language, at);
      if (!job_.blocks.empty()) Fail("ENTER LANGUAGE after the job's data", at);
      if (!pcl && commandAfterExit_) Fail("universal exit not followed by the @PJL line", *commandAfterExit_);
      job_.language = command.value;
      if (pcl) {
        // Recorded here because the return skips the common push below. Stream starts at
        // position_, which NextLine has already moved past this line.
        job_.commands.push_back(command);
        Stream(platform::AsciiToUpper(command.value) == "PCLXL");
        return;
      }
    } else if (command.command == "EOJ") {
      job_.endOfJob = true;
    }
    job_.commands.push_back(command);
    // The block has to be taken now: its raw bytes may hold newlines or an exit sequence that the
    // main loop would read as structure.
    if (command.command == "SET" && command.name == "GDILENGTH") Block(command.value, at);
  }

  void Block(const std::string& lengthText, std::size_t at) {
    if (job_.blocks.size() == limits_.maxBlocks) Fail("too many data blocks", at);
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), length);
    // The number must fill the whole text, so an empty value, "12x", "-1" and a value beyond 64
    // bits are all refused.
    if (error != std::errc() || end != lengthText.data() + lengthText.size()) Fail("GDILENGTH is not a number", at);
    HostJobBlock block;
    const std::string_view rest = Rest();
    if (rest.starts_with("PICDATA[")) {
      block.kind = HostJobBlock::Kind::MmrPage;
    } else if (rest.starts_with("TIFDATA[")) {
      block.kind = HostJobBlock::Kind::TiffFile;
    } else {
      Fail("GDILENGTH not followed by PICDATA[ or TIFDATA[", position_);
    }
    // Both markers are 8 bytes long. With GDILENGTH 3 and `PICDATA[abc]` CR LF, the offset points
    // at "a" and the cursor moves 8, then 3, then 3 more for the closing bytes.
    position_ += 8;
    // Subtracting from the size instead of adding to the cursor keeps a huge length from wrapping
    // around.
    if (length > bytes_.size() - position_)
      Fail("data block of " + lengthText + " bytes runs past the job's end", position_);
    block.offset = position_;
    block.data.assign(bytes_.substr(position_, static_cast<std::size_t>(length)));
    position_ += static_cast<std::size_t>(length);
    if (!Rest().starts_with("]\r\n")) Fail("data block not closed by ] CR LF", position_);
    position_ += 3;
    block.digest = std::move(digest_);
    // A moved-from optional still counts as holding a value, so without the reset the next block
    // would seem to have a digest of its own.
    digest_.reset();
    // A copy of the settings as they stand here; a later SET does not change it.
    block.settings = settings_;
    job_.blocks.push_back(std::move(block));
  }

  // The stream after a PCL job's ENTER LANGUAGE line, up to the universal exit that ends it (or
  // the job's end, which then lacks its "@PJL EOJ"). The reader's error keeps its job offset.
  void Stream(bool xl) {
    // The readers see the bytes from the cursor on, so their end and error offsets count from
    // there and are added to position_.
    const auto rest = std::span(reinterpret_cast<const std::uint8_t*>(bytes_.data()) + position_, Rest().size());
    try {
      if (xl) {
        pclread::XlListing stream = pclread::ReadXlStream(rest, true);
        Listing(std::move(stream.lines));
        position_ += stream.end;
      } else {
        pclread::Pcl5Listing stream = pclread::ReadPcl5(rest, true);
        Listing(std::move(stream.lines));
        position_ += stream.end;
      }
    } catch (const pclread::ReadError& error) {
      Fail(error.reason(), position_ + error.offset());
    }
    // Reached after a successful read, since Fail throws.
    ++job_.pclStreams;
  }

  void Listing(std::vector<std::string> lines) {
    job_.listing.insert(job_.listing.end(), std::make_move_iterator(lines.begin()),
                        std::make_move_iterator(lines.end()));
  }

  // TIFF output: the file, then "@PJL EOJ" and the universal exit.
  void ReadBareTiff() {
    // The last match is taken because the image data may contain the same text. The cursor is left
    // on it, so Read handles the EOJ line and the exit as for other jobs.
    const std::size_t end = bytes_.rfind("@PJL EOJ");
    if (end == std::string_view::npos) Fail("TIFF job without @PJL EOJ", bytes_.size());
    HostJobBlock block;
    block.kind = HostJobBlock::Kind::TiffFile;
    block.data.assign(bytes_.substr(0, end));
    job_.blocks.push_back(std::move(block));
    position_ = end;
  }

  std::string_view bytes_;
  const HostJobLimits& limits_;
  std::size_t position_ = 0;
  HostJob job_;
  std::map<std::string, std::string> settings_;
  // Set by SET DIGEST and handed to the next block; empty when no digest has come since the
  // previous block.
  std::optional<std::string> digest_;
  bool closed_ = false;                          // the universal exit after "@PJL EOJ" was read
  std::optional<std::size_t> commandAfterExit_;  // where a PJL command followed a universal exit
};

}  // namespace

// The last SET wins. Names that came with a value are stored in upper case, so ask in upper case;
// an empty result means either not set or set to nothing.
std::string HostJob::Setting(std::string_view name) const {
  std::string value;
  for (const PjlCommand& c : commands)
    if (c.command == "SET" && c.name == name) value = c.value;
  return value;
}

HostJob ParseHostJob(std::string_view bytes, const HostJobLimits& limits) { return Reader(bytes, limits).Read(); }

}  // namespace devicesim
