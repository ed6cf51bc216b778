/*
 * Walks a whole print job from front to back, listing exits and PJL lines itself and handing the
 * bytes after an ENTER LANGUAGE line to the matching stream reader. That reader reports how far it
 * got, and the walk resumes there. Lines and rasters from all streams are gathered in job order.
 */
#include "pclread/job_reader.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "pclread/xl_reader.h"
#include "universal_exit.h"

namespace pclread {
namespace {

constexpr std::size_t kLongestPjlLine = 1024;

// Makes spacing and case irrelevant for comparison: "@PJL enter language = pcl" becomes
// "@PJLENTERLANGUAGE=PCL". The listing keeps the line as written.
std::string Upper(std::string_view text) {
  std::string upper;
  for (char c : text)
    if (c != ' ' && c != '\t') upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

JobListing ReadJob(std::span<const std::uint8_t> bytes) {
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  JobListing job;
  std::vector<std::string>& lines = job.lines;
  std::size_t pos = 0;
  while (pos < all.size()) {
    const std::string_view rest = all.substr(pos);
    if (rest.starts_with(kUniversalExit)) {
      lines.emplace_back("UEL");
      pos += kUniversalExit.size();
    } else if (rest[0] == '\r' || rest[0] == '\n') {
      ++pos;
    } else if (rest.starts_with("@PJL")) {
      const std::size_t end = rest.find('\n');
      if (end == std::string_view::npos || end > kLongestPjlLine) throw ReadError(pos, "PJL line without its line end");
      std::string_view line = rest.substr(0, end);
      // Must come before the control character check, which would refuse the carriage return.
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (std::any_of(line.begin(), line.end(), [](char c) { return c < 0x20 && c != '\t'; }))
        throw ReadError(pos, "control character in a PJL line");
      lines.emplace_back(line);
      // Kept for the error below, since pos moves on to the first byte after the line.
      const std::size_t start = pos;
      pos += end + 1;
      const std::string command = Upper(line);
      if (!command.starts_with("@PJLENTERLANGUAGE")) continue;
      const bool xl = command == "@PJLENTERLANGUAGE=PCLXL";
      if (!xl && command != "@PJLENTERLANGUAGE=PCL") throw ReadError(start, "language not read: " + std::string(line));
      try {
        if (xl) {
          // Stopping at the exit leaves it unread, so this loop lists it as "UEL".
          XlListing stream = ReadXlStream(bytes.subspan(pos), true);
          lines.insert(lines.end(), stream.lines.begin(), stream.lines.end());
          for (Raster& image : stream.images) job.rasters.push_back(std::move(image));
          pos += stream.end;
        } else {
          Pcl5Listing stream = ReadPcl5(bytes.subspan(pos), true);
          lines.insert(lines.end(), stream.lines.begin(), stream.lines.end());
          for (Raster& raster : stream.rasters) job.rasters.push_back(std::move(raster));
          pos += stream.end;
        }
      } catch (const ReadError& error) {
        // The stream reader counts from its own start, and pos still holds that start because it
        // advances only on success: byte 5 of a stream at 40 is reported as 45. Using reason()
        // avoids a second offset in the message.
        throw ReadError(pos + error.offset(), error.reason());
      }
    } else {
      throw ReadError(pos, "neither a universal exit nor a PJL line");
    }
  }
  return job;
}

}  // namespace pclread
