/*
 * Edits the PJL header of a print job so that it asks for security and names a user.
 * RewriteJobFile reads the start of the file and hands it to RewriteHeader, which works in memory
 * only: it walks the header line by line through ParseLine, remembers the lines that matter, and
 * then builds the edited header. RewriteJobFile writes that header, the bytes already read beyond
 * it and the rest of the file to a new file, and commits it only if every step worked.
 */
#include "job_rewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>

#include "platform/ascii.h"
#include "platform/atomic_file.h"

namespace toolface {
namespace {

constexpr std::string_view kUel = "\x1b%-12345X";

bool ContainsNoCase(std::string_view text, std::string_view word) {
  // Adding on the left avoids the unsigned wrap that a subtraction would give for a word longer
  // than the text.
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
    if (platform::AsciiStartsWithNoCase(text.substr(i), word)) return true;
  return false;
}

// One PJL line of the header: "@PJL <command> <variable> = <value>".
struct PjlLine {
  std::size_t start = 0;  // of "@PJL" in the job
  std::size_t end = 0;    // after the line feed
  // Views into the job, so its buffer must outlive the line.
  std::string_view command, variable, value;
  std::size_t valueOffset = 0;  // of the value in the job
};

// Needs `start` at "@PJL" and `end` just after the line feed. For "@PJL SET SECURITY = OFF\r\n" at
// 0 it gives SET, SECURITY, OFF and a value offset of 20. Without "=" the value stays empty and
// its offset 0.
PjlLine ParseLine(std::string_view job, std::size_t start, std::size_t end) {
  PjlLine line{start, end, {}, {}, {}, 0};
  std::string_view rest = job.substr(start + 4, end - start - 4);
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
  const auto word = [&rest]() {
    // The clamp turns "not found" into the end of the line, so a bare "@PJL" yields empty words.
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    // "=" ends a word too, so "SECURITY=OFF" parses like "SECURITY = OFF".
    const std::size_t length = std::min(rest.find_first_of(" \t="), rest.size());
    const std::string_view found = rest.substr(0, length);
    rest.remove_prefix(length);
    return found;
  };
  line.command = word();
  line.variable = word();
  const std::size_t equals = rest.find('=');
  if (equals != std::string_view::npos) {
    std::string_view value = rest.substr(equals + 1);
    const std::size_t lead = std::min(value.find_first_not_of(" \t"), value.size());
    line.value = platform::AsciiTrim(value);
    line.valueOffset = static_cast<std::size_t>(value.data() + lead - job.data());
  }
  return line;
}

// Takes off one pair of quotes, then looks for an ASCII letter or digit or a byte of a multi-byte
// UTF-8 character. So "" or a quoted blank names no one.
bool NamesAUser(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return std::any_of(value.begin(), value.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }) ||
         std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

std::string PjlQuotedValue(std::string_view utf8) {
  std::string safe(utf8);
  // The cast keeps UTF-8 bytes from 0x80 up out of the control range where char is signed.
  for (char& c : safe)
    if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  return safe;
}

// Sets `rewritten` and `headerEnd` only when it returns Done.
RewriteResult RewriteHeader(std::string_view job, const std::string& userUtf8, std::string& rewritten,
                            std::size_t& headerEnd) {
  std::optional<PjlLine> language, security;
  bool userNamed = false;
  std::size_t at = 0;
  // Walk the PJL lines; the header ends at the first line that is not PJL, or at the end.
  for (;;) {
    // `at` moves only past a complete PJL or blank line, so a Universal Exit Language followed by
    // data stays outside the header.
    std::size_t start = at;
    while (job.substr(start).starts_with(kUel)) start += kUel.size();
    const std::string_view rest = job.substr(start);
    if (rest.starts_with("\r\n") || rest.starts_with("\n")) {
      at = start + (rest[0] == '\r' ? 2 : 1);
      continue;
    }
    if (!platform::AsciiStartsWithNoCase(rest, "@PJL")) break;
    const std::size_t feed = job.find('\n', start);
    // The line feed must stand below index 65536. A PJL line without one is left out of the header
    // if the job is shorter than that, and is too long otherwise.
    if (feed == std::string_view::npos || feed >= kMaxHeaderBytes) {
      if (job.size() < kMaxHeaderBytes && feed == std::string_view::npos) break;  // the last line of the job
      return RewriteResult::HeaderTooLong;
    }
    const PjlLine line = ParseLine(job, start, feed + 1);
    at = feed + 1;
    const auto lineIs = [&line](std::string_view command, std::string_view variable) {
      return platform::AsciiEqualsNoCase(line.command, command) && platform::AsciiEqualsNoCase(line.variable, variable);
    };
    if (lineIs("ENTER", "LANGUAGE")) {
      // The first ENTER LANGUAGE and the first SECURITY line count; for USERNAME any line that
      // names a user is enough.
      if (!language) language = line;
    } else if (lineIs("SET", "SECURITY")) {
      if (!security) security = line;
    } else if (lineIs("SET", "USERNAME")) {
      userNamed = userNamed || NamesAUser(line.value);
    }
  }
  if (!language) return RewriteResult::NoLanguage;
  const bool securityOff = security && platform::AsciiStartsWithNoCase(security->value, "OFF");
  if (security && !securityOff && !platform::AsciiStartsWithNoCase(security->value, "ON"))
    return RewriteResult::BadSecurity;

  headerEnd = at;
  rewritten.assign(job.substr(0, at));
  std::string insertion;
  std::size_t insertAt = 0;
  // Three bytes replace three, so the line offsets taken from `job` still fit the copy.
  if (securityOff) rewritten.replace(security->valueOffset, 3, "ON ");
  if (!security) {
    insertion = "@PJL SET SECURITY = ON\r\n";
    insertAt = ContainsNoCase(language->value, "GDI") ? language->end : language->start;
  } else {
    insertAt = security->end;
  }
  // With SECURITY present and a user named, the insertion stays empty and nothing is added.
  if (!userNamed) insertion += "@PJL SET USERNAME = \"" + PjlQuotedValue(userUtf8) + "\"\r\n";
  rewritten.insert(insertAt, insertion);
  return RewriteResult::Done;
}

RewriteResult RewriteJobFile(const std::filesystem::path& file, const std::string& userUtf8) {
  const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return RewriteResult::FileError;
  std::string head(kMaxHeaderBytes + 1, '\0');
  std::size_t got = 0;
  // A read may return less than asked, so it goes on until the buffer is full or the file ends.
  while (got < head.size()) {
    const ssize_t n = ::read(in, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(in);
      return RewriteResult::FileError;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Drops the unused zero bytes, which would otherwise pass for job data.
  head.resize(got);
  std::string rewritten;
  std::size_t headerEnd = 0;
  const RewriteResult result = RewriteHeader(head, userUtf8, rewritten, headerEnd);
  if (result != RewriteResult::Done) {
    ::close(in);
    return result;
  }
  // The new file: the rewritten header, the rest of what was read, then the rest of the file.
  platform::AtomicFileWriter out(file);
  bool ok = !out.Write(rewritten) && !out.Write(std::string_view(head).substr(headerEnd));
  char block[65536];
  // Goes on where the first reads stopped. An interrupted read is repeated; any other read error
  // clears `ok`, which prevents the commit.
  for (ssize_t n = 0; ok && (n = ::read(in, block, sizeof block)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0 && !out.Write(std::string_view(block, static_cast<std::size_t>(n)));
  }
  ::close(in);
  return ok && !out.Commit() ? RewriteResult::Done : RewriteResult::FileError;
}

}  // namespace toolface
