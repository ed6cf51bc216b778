#pragma once

// The rewrite of a print job's PJL header for secure printing: SECURITY becomes ON and the job
// names the user. The header is the run of PJL lines at the start of the job (after a Universal
// Exit Language), which must hold an ENTER LANGUAGE line; for a host-rendered job ("GDI"
// languages) it goes on after that line.
#include <filesystem>
#include <string>
#include <string_view>

namespace toolface {

enum class RewriteResult {
  Done,
  NoLanguage,     // the header has no ENTER LANGUAGE line
  BadSecurity,    // SECURITY holds neither ON nor OFF
  HeaderTooLong,  // no end of the header within the bytes a header may take
  FileError,      // the file could not be read or written
};

// The most bytes a header may take.
inline constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

// The user name as it may stand between the double quotes of a PJL line: UTF-8, with every
// double quote and control character (C0 and DEL) replaced by "_", so that it can neither end
// the value nor the line.
std::string PjlQuotedValue(std::string_view utf8);

// Rewrites the start of a job: "OFF" of SECURITY becomes "ON " in place; without a SECURITY line
// "@PJL SET SECURITY = ON" is inserted (after the ENTER LANGUAGE line for a GDI language, before
// it otherwise); without a USERNAME that names a user "@PJL SET USERNAME = \"<user>\"" is
// inserted after the SECURITY line. `job` holds at least the header; `headerEnd` receives where
// the rewritten part ends in `job` (the rest is kept as it is).
RewriteResult RewriteHeader(std::string_view job, const std::string& userUtf8, std::string& rewritten,
                            std::size_t& headerEnd);

// The same on a job file: the whole file is rewritten into a sibling that then replaces it, so
// a failure leaves the file as it was.
RewriteResult RewriteJobFile(const std::filesystem::path& file, const std::string& userUtf8);

}  // namespace toolface
