#include "devicesim/host_job.h"

#include <algorithm>
#include <charconv>

#include "platform/ascii.h"

namespace devicesim {
namespace {

constexpr std::string_view kUel = "\x1b%-12345X";
constexpr std::string_view kPjl = "@PJL";

std::string Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return std::string(value);
}

bool IsTiff(std::string_view bytes) {
  return bytes.substr(0, 4) == std::string_view("II*\0", 4) || bytes.substr(0, 4) == std::string_view("MM\0*", 4);
}

class Reader {
 public:
  Reader(std::string_view bytes, const HostJobLimits& limits) : bytes_(bytes), limits_(limits) {}

  HostJob Read() {
    if (bytes_.size() > limits_.maxJobBytes) Fail("job larger than " + std::to_string(limits_.maxJobBytes) + " bytes");
    if (IsTiff(bytes_)) ReadBareTiff();
    while (position_ < bytes_.size()) {
      if (Rest().starts_with(kUel)) {
        position_ += kUel.size();
        continue;
      }
      const std::string_view line = NextLine();
      if (platform::AsciiTrim(line).empty()) continue;
      if (line.starts_with("PICDATA[") || line.starts_with("TIFDATA[")) Fail("data block without a length line");
      if (!line.starts_with(kPjl)) Fail("not a PJL line");
      Command(line.substr(kPjl.size()));
    }
    return std::move(job_);
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw HostJobError(what + " (at byte " + std::to_string(position_) + ")");
  }
  std::string_view Rest() const { return bytes_.substr(position_); }

  // The next line without its end; a universal exit also ends a line.
  std::string_view NextLine() {
    const std::string_view rest = Rest();
    std::size_t end = std::min(rest.find('\n'), rest.find(kUel));
    const std::size_t length = end == std::string_view::npos ? rest.size() : end;
    if (length > limits_.maxLineBytes) Fail("line longer than " + std::to_string(limits_.maxLineBytes) + " bytes");
    std::string_view line = rest.substr(0, length);
    position_ += length;
    if (position_ < bytes_.size() && bytes_[position_] == '\n') ++position_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

  void Command(std::string_view text) {
    if (job_.commands.size() == limits_.maxCommands) Fail("too many PJL commands");
    PjlCommand command;
    text = platform::AsciiTrim(text);
    const std::size_t space = text.find_first_of(" \t");
    command.command = platform::AsciiToUpper(text.substr(0, space));
    const std::string_view operands =
        space == std::string_view::npos ? std::string_view() : platform::AsciiTrim(text.substr(space));
    const std::size_t equals = operands.find('=');
    if (equals != std::string_view::npos) {
      command.name = platform::AsciiToUpper(platform::AsciiTrim(operands.substr(0, equals)));
      command.value = Unquote(platform::AsciiTrim(operands.substr(equals + 1)));
    } else {
      command.name = std::string(operands);
    }
    if (command.command == "SET") {
      settings_[command.name] = command.value;
      if (command.name == "DIGEST") digest_ = command.value;
    } else if (command.command == "ENTER" && command.name == "LANGUAGE") {
      job_.language = command.value;
    } else if (command.command == "EOJ") {
      job_.endOfJob = true;
    }
    job_.commands.push_back(command);
    if (command.command == "SET" && command.name == "GDILENGTH") Block(command.value);
  }

  void Block(const std::string& lengthText) {
    if (job_.blocks.size() == limits_.maxBlocks) Fail("too many data blocks");
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), length);
    if (error != std::errc() || end != lengthText.data() + lengthText.size()) Fail("GDILENGTH is not a number");
    HostJobBlock block;
    const std::string_view rest = Rest();
    if (rest.starts_with("PICDATA[")) {
      block.kind = HostJobBlock::Kind::MmrPage;
    } else if (rest.starts_with("TIFDATA[")) {
      block.kind = HostJobBlock::Kind::TiffFile;
    } else {
      Fail("GDILENGTH not followed by PICDATA[ or TIFDATA[");
    }
    position_ += 8;
    if (length > bytes_.size() - position_) Fail("data block of " + lengthText + " bytes runs past the job's end");
    block.data.assign(bytes_.substr(position_, static_cast<std::size_t>(length)));
    position_ += static_cast<std::size_t>(length);
    if (!Rest().starts_with("]\r\n")) Fail("data block not closed by ] CR LF");
    position_ += 3;
    block.digest = std::move(digest_);
    digest_.reset();
    block.settings = settings_;
    job_.blocks.push_back(std::move(block));
  }

  // TIFF output: the file, then "@PJL EOJ" and the universal exit.
  void ReadBareTiff() {
    const std::size_t end = bytes_.rfind("@PJL EOJ");
    if (end == std::string_view::npos) Fail("TIFF job without @PJL EOJ");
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
  std::optional<std::string> digest_;
};

}  // namespace

std::string HostJob::Setting(std::string_view name) const {
  std::string value;
  for (const PjlCommand& c : commands)
    if (c.command == "SET" && c.name == name) value = c.value;
  return value;
}

HostJob ParseHostJob(std::string_view bytes, const HostJobLimits& limits) { return Reader(bytes, limits).Read(); }

}  // namespace devicesim
